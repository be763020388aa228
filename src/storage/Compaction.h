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
void compactAndReplace(Connection &source, const QString &mainPath, const QString &compactPath);

// The three steps of compactAndReplace, for callers that time them apart. Each throws a
// StorageError; none of them cleans up after a failure.
void writeCompactCopy(Connection &source, const QString &compactPath); // VACUUM INTO + flush
void verifyCompactCopy(const QString &compactPath);                    // opens, quick check
void putInPlace(const QString &compactPath, const QString &mainPath);  // lock, flush, rename

// At start, before anything reads the database: a compacted copy left without a main file is
// the main file (an exit stopped between its steps) and takes its name back; a compacted copy
// beside the main file is unfinished and is removed.
void recover(const QString &mainPath, const QString &compactPath);

} // namespace Compaction
