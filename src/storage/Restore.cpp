#include "Restore.h"

#include "BackupCopy.h"
#include "Connection.h"
#include "DbFileHeader.h"
#include "FileOps.h"
#include "Schema.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Restore {

namespace {

const QString kCopyName = u".jizhang-restore"_s;

// The tables of the main database that the file lacks.
QStringList missingTables(Connection &db)
{
    QStringList missing = Schema::mainTables();
    Statement tables = db.prepare(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s);
    while (tables.step())
        missing.removeAll(tables.text(0));
    return missing;
}

// Our header, the quick check and the six tables, on the copy; the reasons name the backup.
void check(const QString &copy, const QString &backup)
{
    const QString where = QDir::toNativeSeparators(backup);
    QStringList missing;
    try {
        DbFileHeader::unlock(copy);
        const auto db = Connection::openFile(copy);
        Statement quickCheck = db->prepare(u"PRAGMA quick_check"_s);
        if (!quickCheck.step() || quickCheck.text(0) != u"ok"_s)
            throw StorageError(QString());
        missing = missingTables(*db);
    } catch (const StorageError &) {
        throw StorageError(u"备份文件已损坏：%1"_s.arg(where));
    }
    if (!missing.isEmpty())
        throw StorageError(u"备份文件缺少数据表（%1）：%2"_s.arg(missing.join(u"、"_s), where));
    DbFileHeader::lock(copy);
}

} // namespace

Candidate::Candidate(const QString &backup, const QString &mainPath)
    : main_(FileOps::linkTarget(mainPath))
{
    const DbFileHeader::State state = DbFileHeader::inspect(backup);
    if (state != DbFileHeader::State::Locked && state != DbFileHeader::State::Unlocked)
        throw StorageError(DbFileHeader::refusal(state, backup));
    const QString folder = QFileInfo(main_).absolutePath();
    FileOps::removeIfExists(QDir(folder).filePath(kCopyName + u".bak"_s)); // an earlier try
    copy_ = BackupCopy::make(backup, folder, kCopyName);
    try {
        check(copy_, backup);
    } catch (...) {
        QFile::remove(copy_);
        throw;
    }
}

Candidate::~Candidate()
{
    if (!placed_)
        QFile::remove(copy_);
}

void Candidate::putInPlace()
{
    if (QFileInfo::exists(main_))
        FileOps::applyOwnership(copy_, FileOps::ownershipOf(main_));
    FileOps::syncFile(copy_);
    FileOps::removeIfExists(main_ + u"-journal"_s);
    FileOps::replace(copy_, main_);
    placed_ = true;
}

} // namespace Restore
