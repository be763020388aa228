#include "BackupCopy.h"

#include "FileOps.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace BackupCopy {

namespace {

constexpr size_t kChunk = 1 << 20;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file descriptor closed (and, for a named temporary, removed) unless released.
struct TempFile
{
    int fd = -1;
    QByteArray name; // empty for an unnamed file
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
};

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw StorageError(u"写入备份文件失败：%1"_s.arg(reason(n < 0 ? errno : ENOSPC)));
        data += n;
        size -= size_t(n);
    }
}

size_t readUpTo(int fd, char *data, size_t size, off_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, offset + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw StorageError(u"读取文件失败：%1"_s.arg(reason(errno)));
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

// Removes temporary copies that an earlier, interrupted backup left in the folder.
void removeStaleTemporaries(const QString &folder)
{
    const QDir dir(folder);
    const QStringList stale =
        dir.entryList({QString::fromLatin1(kTemporaryPrefix) + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString &name : stale)
        QFile::remove(dir.filePath(name));
}

void openTemporary(TempFile &temp, const QString &folder)
{
    temp.fd = ::open(native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (temp.fd >= 0)
        return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw StorageError(u"无法在备份文件夹中创建文件：%1"_s.arg(reason(errno)));
    // This file system has no unnamed files: a hidden temporary name instead.
    QByteArray pattern =
        native(QDir(folder).filePath(QString::fromLatin1(kTemporaryPrefix)) + u"XXXXXX"_s);
    temp.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temp.fd < 0)
        throw StorageError(u"无法在备份文件夹中创建文件：%1"_s.arg(reason(errno)));
    temp.name = pattern;
}

void copyAndVerify(int from, int to)
{
    std::vector<char> a(kChunk), b(kChunk);
    for (off_t offset = 0;; offset += off_t(kChunk)) {
        const size_t n = readUpTo(from, a.data(), kChunk, offset);
        if (n == 0)
            break;
        writeAll(to, a.data(), n);
    }
    if (::fsync(to) != 0)
        throw StorageError(u"写入备份文件失败：%1"_s.arg(reason(errno)));
    struct stat sa = {}, sb = {};
    if (::fstat(from, &sa) != 0 || ::fstat(to, &sb) != 0 || sa.st_size != sb.st_size)
        throw StorageError(u"备份文件与数据库文件大小不同"_s);
    for (off_t offset = 0; offset < sa.st_size; offset += off_t(kChunk)) {
        const size_t n = readUpTo(from, a.data(), kChunk, offset);
        if (readUpTo(to, b.data(), kChunk, offset) != n || std::memcmp(a.data(), b.data(), n) != 0)
            throw StorageError(u"备份文件与数据库文件内容不同"_s);
    }
}

// Gives the finished copy its name; false when the name is taken.
bool linkAs(TempFile &temp, const QString &target)
{
    int rc = 0;
    if (temp.name.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.fd);
        rc = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native(target).constData(),
                      AT_SYMLINK_FOLLOW);
    } else {
        rc = ::link(temp.name.constData(), native(target).constData());
    }
    if (rc == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw StorageError(
        u"无法创建备份文件 %1：%2"_s.arg(QDir::toNativeSeparators(target), reason(errno)));
}

} // namespace

QString make(const QString &source, const QString &folder, const QString &baseName)
{
    const int from = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        throw StorageError(u"无法读取数据库文件：%1"_s.arg(reason(errno)));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closeSource{from};

    removeStaleTemporaries(folder);
    TempFile temp;
    openTemporary(temp, folder);
    copyAndVerify(from, temp.fd);

    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? baseName : u"%1_%2"_s.arg(baseName).arg(n);
        const QString target = dir.filePath(name + u".bak"_s);
        if (linkAs(temp, target)) {
            FileOps::syncFolder(folder);
            return target;
        }
    }
}

} // namespace BackupCopy
