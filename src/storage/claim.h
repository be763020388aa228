#pragma once

#include "Connection.h"

#include <QString>

#include <memory>

class Recordset;

// The shared table-access module: the steps every window uses to reach the main database,
// and the one connection and recordset that the login and the exit read the settings through.
// Nothing here handles errors: a failure reaches the calling handler as a StorageError.
namespace claim {

// Write 01 00 / 00 00 at offsets 1-2 of the file (see DbFileHeader).
void UnlockDbFile(const QString &path);
void LockDbFile(const QString &path);

// Replaces cn with a new connection on the file and opens rs read-only on
// "Select * from " + table, positioned on the first row. On failure both are released.
void OpenRecordset(const QString &path, const QString &table);
// Closes and releases rs, then cn. Harmless when nothing is open.
void CloseRecordset();

// UnlockDbFile, the work, LockDbFile: the bracket around every opening of the main database.
// When the work fails the file is locked again before the error goes on, so a failure never
// leaves it unlocked.
template <typename Work> void withUnlocked(const QString &path, Work &&work)
{
    UnlockDbFile(path);
    try {
        work();
    } catch (...) {
        LockDbFile(path);
        throw;
    }
    LockDbFile(path);
}

// The bracket around one change of stored rows, made in one transaction of `db` (a connection on
// that file): a failure part-way leaves every row as it was.
template <typename Change> void changeUnlocked(const QString &path, Connection &db, Change &&change)
{
    withUnlocked(path, [&] {
        Connection::Transaction transaction(db);
        change();
        transaction.commit();
    });
}

// The module's connection: null unless OpenRecordset has opened one.
std::shared_ptr<Connection> cn();
// The module's recordset; a closed one (every read an error) when released.
Recordset &rs();

} // namespace claim
