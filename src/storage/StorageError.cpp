#include "StorageError.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

StorageError::StorageError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{}

StorageError StorageError::fromEngine(sqlite3 *db, const QString &what)
{
    const char *engineText = db ? sqlite3_errmsg(db) : "out of memory";
    return StorageError(what + u"："_s + QString::fromUtf8(engineText));
}
