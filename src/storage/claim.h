#pragma once

#include <QString>

#include <memory>

class Connection;
class Recordset;

// The shared table-access module: the steps every window uses to reach the main database,
// and the one connection and recordset that the login and the exit read the settings through.
// Nothing here handles errors: a failure reaches the calling handler as a StorageError.
namespace claim {

// Write 01 00 / 00 00 at offsets 1-2 of the file (see DbFileHeader).
void UnlockDbFile(const QString &path);
void LockDbFile(const QString &path);

// Replaces cn with a new connection on the file and opens rs read-only on
// "Select * from " + table, positioned on the first row.
void OpenRecordset(const QString &path, const QString &table);
// Closes and releases rs, then cn. Harmless when nothing is open.
void CloseRecordset();

// The module's connection: null unless OpenRecordset has opened one.
std::shared_ptr<Connection> cn();
// The module's recordset; a closed one (every read an error) when released.
Recordset &rs();

} // namespace claim
