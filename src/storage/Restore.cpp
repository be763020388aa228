/*
 * Prepares a backup to replace the main database. The backup is copied beside the main file, and
 * that copy is checked for its header state, SQLite's quick_check, a schema version that is not
 * newer, and the required tables and columns. A Candidate owns the copy: it deletes the copy when
 * a check fails, or when it is destroyed before putInPlace has moved the copy over the main file.
 */
#include "Restore.h"

#include "BackupCopy.h"
#include "Connection.h"
#include "DbFileHeader.h"
#include "FileOps.h"
#include "SchemaVersion.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Restore {

namespace {

// The copy sits in the main file's folder, so the final replace stays within one folder.
const QString kCopyName = u".jizhang-restore"_s;

// What the file lacks of the required tables: the missing tables, and the missing columns of
// the tables it has ("借贷表.清算情况").
struct Lacking
{
    QStringList tables;
    QStringList columns;
};

// The required tables come from the schema version the file itself records, so an older backup is
// judged by its own version's tables.
Lacking lackingOf(Connection &db)
{
    QSet<QString> tables;
    Statement names = db.prepare(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s);
    while (names.step())
        tables.insert(names.text(0));
    Lacking lacking;
    Statement columnsOf = db.prepare(u"SELECT name FROM pragma_table_info(?)"_s);
    for (const SchemaVersion::Table &required : SchemaVersion::tablesOf(SchemaVersion::of(db))) {
        if (!tables.contains(required.name)) {
            lacking.tables << required.name;
            continue;
        }
        // Starts from every required column and removes each one the table has; what is left is
        // missing.
        QStringList missing = required.columns;
        columnsOf.bind(1, required.name);
        while (columnsOf.step())
            missing.removeAll(columnsOf.text(0));
        columnsOf.reset();
        for (const QString &column : std::as_const(missing))
            lacking.columns << required.name + u'.' + column;
    }
    return lacking;
}

// Our header, the quick check and the required tables with their columns, on the copy; the
// reasons name the backup.
void check(const QString &copy, const QString &backup)
{
    const QString where = QDir::toNativeSeparators(backup);
    Lacking lacking;
    bool newer = false;
    // Any StorageError while opening or checking becomes the one "damaged" message. The version
    // and table checks throw after this block, so their own messages survive.
    try {
        DbFileHeader::unlock(copy);
        const auto db = Connection::openFile(copy);
        Statement quickCheck = db->prepare(u"PRAGMA quick_check"_s);
        if (!quickCheck.step() || quickCheck.text(0) != u"ok"_s)
            throw StorageError(QString());
        newer = SchemaVersion::of(*db) > SchemaVersion::kNewest;
        lacking = lackingOf(*db);
    } catch (const StorageError &) {
        throw StorageError(u"备份文件已损坏：%1"_s.arg(where));
    }
    if (newer)
        throw StorageError(SchemaVersion::newerFileMessage() + u"\r"_s + where);
    if (!lacking.tables.isEmpty())
        throw StorageError(
            u"备份文件缺少数据表（%1）：%2"_s.arg(lacking.tables.join(u"、"_s), where));
    if (!lacking.columns.isEmpty())
        throw StorageError(
            u"备份文件的数据表缺少列（%1）：%2"_s.arg(lacking.columns.join(u"、"_s), where));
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
    // An old journal left beside the main file could otherwise be applied by SQLite to the
    // restored file.
    FileOps::removeIfExists(main_ + u"-journal"_s);
    FileOps::replace(copy_, main_);
    // Set only after the replace succeeds, so the destructor still removes the copy if the replace
    // throws.
    placed_ = true;
}

} // namespace Restore
