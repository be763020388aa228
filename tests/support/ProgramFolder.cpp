/*
 * Builds a temporary program folder for tests and reaches the databases in it. The constructor
 * makes the folder and, unless told not to, fresh main and staging databases, and every path is
 * derived from path(). Each access to the main file goes through openMain, which unlocks the file
 * header, opens a connection and locks the header again. execMain, queryMain and rowsMain each
 * open their own connection that way and read through FieldCodec.
 */
#include "ProgramFolder.h"

#include "Connection.h"
#include "DbFileHeader.h"
#include "FieldCodec.h"
#include "Schema.h"

#include <QDir>
#include <QFile>

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// dir_ is declared before path_, so the temporary folder already exists when path_ is taken from
// it. mkpath also makes any nested folders that `below` names.
ProgramFolder::ProgramFolder(bool withDatabases, const QString &below)
    : path_(below.isEmpty() ? dir_.path() : dir_.filePath(below))
{
    QDir().mkpath(path_);
    if (withDatabases) {
        Schema::createMainDatabase(mainDb());
        Schema::createStagingDatabase(stagingDb());
    }
}

QString ProgramFolder::file(const QString &name) const
{
    return QDir(path()).filePath(name);
}

QString ProgramFolder::useOldMainDb(const QString &version) const
{
    const QString path = mainDb();
    // QFile::copy does not overwrite an existing file, so the fresh file is removed first.
    QFile::remove(path);
    const QString fixture = QStringLiteral(JZ_TEST_DATA "/%1/QMDB.MDB").arg(version);
    if (!QFile::copy(fixture, path))
        qFatal("cannot copy the fixture %s", qPrintable(fixture));
    // The copy carries the fixture's permissions, and the owner must be able to write so that an
    // upgrade can change the file.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString ProgramFolder::mainDb() const
{
    return file(QString::fromLatin1(Schema::kMainFile));
}

QString ProgramFolder::stagingDb() const
{
    return file(QString::fromLatin1(Schema::kStagingFile));
}

std::shared_ptr<Connection> ProgramFolder::openMain() const
{
    // The lock is put back whether opening succeeds or throws, and the returned connection stays
    // usable while the header is locked.
    DbFileHeader::unlock(mainDb());
    try {
        auto connection = Connection::openFile(mainDb());
        DbFileHeader::lock(mainDb());
        return connection;
    } catch (...) {
        DbFileHeader::lock(mainDb());
        throw;
    }
}

void ProgramFolder::execMain(const QString &sql) const
{
    openMain()->execute(sql);
}

QString ProgramFolder::queryMain(const QString &sql) const
{
    // The connection is held in a local so it outlives the statement's stepping.
    auto connection = openMain();
    Statement query = connection->prepare(sql);
    if (!query.step())
        return QString();
    return FieldCodec::display(FieldCodec::read(query.handle(), 0, FieldType::Other));
}

QStringList ProgramFolder::rowsMain(const QString &sql, const QList<FieldType> &types) const
{
    auto connection = openMain();
    Statement query = connection->prepare(sql);
    QStringList rows;
    while (query.step()) {
        QStringList fields;
        for (int c = 0; c < types.size(); ++c)
            fields << FieldCodec::display(FieldCodec::read(query.handle(), c, types[c]));
        rows << fields.join(u'|');
    }
    return rows;
}

int ProgramFolder::lockByte() const
{
    QFile f(mainDb());
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(2);
    // Returns -1 for a file that cannot be read or is shorter than two bytes.
    return head.size() == 2 ? static_cast<unsigned char>(head[1]) : -1;
}
