#include "Compaction.h"

#include "Connection.h"
#include "DbFileHeader.h"
#include "FileOps.h"
#include "Sql.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Compaction {

namespace {

// The main file and its compacted copy as they lie on disk: a main file that is a symbolic
// link is compacted beside the file it points to, so the final rename stays in one folder.
struct Place
{
    QString main;
    QString compact;
};

Place placeOf(const QString &mainPath, const QString &compactPath)
{
    const QString main = FileOps::linkTarget(mainPath);
    if (main == mainPath)
        return {mainPath, compactPath};
    return {main, QFileInfo(main).dir().filePath(QFileInfo(compactPath).fileName())};
}

QString journalOf(const QString &path)
{
    return path + u"-journal"_s;
}

// Opens the file and runs the engine's quick check; `failure` (with %1 for the path) when the
// check finds a fault.
void checkQuickly(const QString &path, const QString &failure)
{
    const auto db = Connection::openFile(path);
    Statement check = db->prepare(u"PRAGMA quick_check"_s);
    if (!check.step() || check.text(0) != u"ok"_s)
        throw StorageError(failure.arg(QDir::toNativeSeparators(path)));
}

// Moves an unusable main file (with its journal, which belongs to it) to a new name beside it.
QString keepAside(const QString &main)
{
    const QFileInfo file(main);
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    const QString aside = FileOps::takeFreeName(
        file.absolutePath(), file.completeBaseName() + u"_损坏"_s, suffix,
        [&](const QString &target) { return FileOps::renameNoReplace(main, target); });
    if (QFileInfo::exists(journalOf(main)) &&
        !FileOps::renameNoReplace(journalOf(main), journalOf(aside)))
        FileOps::removeIfExists(journalOf(main));
    return aside;
}

} // namespace

void writeCompactCopy(Connection &source, const QString &compactPath)
{
    FileOps::removeIfExists(compactPath);
    FileOps::removeIfExists(journalOf(compactPath));
    // The copy exists with the database's permissions before a byte of it is written.
    FileOps::createPrivate(compactPath, FileOps::ownershipOf(source.path()));
    source.execute(u"VACUUM INTO "_s + Sql::text(compactPath));
    FileOps::syncFile(compactPath);
}

void verifyCompactCopy(const QString &compactPath)
{
    checkQuickly(compactPath, u"压缩后的数据库未通过检查：%1"_s);
}

void putInPlace(const QString &compactPath, const QString &mainPath)
{
    DbFileHeader::lock(compactPath);
    FileOps::syncFile(compactPath);
    FileOps::replace(compactPath, mainPath);
}

void compactAndReplace(Connection &source, const QString &mainPath, const QString &compactPath)
{
    const Place place = placeOf(mainPath, compactPath);
    try {
        writeCompactCopy(source, place.compact);
        verifyCompactCopy(place.compact);
        putInPlace(place.compact, place.main);
    } catch (...) {
        QFile::remove(place.compact);
        throw;
    }
}

QString problemOf(const QString &path)
{
    const DbFileHeader::State state = DbFileHeader::inspect(path);
    if (state != DbFileHeader::State::Locked && state != DbFileHeader::State::Unlocked)
        return DbFileHeader::refusal(state, path);
    const bool locked = state == DbFileHeader::State::Locked;
    try {
        if (locked)
            DbFileHeader::unlock(path);
        checkQuickly(path, u"数据库文件已损坏（未通过检查）：%1"_s);
    } catch (const StorageError &error) {
        if (locked)
            DbFileHeader::lock(path);
        return error.message();
    }
    if (locked)
        DbFileHeader::lock(path);
    return QString();
}

QString recover(const QString &mainPath, const QString &compactPath)
{
    const Place place = placeOf(mainPath, compactPath);
    FileOps::removeIfExists(journalOf(place.compact));
    if (!QFileInfo::exists(place.compact))
        return QString();
    const bool mainThere = QFileInfo::exists(place.main);
    const QString mainProblem = problemOf(place.main);
    if (mainProblem.isEmpty()) {
        FileOps::removeIfExists(place.compact); // unfinished: the main file is the database
        return QString();
    }
    const QString compactProblem = problemOf(place.compact);
    if (!compactProblem.isEmpty())
        return u"数据库文件和上次退出时留下的压缩副本都无法使用，两个文件都原样保留：\n%1\n%2\n"
               u"请按说明书从备份恢复。"_s.arg(mainProblem, compactProblem);

    const QString aside = mainThere ? keepAside(place.main) : QString();
    DbFileHeader::lock(place.compact);
    FileOps::syncFile(place.compact);
    FileOps::replace(place.compact, place.main);
    if (!mainThere)
        return QString(); // an exit stopped between its steps: the copy is the database
    return u"%1\n已改用上次退出时留下的压缩副本作为数据库，原来的文件另存为：\n%2"_s.arg(
        mainProblem, QDir::toNativeSeparators(aside));
}

} // namespace Compaction
