#pragma once

#include <QDateTime>
#include <QString>

// A byte copy of a file into a folder under a new name, never overwriting anything.
namespace BackupCopy {

// Copies `source` into `folder` as baseName + ".bak" (baseName_2.bak, _3 … when taken). The
// copy is written without a name (or under a temporary one where the file system cannot do
// that), flushed, compared byte for byte with the source and only then given its name, so a
// crash leaves either a complete, verified backup or none. Its permissions are never wider than
// the source's. Works on file systems without hard links (USB sticks with FAT or exFAT).
// Returns the backup's path; throws StorageError when the copy cannot be made (folder missing
// or not writable, disk full), leaving nothing behind.
QString make(const QString &source, const QString &folder, const QString &baseName);

// The base name of a backup made at that moment: yyyyMMdd_HHmmss.
QString baseNameAt(const QDateTime &moment);

// The prefix of the temporary names used where unnamed files are not available.
inline constexpr char kTemporaryPrefix[] = ".jizhang-backup-";

} // namespace BackupCopy
