#include "FileOps.h"

#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    throw StorageError(u"%1 %2"_s.arg(what, QDir::toNativeSeparators(path)),
                       StorageError::systemReason(error));
}

// A file descriptor, closed when it goes.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

void syncDescriptor(const QString &path, int flags, const QString &what)
{
    const Descriptor file{::open(native(path).constData(), flags | O_CLOEXEC)};
    if (file.fd < 0 || ::fsync(file.fd) != 0)
        fail(what, path, errno);
}

// Errors of chmod and chown that mean the file system keeps no such thing, or that this user
// may not give the file away: the file keeps what it has.
bool notKept(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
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

bool lacksHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = native(from), target = native(to);
    // A hard link fails when the name is taken, which makes "rename unless it exists" atomic.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) != 0)
            fail(u"无法删除临时文件"_s, from, errno);
    } else if (errno == EEXIST) {
        return false;
    } else if (!lacksHardLinks(errno)) {
        fail(u"无法创建文件"_s, to, errno);
    } else {
        // No hard links here: an exclusive create reserves the name, the rename fills it.
        const int reservation =
            ::open(target.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (reservation < 0) {
            if (errno == EEXIST)
                return false;
            fail(u"无法创建文件"_s, to, errno);
        }
        ::close(reservation);
        if (::rename(source.constData(), target.constData()) != 0) {
            const int error = errno;
            ::unlink(target.constData());
            fail(u"无法创建文件"_s, to, error);
        }
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

void removeIfExists(const QString &path)
{
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        fail(u"无法删除文件"_s, path, errno);
}

QString takeFreeName(const QString &folder, const QString &base, const QString &extension,
                     const std::function<bool(const QString &path)> &take)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : u"%1_%2"_s.arg(base).arg(n);
        const QString path = dir.filePath(name + extension);
        if (take(path))
            return path;
    }
}

QString linkTarget(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.filePath();
}

Ownership privateToMe()
{
    return {0600, unsigned(::geteuid()), unsigned(::getegid())};
}

Ownership ownershipOf(const QString &path)
{
    struct stat st = {};
    if (::stat(native(path).constData(), &st) != 0)
        fail(u"无法读取文件"_s, path, errno);
    return {unsigned(st.st_mode & 07777), unsigned(st.st_uid), unsigned(st.st_gid)};
}

void applyOwnership(int fd, const Ownership &ownership)
{
    // The owner first: changing it clears the set-id bits that the mode may then set again.
    if (::fchown(fd, ownership.owner, ownership.group) != 0)
        (void)::fchown(fd, uid_t(-1), ownership.group); // a user may still give it its group
    if (::fchmod(fd, mode_t(ownership.mode)) != 0 && !notKept(errno))
        throw StorageError(u"无法设置文件权限"_s, StorageError::systemReason(errno));
}

void applyOwnership(const QString &path, const Ownership &ownership)
{
    const Descriptor file{::open(native(path).constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        fail(u"无法读取文件"_s, path, errno);
    applyOwnership(file.fd, ownership);
}

void createPrivate(const QString &path, const Ownership &ownership)
{
    const QByteArray name = native(path);
    const Descriptor file{::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600)};
    if (file.fd < 0)
        fail(u"无法创建文件"_s, path, errno);
    try {
        applyOwnership(file.fd, ownership);
    } catch (...) {
        ::unlink(name.constData());
        throw;
    }
}

} // namespace FileOps
