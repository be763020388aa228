#pragma once

#include "FieldCodec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class Connection;

// The whole content of a file ("" when it cannot be read).
QByteArray fileBytes(const QString &path);

// A temporary program folder holding fresh QMDB.MDB (locked) and XLSDB.MDB, made by the same
// code as jizhang-initdb.
class ProgramFolder
{
public:
    // `below`: a relative path under the temporary folder (made here) to serve as the program
    // folder, for folder names with unusual characters or deep folders.
    explicit ProgramFolder(bool withDatabases = true, const QString &below = QString());

    QString path() const { return path_; }
    // Puts a copy of QMDB.MDB as an earlier version of the program left it in place (the
    // fixture of tests/data/<version>: its initdb plus a few rows) and returns its path.
    QString useOldMainDb(const QString &version) const;
    QString file(const QString &name) const;
    QString mainDb() const;
    QString stagingDb() const;

    // A connection on QMDB.MDB opened inside the unlock/lock bracket (the file stays locked).
    std::shared_ptr<Connection> openMain() const;
    // Runs one statement on QMDB.MDB (inside the bracket).
    void execMain(const QString &sql) const;
    // The first column of the first row of a query on QMDB.MDB, as text ("" for Null/no row).
    QString queryMain(const QString &sql) const;
    // The rows of a query on QMDB.MDB, each as its fields' display texts joined by "|", the
    // columns read as the given field types.
    QStringList rowsMain(const QString &sql, const QList<FieldType> &types) const;
    // The byte at offset 1 of QMDB.MDB (0 when locked).
    int lockByte() const;

private:
    QTemporaryDir dir_;
    QString path_;
};
