/*
 * Maps errno values to short Chinese reasons, and checks up front that a path names a readable
 * file so a message can name the file and the cause.
 */
#include "SystemError.h"

#include "StorageError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace SystemError {

QString reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return u"没有权限（文件夹或文件是只读的）"_s;
    case EROFS:
        return u"磁盘是只读的"_s;
    case ENOSPC:
    case EDQUOT:
        return u"磁盘空间不足"_s;
    case EISDIR:
        return u"已有同名的文件夹"_s;
    case ENOENT:
        return u"文件或文件夹不存在"_s;
    case ENOTDIR:
        return u"路径中有一部分不是文件夹"_s;
    case ENAMETOOLONG:
        return u"文件名太长"_s;
    case EBUSY:
    case ETXTBSY:
        return u"文件正被其他程序使用"_s;
    case EIO:
        return u"磁盘读写出错"_s;
    default:
        // Values with no case fall back to the system's own text, decoded from the local encoding.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

void requireReadableFile(const QString &path)
{
    const QFileInfo info(path);
    // The tests run in order, so a missing path gives ENOENT and a folder gives EISDIR before
    // readability is asked. These errno values are chosen here, not read from a failed call.
    const int error = !info.exists()       ? ENOENT
                      : info.isDir()       ? EISDIR
                      : !info.isReadable() ? EACCES
                                           : 0;
    if (error)
        throw StorageError(
            u"无法读取文件“%1”：%2"_s.arg(QDir::toNativeSeparators(path), reason(error)));
}

} // namespace SystemError
