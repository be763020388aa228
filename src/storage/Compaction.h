#pragma once

#include <QString>

#include <memory>

class Connection;

// Rewriting the whole main database at exit, done so that no moment of a crash loses it.
namespace Compaction {

// Writes a compacted copy of the database open on `source` to `compactPath` (removing a stale
// one first), flushes it, checks that it opens and passes the engine's quick check, locks it and
// then atomically puts it in place of `mainPath`. On any failure the compacted copy is removed
// and the main file is left exactly as it was; the error goes on as a StorageError.
// A main file that is a symbolic link stays one: the copy is written beside the file it points
// to and replaces that file. The new file has the old one's permissions, owner and group.
void compactAndReplace(Connection &source, const QString &mainPath, const QString &compactPath);

// The three steps of compactAndReplace, for callers that time them apart. Each throws a
// StorageError; none of them cleans up after a failure.
void writeCompactCopy(Connection &source, const QString &compactPath); // VACUUM INTO + flush
void verifyCompactCopy(const QString &compactPath);                    // opens, quick check
void putInPlace(const QString &compactPath, const QString &mainPath);  // lock, flush, rename

// At start, before anything reads the database, undoes what an interrupted exit left:
// - no compacted copy: nothing to do;
// - the main file opens and passes the quick check: the compacted copy was unfinished and is
//   removed;
// - the main file is missing or unusable and the copy passes: the copy becomes the main file,
//   and an unusable main file is first kept aside under a new name (never overwriting);
// - neither passes: both stay as they are.
// Returns what the user must be told (empty when the recovery needs no word).
QString recover(const QString &mainPath, const QString &compactPath);

// Why a database file (ours, locked or not) cannot be used: it is missing, not ours, will not
// open or fails the quick check. Empty when it is fine. Leaves the lock byte as it was.
QString problemOf(const QString &path);

} // namespace Compaction
