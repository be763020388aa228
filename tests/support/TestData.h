#pragma once

// Small helpers for tests that write fixture files, expect refusals and compare table rows.

#include "Connection.h"
#include "FieldCodec.h"
#include "Recordset.h"
#include "StorageError.h"

#include <QFile>
#include <QStringList>

#include <functional>
#include <memory>

// Writes the bytes to a new file (the test stops if it cannot) and returns its path.
inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// The message of the StorageError the work throws; "" when it throws none.
inline QString errorOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const StorageError &error) {
        return error.message();
    }
    return QString();
}

// The rows of a table as "value|value|…" lines (dates yyyy/M/d, money plain, Null as ""), of
// its first `columns` columns (all when -1).
inline QStringList tableLines(const std::shared_ptr<Connection> &db, const QString &table,
                              int columns = -1)
{
    const auto rs = Recordset::open(db, table);
    QStringList lines;
    for (int r = 0; r < rs->recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < (columns < 0 ? rs->fieldCount() : columns); ++f)
            cells << FieldCodec::display(rs->valueAt(r, f));
        lines << cells.join(u'|');
    }
    return lines;
}
