#pragma once

#include <QString>

#include <stdexcept>

struct sqlite3;

// A failed storage operation. The message is a complete, readable Chinese sentence for the user,
// followed by the reason. Every reason goes through systemReason() or engineReason(), so the
// usual causes read in Chinese wherever they are shown.
class StorageError : public std::runtime_error
{
public:
    explicit StorageError(const QString &message);
    // "<what>：<reason>", the reason also kept on its own for a sentence that names it.
    StorageError(const QString &what, const QString &reason);

    const QString &message() const { return message_; }
    // Why it failed in a few words ("磁盘已满"); the whole message where none was given apart.
    const QString &reason() const { return reason_.isEmpty() ? message_ : reason_; }

    // "<what>：<reason>" from the connection's last error.
    static StorageError fromEngine(sqlite3 *db, const QString &what);

    // Why a system call failed (an errno value): the usual causes in Chinese ("权限不足",
    // "磁盘已满" …), any other as "系统错误（<the system's own text>）".
    static QString systemReason(int error);
    // Why the database engine failed: the usual causes in Chinese ("数据库文件只读",
    // "数据库正被其他程序使用" …), others with the engine's own text in brackets.
    static QString engineReason(sqlite3 *db);

private:
    QString message_;
    QString reason_;
};
