#include "FileOps.h"

#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace FileOps {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw StorageError(u"%1 %2：%3"_s.arg(what, QDir::toNativeSeparators(path),
                                          QString::fromLocal8Bit(std::strerror(error))));
}

void syncDescriptor(const QString &path, int flags, const QString &what)
{
    const int fd = ::open(native(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        fail(what, path, errno);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(what, path, error);
    }
    ::close(fd);
}

} // namespace

void syncFile(const QString &path)
{
    syncDescriptor(path, O_RDONLY, u"无法写入磁盘"_s);
}

void syncFolder(const QString &folder)
{
    syncDescriptor(folder, O_RDONLY | O_DIRECTORY, u"无法写入磁盘"_s);
}

void replace(const QString &from, const QString &to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        fail(u"无法替换文件"_s, to, errno);
    syncFolder(QFileInfo(to).absolutePath());
}

bool renameNoReplace(const QString &from, const QString &to)
{
    // A hard link fails when the name is taken, which makes "rename unless it exists" atomic.
    if (::link(native(from).constData(), native(to).constData()) != 0) {
        if (errno == EEXIST)
            return false;
        fail(u"无法创建文件"_s, to, errno);
    }
    if (::unlink(native(from).constData()) != 0)
        fail(u"无法删除临时文件"_s, from, errno);
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

void removeIfExists(const QString &path)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        fail(u"无法删除文件"_s, path, errno);
}

} // namespace FileOps
