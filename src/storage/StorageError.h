#pragma once

#include <QString>

#include <stdexcept>

struct sqlite3;

// A failed storage operation. The message is a complete, readable Chinese sentence for the user,
// followed by the database engine's own text where there is one.
class StorageError : public std::runtime_error
{
public:
    explicit StorageError(const QString &message);

    const QString &message() const { return message_; }

    // "<what>：<engine text>" from the connection's last error.
    static StorageError fromEngine(sqlite3 *db, const QString &what);

private:
    QString message_;
};
