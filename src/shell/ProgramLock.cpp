#include "ProgramLock.h"

#include <QDir>

ProgramLock::ProgramLock(const QString &programFolder)
    : lock_(QDir(programFolder).filePath(QString::fromLatin1(kFileName)))
{
    // A running copy holds the lock however long it runs; only a dead one's lock is stale.
    lock_.setStaleLockTime(0);
    heldByAnother_ = !lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError;
}
