// The versions of the main database's layout: a file of an earlier version is brought up to date
// with every row kept, a new file and an upgraded one are the same, and a file of a newer program
// is refused untouched.
#include "Compaction.h"
#include "Connection.h"
#include "DaySumCheck.h"
#include "DbFileHeader.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "SchemaVersion.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Each main table's name is followed by its rows, so a row that moves from one table to another
// also shows as a difference.
QStringList everyRow(const std::shared_ptr<Connection> &db)
{
    QStringList rows;
    for (const QString &table : Schema::mainTables())
        rows << table << tableLines(db, table);
    return rows;
}

// The layout of a file: every table, index and trigger with its statement.
QStringList layout(Connection &db)
{
    // Names starting with sqlite_ belong to SQLite's own objects and are left out. Sorting by type
    // and name lets two files be compared line by line.
    Statement items =
        db.prepare(u"SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                   u"ORDER BY type, name"_s);
    QStringList lines;
    while (items.step())
        lines << items.text(0) + u" "_s + items.text(1) + u": "_s + items.text(2);
    return lines;
}

} // namespace

class SchemaVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void upgradesAFileOfVersion0();
    void aNewFileIsTheUpgradedOne();
    void aNewerFileIsRefusedUnchanged();
    void compactionKeepsTheVersion();
    void aCategorysBudgetGoesWithIt_data();
    void aCategorysBudgetGoesWithIt();
};

void SchemaVersionTest::upgradesAFileOfVersion0()
{
    // The fixture replaces the fresh QMDB.MDB, so the file opened here is the earlier program's,
    // at version 0.
    ProgramFolder folder;
    folder.useOldMainDb(u"v0"_s);
    const auto db = folder.openMain();
    QCOMPARE(SchemaVersion::of(*db), 0);
    const QStringList before = everyRow(db);
    QVERIFY(before.contains(u"2024/1/5|餐饮|12.5||支出"_s)); // the fixture as expected

    int ticks = 0;
    SchemaVersion::upgrade(*db, [&] { ++ticks; });
    QCOMPARE(SchemaVersion::of(*db), SchemaVersion::kNewest);
    // Every table's rows, in order, must be the same before and after, so the upgrade neither
    // drops nor rewrites data.
    QCOMPARE(everyRow(db), before);
    QCOMPARE(daySumMismatch(*db), QStringList());
    // With no mismatch the sums are exactly the GROUP BY of 收支表, so 7 means the fixture's rows
    // fall into seven (date, type, category) groups.
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM jz_daysum"_s), u"7"_s);
    // queryMain gives "" when there is no row, so "0" shows the upgrade wrote a count row for each
    // of these tables, holding zero.
    for (const QString &table : {u"预算表"_s, u"定期表"_s})
        QCOMPARE(folder.queryMain(u"SELECT n FROM jz_rowcount WHERE tbl = '%1'"_s.arg(table)),
                 u"0"_s);

    // Once there, nothing more happens.
    const QByteArray upgraded = fileBytes(folder.mainDb());
    // Comparing bytes rather than layout catches any write at all, the version included.
    SchemaVersion::upgrade(*db);
    QCOMPARE(fileBytes(folder.mainDb()), upgraded);
}

void SchemaVersionTest::aNewFileIsTheUpgradedOne()
{
    ProgramFolder fresh;
    ProgramFolder old;
    old.useOldMainDb(u"v0"_s);
    const auto upgraded = old.openMain();
    SchemaVersion::upgrade(*upgraded);
    // The fresh folder's file comes from Schema::createMainDatabase in the constructor. The
    // statements are compared as text, so even a CREATE written differently counts as a
    // difference.
    const auto made = fresh.openMain();
    QCOMPARE(SchemaVersion::of(*made), SchemaVersion::kNewest);
    QCOMPARE(layout(*made), layout(*upgraded));
}

