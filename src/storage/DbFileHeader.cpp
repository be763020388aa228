/*
 * Classifies a database file by its header bytes and switches a lock byte in that header. inspect
 * reads up to kHeaderSize bytes and compares them with the unlocked and locked headers. lock and
 * unlock write at kLockOffset only when the file is already in one of those two states. refusal
 * turns any state but Unlocked into the message shown to the user.
 */
#include "DbFileHeader.h"

#include "JzdbVfs.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace DbFileHeader {

namespace {

// A read of zero bytes is Empty. Any other bytes that match neither header are Foreign.
State stateOf(QByteArrayView head)
{
    if (head.isEmpty())
        return State::Empty;
    if (head == jzdb::unlockedHeader())
        return State::Unlocked;
    if (head == jzdb::lockedHeader())
        return State::Locked;
    return State::Foreign;
}

QString systemReason()
{
    return StorageError::systemReason(errno);
}

// Plain system calls: the header is read or switched around every opening of the database,
// hundreds of times in a batch, so it must cost no more than it has to.
void writeLockBytes(const QString &path, char value)
{
    // A missing file, or a missing directory on its path, gets the same Missing refusal that
    // inspect reports. Other open failures report the system reason.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw StorageError(refusal(State::Missing, path));
        throw StorageError(
            u"无法写入数据库文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), systemReason()));
    }
    char head[jzdb::kHeaderSize];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    const State state = n < 0 ? State::Unreadable : stateOf(QByteArrayView(head, n));
    // Empty, Foreign and unreadable files are refused before anything is written, so their
    // contents are left as they were.
    if (state != State::Unlocked && state != State::Locked) {
        ::close(fd);
        throw StorageError(refusal(state, path));
    }
    const char bytes[2] = {value, '\0'};
    const bool written = ::pwrite(fd, bytes, 2, jzdb::kLockOffset) == 2;
    // The write's errno is taken before close runs, since close can change it. When only close
    // fails, its own reason is reported.
    const QString reason = written ? QString() : systemReason();
    if (::close(fd) != 0 || !written)
        throw StorageError(u"无法写入数据库文件 %1：%2"_s.arg(
            QDir::toNativeSeparators(path), reason.isEmpty() ? systemReason() : reason));
}

} // namespace

State inspect(const QString &path, FileId *id)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unreadable;
    char head[jzdb::kHeaderSize];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    struct stat st = {};
    // The device and inode are filled in only when asked for and fstat succeeds; otherwise *id is
    // left as it was.
    if (id && ::fstat(fd, &st) == 0)
        *id = {quint64(st.st_dev), quint64(st.st_ino)};
    ::close(fd);
    return n < 0 ? State::Unreadable : stateOf(QByteArrayView(head, n));
}

State inspect(int fd)
{
    char head[jzdb::kHeaderSize];
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    return n < 0 ? State::Unreadable : stateOf(QByteArrayView(head, n));
}

void unlock(const QString &path)
{
    writeLockBytes(path, '\1');
}

void lock(const QString &path)
{
    writeLockBytes(path, '\0');
}

QString refusal(State state, const QString &path)
{
    const QString where = QDir::toNativeSeparators(path);
    switch (state) {
    case State::Missing:
        return u"数据库文件不存在：%1"_s.arg(where);
    case State::Unreadable:
        return u"无法读取数据库文件：%1"_s.arg(where);
    case State::Locked:
        return u"数据库文件已锁定，无法打开：%1"_s.arg(where);
    case State::Foreign:
        return u"不是本程序的数据库文件，或文件头已损坏：%1"_s.arg(where);
    case State::Empty:
        return u"数据库文件是空的：%1"_s.arg(where);
    case State::Unlocked:
        break;
    }
    return QString();
}

} // namespace DbFileHeader
