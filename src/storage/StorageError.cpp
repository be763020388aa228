#include "StorageError.h"

#include "Money.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The Chinese name of the usual causes of a failed system call; empty for the rarer ones.
QString knownSystemReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return u"权限不足"_s;
    case EISDIR:
        return u"是一个文件夹"_s;
    case ENOTDIR:
        return u"路径中有一项不是文件夹"_s;
    case ENOENT:
        return u"文件或文件夹不存在"_s;
    case EEXIST:
        return u"文件已存在"_s;
    case ENOSPC:
    case EDQUOT:
        return u"磁盘已满"_s;
    case EFBIG:
        return u"文件太大"_s;
    case EROFS:
        return u"文件系统只读"_s;
    case EIO:
        return u"磁盘读写错误"_s;
    case EBUSY:
    case ETXTBSY:
        return u"文件正被其他程序使用"_s;
    case ENAMETOOLONG:
        return u"文件名太长"_s;
    case ENOMEM:
        return u"内存不足"_s;
    case EMFILE:
    case ENFILE:
        return u"打开的文件太多"_s;
    case EXDEV:
        return u"不能跨磁盘移动文件"_s;
    default:
        return QString();
    }
}

QString engineText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

StorageError::StorageError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{}

StorageError::StorageError(const QString &what, const QString &reason)
    : StorageError(what + u"："_s + reason)
{
    reason_ = reason;
}

StorageError StorageError::fromEngine(sqlite3 *db, const QString &what)
{
    const QString reason = engineReason(db);
    // A sum beyond the range is about the user's amounts, not about the statement that made it.
    if (reason == Money::outOfRangeMessage())
        return StorageError(reason);
    return StorageError(what, reason);
}

QString StorageError::systemReason(int error)
{
    const QString known = knownSystemReason(error);
    if (!known.isEmpty())
        return known;
    return u"系统错误（%1）"_s.arg(QString::fromLocal8Bit(std::strerror(error)));
}

QString StorageError::engineReason(sqlite3 *db)
{
    if (!db)
        return u"内存不足"_s;
    switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_READONLY:
        return u"数据库文件只读"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"数据库正被其他程序使用"_s;
    case SQLITE_FULL:
        return u"磁盘已满"_s;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
        // The system's own cause where there is a usual one (a full disk shows as an I/O error).
        const QString known = knownSystemReason(sqlite3_system_errno(db));
        if (!known.isEmpty())
            return known;
        return (sqlite3_extended_errcode(db) & 0xff) == SQLITE_IOERR ? u"磁盘读写错误"_s
                                                                     : u"无法打开文件"_s;
    }
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return u"权限不足"_s;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return u"数据库文件已损坏"_s;
    case SQLITE_NOMEM:
        return u"内存不足"_s;
    case SQLITE_TOOBIG:
        return u"数据太大（%1）"_s.arg(engineText(db));
    case SQLITE_CONSTRAINT:
        return u"违反数据约束（%1）"_s.arg(engineText(db));
    case SQLITE_ERROR:
        // A sum of amounts beyond 64 bits: the user's data, not the statement, is the cause.
        if (engineText(db) == u"integer overflow"_s)
            return Money::outOfRangeMessage();
        return u"SQL错误（%1）"_s.arg(engineText(db));
    default:
        return u"数据库错误（%1）"_s.arg(engineText(db));
    }
}