void SchemaVersionTest::aNewerFileIsRefusedUnchanged()
{
    ProgramFolder folder;
    // Marks the file one version past kNewest in its user_version before the test opens it.
    folder.execMain(u"PRAGMA user_version = %1"_s.arg(SchemaVersion::kNewest + 1));
    // This is taken before openMain, so opening and its unlock/lock bracket must leave the file as
    // it was too.
    const QByteArray before = fileBytes(folder.mainDb());
    const auto db = folder.openMain();
    QCOMPARE(errorOf([&] { SchemaVersion::upgrade(*db); }),
             u"数据库文件来自更新版本的程序，请升级本程序。"_s);
    QCOMPARE(fileBytes(folder.mainDb()), before);
}

void SchemaVersionTest::compactionKeepsTheVersion()
{
    ProgramFolder folder;
    // The compacted copy is written in the program folder, next to QMDB.MDB.
    const QString compact = folder.file(QString::fromLatin1(Schema::kCompactFile));
    {
        // Both connections live only in this block and are gone before the folder's own statements
        // below open theirs.
        const auto db = folder.openMain();
        db->execute(u"INSERT INTO 预算表 VALUES ('餐饮', 1500)"_s);
        const QStringList before = layout(*db);
        // openMain leaves the header locked, so it is unlocked here before the compaction replaces
        // the file.
        DbFileHeader::unlock(folder.mainDb());
        Compaction::compactAndReplace(*db, folder.mainDb(), compact);
        // A new connection reads the replaced file, whose version and layout must match what was
        // there before.
        const auto compacted = folder.openMain();
        QCOMPARE(SchemaVersion::of(*compacted), SchemaVersion::kNewest);
        QCOMPARE(layout(*compacted), before);
    }
    // The triggers came along: the sums follow new entries.
    folder.execMain(u"INSERT INTO 收支表 VALUES ('2024-01-05', '餐饮', 3, '', '支出')"_s);
    // The entry of 3 reads 30000 because the sums hold amounts as Sql::units gives them, which is
    // how DaySumCheck compares them.
    QCOMPARE(folder.queryMain(u"SELECT 金额 FROM jz_daysum"_s), u"30000"_s);
    QCOMPARE(folder.queryMain(u"SELECT 月预算 FROM 预算表"_s), u"1500"_s);
}

void SchemaVersionTest::aCategorysBudgetGoesWithIt_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("budgets");
    // Deleting the category's only row takes its budget with it, while 交通's budget stays.
    QTest::newRow("removed") << u"DELETE FROM 内容分类 WHERE 内容分类 = '餐饮'"_s << u"交通"_s;
    QTest::newRow("renamed") << u"UPDATE 内容分类 SET 内容分类 = '吃饭' WHERE 内容分类 = '餐饮'"_s
                             << u"交通"_s;
    // A second 餐饮 row is added and the older one deleted, so the name still has a row and both
    // budgets stay.
    QTest::newRow("one of two rows of the name removed")
        << u"INSERT INTO 内容分类 VALUES ('餐饮', '日常支出'); DELETE FROM 内容分类 WHERE "
           u"rowid = (SELECT min(rowid) FROM 内容分类 WHERE 内容分类 = '餐饮')"_s
        << u"交通,餐饮"_s;
    // Changing only the type removes no row, so both budgets stay.
    QTest::newRow("type changed") << u"UPDATE 内容分类 SET 收支类别 = '日常支出'"_s
                                  << u"交通,餐饮"_s;
}

// Whatever removes a category's last row, its budget goes too; nothing else is touched.
void SchemaVersionTest::aCategorysBudgetGoesWithIt()
{
    QFETCH(QString, change);
    QFETCH(QString, budgets);
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 预算表 VALUES ('餐饮', 1500), ('交通', 300)"_s);
    // This uses executeScript rather than execMain because one of the changes holds two
    // statements.
    folder.openMain()->executeScript(change);
    // The names are sorted before joining, so the expected list does not depend on the rows' order
    // in the table.
    QCOMPARE(folder.queryMain(
                 u"SELECT group_concat(内容分类) FROM (SELECT 内容分类 FROM 预算表 ORDER BY 1)"_s),
             budgets);
}

QTEST_GUILESS_MAIN(SchemaVersionTest)
#include "tst_schemaversion.moc"
