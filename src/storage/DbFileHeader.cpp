#include "DbFileHeader.h"

#include "JzdbVfs.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace DbFileHeader {

namespace {

State stateOf(const QByteArray &head)
{
    if (head.isEmpty())
        return State::Empty;
    if (head == jzdb::unlockedHeader())
        return State::Unlocked;
    if (head == jzdb::lockedHeader())
        return State::Locked;
    return State::Foreign;
}

void writeLockBytes(const QString &path, char value)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        if (!file.exists())
            throw StorageError(refusal(State::Missing, path));
        throw StorageError(
            u"无法写入数据库文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    const State state = stateOf(file.read(jzdb::kHeaderSize));
    if (state != State::Unlocked && state != State::Locked)
        throw StorageError(refusal(state, path));
    const char bytes[2] = {value, '\0'};
    if (!file.seek(jzdb::kLockOffset) || file.write(bytes, 2) != 2 || !file.flush())
        throw StorageError(
            u"无法写入数据库文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

State inspect(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return State::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return State::Unreadable;
    return stateOf(file.read(jzdb::kHeaderSize));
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
