#pragma once

#include <QString>

// Putting a backup in the place of the main database. The backup is copied beside the main
// file and checked there first, so a file that is no good backup changes nothing.
namespace Restore {

class Candidate
{
public:
    // Copies `backup` beside the main file and checks the copy: our header, the engine's quick
    // check, the six tables with their columns. Throws StorageError with the reason (naming the
    // backup and what it lacks) when it is no usable backup; nothing stays behind then.
    Candidate(const QString &backup, const QString &mainPath);
    // Removes the copy unless it has been put in place.
    ~Candidate();
    Candidate(const Candidate &) = delete;
    Candidate &operator=(const Candidate &) = delete;

    // Replaces the main file with the checked copy in one rename. The copy takes the main file's
    // permissions, owner and group; a main file that is a symbolic link stays one. A journal the
    // old file left is removed first, so nothing of the old file is rolled into the new one.
    void putInPlace();

private:
    QString main_;
    QString copy_;
    bool placed_ = false;
};

} // namespace Restore
