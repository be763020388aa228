#pragma once

#include <QString>

// Durable whole-file steps: every file the program writes in one piece is written to a
// temporary name, flushed to disk and then put in place, so a crash leaves the old file or the
// new one, never a mixture. All throw StorageError with the system's reason.
namespace FileOps {

void syncFile(const QString &path);
void syncFolder(const QString &folder);
// Atomically replaces `to` with `from` (same folder), then syncs the folder.
void replace(const QString &from, const QString &to);
// Gives `from` the name `to` only if `to` does not exist (no overwrite), then syncs the folder.
// Returns false when `to` exists.
bool renameNoReplace(const QString &from, const QString &to);
// Removes a file if it is there.
void removeIfExists(const QString &path);

} // namespace FileOps
