/*
 * Creates the program's two database files from SQL scripts and seed rows. createMainDatabase and
 * createStagingDatabase each hand createFile a callback that fills an open connection inside one
 * transaction. createFile handles the temporary file, the commit, the optional header lock, the
 * sync and the no-replace rename. countRows writes the row-counter rows and triggers for a list of
 * tables, and the main file's fill ends with SchemaVersion::upgrade.
 */
#include "Schema.h"

#include "Connection.h"
#include "DbFileHeader.h"
#include "FileOps.h"
#include "SchemaVersion.h"
#include "Sql.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

namespace Schema {

namespace {

// Every table keeps its row count in jz_rowcount, so a recordset over a table of a million
// rows knows its size without counting them.
QString rowCounter(const QStringList &tables)
{
    // The counter table comes before countRows' inserts and triggers, which refer to it. The
    // counted tables must already exist, since the triggers are attached to them.
    return u"CREATE TABLE jz_rowcount (tbl TEXT PRIMARY KEY, n INTEGER NOT NULL);\n"_s +
           countRows(tables);
}

const char kMainTables[] = R"(
CREATE TABLE 收支表 (收支日期 DATE, 内容分类 TEXT, 收支金额 CURRENCY, 备注 TEXT, 收支类别 TEXT);
CREATE TABLE 临时表 (收支日期 DATE, 内容分类 TEXT, 收支金额 CURRENCY, 备注 TEXT, 收支类别 TEXT);
CREATE TABLE 借贷表 (借贷日期 DATE, 借贷姓名 TEXT, 借贷金额 CURRENCY, 已还金额 CURRENCY,
                     剩余金额 CURRENCY, 借贷类别 TEXT, 清算情况 TEXT);
CREATE TABLE 内容分类 (内容分类 TEXT, 收支类别 TEXT);
CREATE TABLE 收支类别 (收支类别 TEXT);
CREATE TABLE 设置表 (路径 TEXT, 密码 TEXT);
CREATE INDEX 收支表_查重 ON 收支表 (收支日期, 内容分类, 收支金额);
CREATE INDEX 临时表_查重 ON 临时表 (收支日期, 内容分类, 收支金额);
CREATE INDEX 借贷表_查重 ON 借贷表 (借贷日期, 借贷姓名, 借贷金额, 借贷类别);
CREATE INDEX 内容分类_名称 ON 内容分类 (内容分类);
)";

const char kStagingTables[] = R"(
CREATE TABLE EXCEL收支临时表 (收支日期 DATE, 内容分类 TEXT, 收支金额 CURRENCY, 备注 TEXT);
CREATE TABLE EXCEL借贷临时表 (借贷日期 DATE, 借贷姓名 TEXT, 借贷金额 CURRENCY, 已还金额 CURRENCY,
                              剩余金额 CURRENCY, 借贷类别 TEXT, 清算情况 TEXT);
)";

struct Category
{
    const char16_t *name;
    const char16_t *type;
};

// Seeded into 内容分类 by createMainDatabase. Every type used here is one of the two rows first put
// into 收支类别.
const Category kStarterCategories[] = {
    {u"工资", u"收入"},     {u"奖金", u"收入"},     {u"投资收益", u"收入"}, {u"兼职", u"收入"},
    {u"其他收入", u"收入"}, {u"餐饮", u"支出"},     {u"日用品", u"支出"},   {u"交通", u"支出"},
    {u"住房", u"支出"},     {u"水电燃气", u"支出"}, {u"通讯", u"支出"},     {u"服饰", u"支出"},
    {u"医疗", u"支出"},     {u"教育", u"支出"},     {u"娱乐", u"支出"},     {u"人情往来", u"支出"},
    {u"其他支出", u"支出"},
};

