#pragma once

#include <QString>

#include <functional>

// Durable whole-file steps: every file the program writes in one piece is written to a
// temporary name, flushed to disk and then put in place, so a crash leaves the old file or the
// new one, never a mixture. All throw StorageError with the system's reason.
namespace FileOps {

void syncFile(const QString &path);
void syncFolder(const QString &folder);
// Atomically replaces `to` with `from` (same folder), then syncs the folder.
void replace(const QString &from, const QString &to);
// Gives `from` the name `to` only if `to` does not exist (no overwrite), then syncs the folder.
// Returns false when `to` exists. A hard link makes this atomic; on file systems without hard
// links (FAT, exFAT) the name is reserved by creating it exclusively, `from` is renamed over
// the reservation, and the reservation is removed again if that fails.
bool renameNoReplace(const QString &from, const QString &to);
// Removes a file if it is there.
void removeIfExists(const QString &path);

// Whether a failed link() means only that the file system has no hard links.
bool lacksHardLinks(int error);

// Tries folder/base + extension, then base_2, base_3 … until `take` accepts a name (returns
// true; false means the name is taken). Returns the path taken.
QString takeFreeName(const QString &folder, const QString &base, const QString &extension,
                     const std::function<bool(const QString &path)> &take);

// The file a path names once symbolic links are followed, even when the last one points
// nowhere; the path itself when it is no link.
QString linkTarget(const QString &path);

// A file's permission bits, owner and group.
struct Ownership
{
    unsigned mode = 0600;
    unsigned owner = 0;
    unsigned group = 0;
};
// Read and write for the running user only, owned by that user.
Ownership privateToMe();
// The ownership of the file a path names (following links).
Ownership ownershipOf(const QString &path);
// Gives an open file those permission bits and, where the system permits, that owner and group.
// File systems that keep no permissions (FAT, exFAT) are left as they are.
void applyOwnership(int fd, const Ownership &ownership);
void applyOwnership(const QString &path, const Ownership &ownership);
// Creates an empty file that must not exist yet, with that ownership from the start (nobody
// else can open it before it holds anything).
void createPrivate(const QString &path, const Ownership &ownership);

} // namespace FileOps
