#pragma once

#include <QLockFile>
#include <QString>

// One running copy of the program per program folder: a lock file in the folder, held for the
// whole run, so two copies never write the same database. The lock of a copy that was killed
// is taken over.
class ProgramLock
{
public:
    explicit ProgramLock(const QString &programFolder);

    // Whether another running copy holds the folder. A folder where no lock file can be made
    // (read-only) does not stop the start: the database reports its own failures then.
    bool heldByAnother() const { return heldByAnother_; }

    static constexpr char kFileName[] = ".jizhang.lock";

private:
    QLockFile lock_;
    bool heldByAnother_ = false;
};