// Builds the file under a temporary name beside the target, readable by this user only, and
// gives it the target's name only when it is complete and on disk; an existing target is never
// replaced. A failure names the file and leaves nothing behind.
void createFile(const QString &path, const std::function<void(Connection &)> &fill, bool locked)
{
    const QString where = QDir::toNativeSeparators(path);
    // Checked up front for a plain message. The rename below refuses again if the target appears
    // in between.
    if (QFile::exists(path))
        throw StorageError(u"数据库文件已存在，不会覆盖：%1"_s.arg(where));
    const QString temporary = path + u".new"_s;
    try {
        // Leftovers of an earlier failed run, both the file and its journal, are cleared so the
        // new file starts empty.
        FileOps::removeIfExists(temporary);
        FileOps::removeIfExists(temporary + u"-journal"_s);
        FileOps::createPrivate(temporary, FileOps::privateToMe());
        try {
            {
                // The inner scope closes the connection before the header is changed and the file
                // is synced and renamed.
                const auto connection = Connection::openFile(temporary);
                Connection::Transaction transaction(*connection);
                fill(*connection);
                // Only a committed fill reaches the lock and the rename. A throw from fill leaves
                // the block uncommitted and goes to the cleanup below.
                transaction.commit();
            }
            if (locked)
                DbFileHeader::lock(temporary);
            FileOps::syncFile(temporary);
            if (!FileOps::renameNoReplace(temporary, path))
                throw StorageError(u"数据库文件已存在，不会覆盖：%1"_s.arg(where));
        } catch (...) {
            // Any failure, whether a StorageError or not, removes the partial temporary file
            // before rethrowing.
            QFile::remove(temporary);
            throw;
        }
    } catch (const StorageError &error) {
        // Only a StorageError is rewrapped to name the file; other exceptions pass through
        // unchanged.
        throw StorageError(u"无法创建数据库文件 %1：\n%2"_s.arg(where, error.message()));
    }
}

} // namespace

// For each table this writes a counter row starting at 0, plus two triggers that add or subtract
// one per inserted or deleted row. For example, {"收支表"} gives one INSERT and the triggers
// jz_rowcount_add_收支表 and jz_rowcount_remove_收支表. The name goes as written into the ON clause and
// as quoted text into the WHERE.
QString countRows(const QStringList &tables)
{
    QString sql;
    for (const QString &table : tables) {
        const QString name = Sql::text(table);
        sql += u"INSERT INTO jz_rowcount VALUES (%1, 0);\n"_s.arg(name);
        sql += u"CREATE TRIGGER \"jz_rowcount_add_%1\" AFTER INSERT ON %1 BEGIN "
               u"UPDATE jz_rowcount SET n = n + 1 WHERE tbl = %2; END;\n"_s.arg(table, name);
        sql += u"CREATE TRIGGER \"jz_rowcount_remove_%1\" AFTER DELETE ON %1 BEGIN "
               u"UPDATE jz_rowcount SET n = n - 1 WHERE tbl = %2; END;\n"_s.arg(table, name);
    }
    return sql;
}

QStringList mainTables()
{
    return {u"收支表"_s, u"临时表"_s, u"借贷表"_s, u"内容分类"_s, u"收支类别"_s, u"设置表"_s};
}

void createMainDatabase(const QString &path)
{
    createFile(
        path,
        [](Connection &db) {
            // Tables come first and counters second, so the triggers count the seed rows below:
            // 收支类别 ends at 2 and 内容分类 at 17.
            db.executeScript(QString::fromUtf8(kMainTables));
            db.executeScript(rowCounter(mainTables()));
            for (const auto type : {u"收入", u"支出"})
                db.execute(u"INSERT INTO 收支类别 (收支类别) VALUES (%1)"_s.arg(
                    Sql::text(QString::fromUtf16(type))));
            for (const Category &c : kStarterCategories)
                db.execute(u"INSERT INTO 内容分类 (内容分类, 收支类别) VALUES (%1, %2)"_s.arg(
                    Sql::text(QString::fromUtf16(c.name)), Sql::text(QString::fromUtf16(c.type))));
            // This runs inside fill on a file still at version 0, so every step runs before
            // createFile commits and renames it.
            SchemaVersion::upgrade(db);
        },
        true);
}

void createStagingDatabase(const QString &path)
{
    createFile(
        path,
        [](Connection &db) {
            db.executeScript(QString::fromUtf8(kStagingTables));
            // The staging file gets row counters but no seed rows and no version steps, and
            // createFile leaves it unlocked.
            db.executeScript(rowCounter({u"EXCEL收支临时表"_s, u"EXCEL借贷临时表"_s}));
        },
        false);
}

} // namespace Schema
