#include "BackupCopy.h"

#include "FileOps.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace BackupCopy {

namespace {

constexpr size_t kChunk = 1 << 20;
const QString kExtension = u".bak"_s;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString reason(int error)
{
    return StorageError::systemReason(error);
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
            throw StorageError(u"写入备份文件失败"_s, reason(n < 0 ? errno : ENOSPC));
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
            throw StorageError(u"读取文件失败"_s, reason(errno));
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

// Removes what an earlier, interrupted backup left in the folder: temporary copies, and the
// empty reservations of backup names made where the file system has no hard links (a backup
// is never empty).
void removeLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QStringList temporaries =
        dir.entryList({QString::fromLatin1(kTemporaryPrefix) + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString &name : temporaries)
        QFile::remove(dir.filePath(name));
    static const QRegularExpression backupName(u"^\\d{8}_\\d{6}(_\\d+)?\\.bak$"_s);
    for (const QFileInfo &file : dir.entryInfoList({u"*.bak"_s}, QDir::Files))
        if (file.size() == 0 && backupName.match(file.fileName()).hasMatch())
            QFile::remove(file.filePath());
}

// An unnamed file in the folder, or none (fd -1) where the file system has no such files.
void openUnnamed(TempFile &temp, const QString &folder)
{
    temp.fd = ::open(native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (temp.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw StorageError(u"无法在备份文件夹中创建文件"_s, reason(errno));
}

void openNamed(TempFile &temp, const QString &folder)
{
    QByteArray pattern =
        native(QDir(folder).filePath(QString::fromLatin1(kTemporaryPrefix)) + u"XXXXXX"_s);
    temp.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temp.fd < 0)
        throw StorageError(u"无法在备份文件夹中创建文件"_s, reason(errno));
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
        throw StorageError(u"写入备份文件失败"_s, reason(errno));
    struct stat sa = {}, sb = {};
    if (::fstat(from, &sa) != 0 || ::fstat(to, &sb) != 0 || sa.st_size != sb.st_size)
        throw StorageError(u"备份文件与数据库文件大小不同"_s);
    for (off_t offset = 0; offset < sa.st_size; offset += off_t(kChunk)) {
        const size_t n = readUpTo(from, a.data(), kChunk, offset);
        if (readUpTo(to, b.data(), kChunk, offset) != n || std::memcmp(a.data(), b.data(), n) != 0)
            throw StorageError(u"备份文件与数据库文件内容不同"_s);
    }
}

// Gives the finished unnamed copy the first free backup name through a hard link; none when
// the file system has no hard links after all.
std::optional<QString> linkUnderFreeName(const TempFile &temp, const QString &folder,
                                         const QString &baseName)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temp.fd);
    bool noLinks = false;
    const QString path =
        FileOps::takeFreeName(folder, baseName, kExtension, [&](const QString &target) {
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native(target).constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                return true;
            if (errno == EEXIST)
                return false;
            if (!FileOps::lacksHardLinks(errno))
                throw StorageError(u"无法创建备份文件 %1"_s.arg(QDir::toNativeSeparators(target)),
                                   reason(errno));
            noLinks = true;
            return true; // stop looking: no name can be given this way
        });
    if (noLinks)
        return std::nullopt;
    FileOps::syncFolder(folder);
    return path;
}

} // namespace

QString make(const QString &source, const QString &folder, const QString &baseName)
{
    const int from = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        throw StorageError(u"无法读取数据库文件"_s, reason(errno));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closeSource{from};
    FileOps::Ownership ownership = FileOps::ownershipOf(source);
    ownership.mode &= 0666;

    removeLeftovers(folder);
    {
        TempFile unnamed;
        openUnnamed(unnamed, folder);
        if (unnamed.fd >= 0) {
            FileOps::applyOwnership(unnamed.fd, ownership);
            copyAndVerify(from, unnamed.fd);
            if (const auto path = linkUnderFreeName(unnamed, folder, baseName))
                return *path;
        }
    }
    // No unnamed files or no hard links here (FAT, exFAT): a hidden temporary name.
    TempFile named;
    openNamed(named, folder);
    FileOps::applyOwnership(named.fd, ownership);
    copyAndVerify(from, named.fd);
    const QString path =
        FileOps::takeFreeName(folder, baseName, kExtension, [&](const QString &target) {
            return FileOps::renameNoReplace(QFile::decodeName(named.name), target);
        });
    named.name.clear(); // it has its name now
    return path;
}

QString baseNameAt(const QDateTime &moment)
{
    return moment.toString(u"yyyyMMdd_HHmmss"_s);
}

} // namespace BackupCopy
