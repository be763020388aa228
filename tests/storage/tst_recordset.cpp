// Recordsets and data controls: reading, immediate-update writes, counts, large tables.
#include "Connection.h"
#include "DataControl.h"
#include "DbFileHeader.h"
#include "FieldCodec.h"
#include "FileOps.h"
#include "Money.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "StorageError.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Parses under the C locale and dereferences the optional without a check, so it is only called
// with texts known to be valid amounts.
Money money(const char *text)
{
    return *Money::parse(QString::fromLatin1(text), QLocale::c());
}

// n entries dated from 2024/1/1, amount i, remark "r<i>".
void fillEntries(Connection &db, int n, const QString &table = u"收支表"_s)
{
    // All n inserts run inside one transaction and are committed together at the end.
    Connection::Transaction tx(db);
    Statement insert = db.prepare(u"INSERT INTO %1 VALUES (?, ?, ?, ?, ?)"_s.arg(table));
    for (int i = 0; i < n; ++i) {
        // Dates cycle every 366 days from 2024/1/1, the length of that leap year. Row 366 falls on
        // 2024/1/1 again, so a large n gives many entries per day spread far apart.
        insert.bind(1, QDate(2024, 1, 1).addDays(i % 366));
        insert.bind(2, u"餐饮"_s);
        // Row i holds i whole units, e.g. i = 12 stores 12 × kScale units, shown as 12. Later
        // tests use this to check row order from amounts.
        insert.bind(3, QVariant::fromValue(Money::fromUnits(qint64(i) * Money::kScale)));
        insert.bind(4, u"r%1"_s.arg(i));
        insert.bind(5, u"支出"_s);
        insert.run();
        // reset lets the same prepared statement run again with the next row's bindings.
        insert.reset();
    }
    tx.commit();
}

} // namespace

class RecordsetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyTable();
    void fieldsByNameAndPosition();
    void typedValues();
    void addNewSavesThePendingRow();
    void editIsSavedWhenMoving();
    void cancelUpdateDiscards();
    void deleteWhileWalking();
    void deleteRows_data();
    void deleteRows();
    void deleteRowsAllOrNone();
    void refusedValueWritesNothing();
    void valuesATableMayHold_data();
    void valuesATableMayHold();
    void largeTableIsPagedIn_data();
    void largeTableIsPagedIn();
    void rowsDeletedElsewhere();
    void querySelectIsAKeyset();
    void selectsByAnIndexedColumnAreReadByPages_data();
    void selectsByAnIndexedColumnAreReadByPages();
    void otherStatementsAreReadOnly();

    void dataControlRefreshHonoursTheLock();
    void dataControlFollowsAReplacedFile();
    void dataControlErrors();

private:
    // init creates a fresh program folder for every slot, and db_ is its main database. cleanup
    // releases the connection before the folder.
    std::unique_ptr<ProgramFolder> folder_;
    std::shared_ptr<Connection> db_;
};

void RecordsetTest::init()
{
    folder_ = std::make_unique<ProgramFolder>();
    db_ = folder_->openMain();
}

void RecordsetTest::cleanup()
{
    db_.reset();
    folder_.reset();
}

void RecordsetTest::emptyTable()
{
    // 设置表 is empty in a fresh folder. Both BOF and EOF are true, and every read, move or write
    // must throw.
    const auto rs = Recordset::open(db_, u"设置表"_s);
    QCOMPARE(rs->recordCount(), 0);
    QVERIFY(rs->isEof());
    QVERIFY(rs->isBof());
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->value(u"密码"_s));
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->moveFirst());
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->moveNext());
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->setValue(u"密码"_s, u"x"_s));
    // A default-constructed Recordset is closed, and reading from it throws.
    QVERIFY_THROWS_EXCEPTION(StorageError, Recordset().value(0)); // closed
}

void RecordsetTest::fieldsByNameAndPosition()
{
    // The #y/m/d# date literal is accepted by execute, and the last column is inserted as NULL.
    db_->execute(u"INSERT INTO 借贷表 VALUES (#2024/5/1#, '张三', 1000, 0, 1000, '借出', NULL)"_s);
    const auto rs = Recordset::open(db_, u"Select * from 借贷表 ORDER BY 借贷日期"_s);
    const QStringList expected{u"借贷日期"_s, u"借贷姓名"_s, u"借贷金额"_s, u"已还金额"_s,
                               u"剩余金额"_s, u"借贷类别"_s, u"清算情况"_s};
    QCOMPARE(rs->fieldCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rs->fieldName(i), expected[i]);
    QCOMPARE(rs->value(1).toString(), u"张三"_s);
    QCOMPARE(rs->value(5), rs->value(u"借贷类别"_s));
    QCOMPARE(rs->fieldIndex(u"清算情况"_s), 6);
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->value(u"没有的字段"_s));
    // Index 7 is one past the seven fields, so it must throw like an unknown name.
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->value(7));
}

void RecordsetTest::typedValues()
{
    db_->execute(u"INSERT INTO 收支表 VALUES (#2024/2/29#, '餐饮', 12.5, NULL, '支出')"_s);
    const auto rs = Recordset::open(db_, u"收支表"_s);
    QCOMPARE(rs->value(u"收支日期"_s).toDate(), QDate(2024, 2, 29));
    QCOMPARE(rs->value(u"收支金额"_s).value<Money>(), money("12.5"));
    // A NULL remark reads back as an invalid QVariant, not as an empty string.
    QVERIFY(!rs->value(u"备注"_s).isValid());
    QCOMPARE(rs->fieldType(0), FieldType::Date);
    QCOMPARE(rs->fieldType(2), FieldType::Currency);
    // Amounts typed as text or double are stored through Money: equal texts, equal values.
    rs->addNew();
    // A date given as text and an amount given as a double are both converted on setValue. As a
    // double, 0.1 + 0.2 is 0.30000000000000004, but it is stored as money 0.3, so the equality
    // query finds exactly one row.
    rs->setValue(u"收支日期"_s, u"2024/3/1"_s);
    rs->setValue(u"收支金额"_s, 0.1 + 0.2);
    rs->update();
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支表 WHERE 收支金额=0.3"_s), u"1"_s);
    // The stored date reads back as ISO text, although it was typed as y/m/d.
    QCOMPARE(folder_->queryMain(u"SELECT 收支日期 FROM 收支表 WHERE 收支金额=0.3"_s),
             u"2024-03-01"_s);
}

void RecordsetTest::addNewSavesThePendingRow()
{
    // A fresh folder holds two types, 收入 and 支出, in that order.
    const auto rs = Recordset::open(db_, u"收支类别"_s);
    QCOMPARE(rs->recordCount(), 2);
    rs->addNew();
    rs->setValue(0, u"理财收入"_s);
    QVERIFY(rs->isEditPending());
    QVERIFY(!rs->isEof());
    QCOMPARE(rs->value(0).toString(), u"理财收入"_s);
    // The added row stays in the recordset only. Nothing is written until update or another
    // addNew.
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支类别"_s), u"2"_s); // still pending

    // A second addNew first writes the pending row, raising the count to 3, then starts another
    // pending row.
    rs->addNew(); // saves the first
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支类别"_s), u"3"_s);
    rs->setValue(0, u"其他"_s);
    rs->update();
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支类别"_s), u"4"_s);
    QCOMPARE(rs->recordCount(), 4);
    // Positions are zero-based and added rows are appended, so the fourth row sits at 3. valueAt
    // reads any row without moving the cursor.
    QCOMPARE(rs->position(), 3);
    QCOMPARE(rs->valueAt(2, 0).toString(), u"理财收入"_s);
    rs->moveFirst();
    QStringList names;
    // The loop's last moveNext steps past the final row, which leaves EOF true for the check
    // below.
    for (int i = 0; i < rs->recordCount(); ++i, rs->moveNext())
        names << rs->value(0).toString();
    QCOMPARE(names, (QStringList{u"收入"_s, u"支出"_s, u"理财收入"_s, u"其他"_s}));
    QVERIFY(rs->isEof());
}

void RecordsetTest::editIsSavedWhenMoving()
{
    const auto rs = Recordset::open(db_, u"收支类别"_s);
    // Without addNew, setValue edits the current row, the first row with rowid 1. The edit is
    // written when the cursor moves, not when it is set.
    rs->setValue(0, u"工资收入"_s);
    QCOMPARE(rs->value(0).toString(), u"工资收入"_s);
    rs->moveNext();
    QCOMPARE(folder_->queryMain(u"SELECT 收支类别 FROM 收支类别 WHERE rowid=1"_s), u"工资收入"_s);
    QCOMPARE(rs->valueAt(0, 0).toString(), u"工资收入"_s);
    QCOMPARE(rs->recordCount(), 2);
}

void RecordsetTest::cancelUpdateDiscards()
{
    const auto rs = Recordset::open(db_, u"收支类别"_s);
    rs->moveNext();
    rs->addNew();
    rs->setValue(0, u"丢弃"_s);
    // cancelUpdate drops the pending new row and returns to the row that was current before
    // addNew, position 1.
    rs->cancelUpdate();
    QCOMPARE(rs->position(), 1);
    // This edits the stored row at position 1. The second cancelUpdate discards it too, so
    // moveFirst has nothing to write.
    rs->setValue(0, u"也丢弃"_s);
    rs->cancelUpdate();
    rs->moveFirst();
    QCOMPARE(folder_->queryMain(u"SELECT group_concat(收支类别) FROM 收支类别"_s), u"收入,支出"_s);
}

// The close of the bookkeeping window walks the staged rows and deletes each in turn.
void RecordsetTest::deleteWhileWalking()
{
    fillEntries(*db_, 5, u"临时表"_s);
    const auto rs = Recordset::open(db_, u"临时表"_s);
    const int n = rs->recordCount();
    rs->moveFirst();
    QStringList seen;
    for (int i = 0; i < n; ++i) {
        seen << rs->value(u"备注"_s).toString();
        // Once the current row is deleted, reading it throws until moveNext steps to the next
        // surviving row.
        rs->deleteCurrent();
        QVERIFY_THROWS_EXCEPTION(StorageError, rs->value(0));
        rs->moveNext();
    }
    QCOMPARE(seen, (QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s}));
    QCOMPARE(rs->recordCount(), 0);
    QVERIFY(rs->isEof());
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 临时表"_s), u"0"_s);
    // jz_rowcount keeps a per-table row count, which must follow deletions made through the
    // recordset down to zero.
    QCOMPARE(folder_->queryMain(u"SELECT n FROM jz_rowcount WHERE tbl='临时表'"_s), u"0"_s);
}

void RecordsetTest::deleteRows_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("left"); // remarks of the rows left, in order
    QTest::addColumn<QString>("current");  // the current row's remark afterwards ("" at the end)
    // Indexes 0–4 are r0–r4 and 5 is the added "a". The expected current row is the first row left
    // after the lowest deleted index: deleting {3, 1} leaves r2 current. Deleting nothing leaves
    // the cursor on "a", and deleting up to the last row ends at EOF.
    QTest::newRow("two, in any order")
        << QList<int>{3, 1} << QStringList{u"r0"_s, u"r2"_s, u"r4"_s, u"a"_s} << u"r2"_s;
    QTest::newRow("a row added through the recordset")
        << QList<int>{5} << QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s} << QString();
    // Repeated indexes and indexes outside the rows (-1, 6) are ignored; only rows 4 and 5 go.
    QTest::newRow("stored and added, twice named, and outside the rows")
        << QList<int>{4, 5, 4, -1, 6} << QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s}
        << QString();
    QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5} << QStringList() << QString();
    QTest::newRow("none") << QList<int>{}
                          << QStringList{u"r0"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"a"_s}
                          << u"a"_s;
}

void RecordsetTest::deleteRows()
{
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, left);
    QFETCH(QString, current);
    fillEntries(*db_, 5, u"临时表"_s);
    const auto rs = Recordset::open(db_, u"临时表"_s);
    // "a" is added through the recordset and saved, so row 5 covers a row the recordset added
    // itself.
    rs->addNew();
    rs->setValue(u"备注"_s, u"a"_s);
    rs->update();

    rs->deleteRows(rows);
    QStringList remarks;
    for (int r = 0; r < rs->recordCount(); ++r)
        remarks << rs->valueAt(r, 3).toString();
    QCOMPARE(remarks, left);
    // At EOF the current remark is compared as a null QString, matching the empty "current"
    // column.
    QCOMPARE(rs->isEof() ? QString() : rs->value(3).toString(), current);
    QCOMPARE(folder_->queryMain(u"SELECT group_concat(备注, ',') FROM 临时表"_s), left.join(u','));
    QCOMPARE(folder_->queryMain(u"SELECT n FROM jz_rowcount WHERE tbl='临时表'"_s),
             QString::number(left.size()));
}

void RecordsetTest::deleteRowsAllOrNone()
{
    fillEntries(*db_, 5, u"临时表"_s);
    // The trigger aborts the delete of r3. deleteRows({1, 3}) must throw and keep r1 too, both in
    // the recordset and in the table.
    db_->execute(u"CREATE TRIGGER keep BEFORE DELETE ON 临时表 WHEN old.备注 = 'r3' "
                 u"BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    const auto rs = Recordset::open(db_, u"临时表"_s);
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->deleteRows({1, 3}));
    QCOMPARE(rs->recordCount(), 5);
    QCOMPARE(rs->valueAt(1, 3).toString(), u"r1"_s);
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 临时表"_s), u"5"_s);
}

void RecordsetTest::refusedValueWritesNothing()
{
    const auto rs = Recordset::open(db_, u"收支表"_s);
    rs->addNew();
    rs->setValue(u"内容分类"_s, u"餐饮"_s);
    // "12..5" is no amount and 2024/2/30 is no date. Both are refused at setValue, and after
    // cancelUpdate the table is still empty.
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->setValue(u"收支金额"_s, u"12..5"_s));
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->setValue(u"收支日期"_s, u"2024/2/30"_s));
    rs->cancelUpdate();
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支表"_s), u"0"_s);
}

void RecordsetTest::valuesATableMayHold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("outcome"); // the stored value as shown, or the refusal
    const QString date = u"收支日期"_s, amount = u"收支金额"_s;
    // The outcome column holds either the stored value as rowsMain shows it, or a piece of the
    // refusal message. Both refusal texts contain 超出范围, which is how the test tells them apart.
    const QString dateRange = u"日期超出范围（1900/1/1 至 9999/12/31）"_s;
    const QString amountRange = u"金额超出范围"_s;
    QTest::newRow("first day") << date << QVariant(QDate(1900, 1, 1)) << u"1900/1/1"_s;
    QTest::newRow("last day") << date << QVariant(QDate(9999, 12, 31)) << u"9999/12/31"_s;
    QTest::newRow("day before the first") << date << QVariant(QDate(1899, 12, 31)) << dateRange;
    QTest::newRow("year 1") << date << QVariant(QDate(1, 1, 1)) << dateRange;
    QTest::newRow("year 10000") << date << QVariant(QDate(10000, 1, 1)) << dateRange;
    QTest::newRow("typed day before the first") << date << QVariant(u"1899/12/31"_s) << dateRange;
    // 99999999999.9999 is one unit below 1000亿 (1e11), the first amount refused.
    QTest::newRow("largest amount")
        << amount << QVariant::fromValue(money("99999999999.9999")) << u"99999999999.9999"_s;
    QTest::newRow("smallest amount")
        << amount << QVariant::fromValue(money("-99999999999.9999")) << u"-99999999999.9999"_s;
    QTest::newRow("1000亿") << amount << QVariant::fromValue(money("100000000000")) << amountRange;
    QTest::newRow("minus 1000亿") << amount << QVariant::fromValue(money("-100000000000"))
                                  << amountRange;
    QTest::newRow("typed 1000亿") << amount << QVariant(u"100000000000"_s) << amountRange;
    QTest::newRow("a double beyond") << amount << QVariant(1e14) << amountRange;
}

// What no table may hold is refused by a recordset (grid edits) and, as the last guard, by any
// statement it is bound to; the table stays as it was. The edges are stored exactly.
void RecordsetTest::valuesATableMayHold()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, outcome);
    const bool refused = outcome.contains(u"超出范围"_s);
    const auto rs = Recordset::open(db_, u"收支表"_s);
    rs->addNew();
    rs->setValue(u"内容分类"_s, u"餐饮"_s);
    if (!refused) {
        rs->setValue(field, value);
        rs->update();
        // rowsMain formats each column by the FieldType given. Dates come out as y/m/d without
        // zero padding, e.g. 1900/1/1.
        const FieldType type = field == u"收支日期"_s ? FieldType::Date : FieldType::Currency;
        QCOMPARE(folder_->rowsMain(u"SELECT %1 FROM 收支表"_s.arg(field), {type}),
                 QStringList{outcome});
        return;
    }
    try {
        rs->setValue(field, value);
        QFAIL("the recordset took the value");
    } catch (const StorageError &e) {
        QVERIFY2(e.message().contains(outcome), qPrintable(e.message()));
    }
    rs->cancelUpdate();
    // Only values already typed as QDate or Money are bound straight to a statement. Texts and
    // doubles are refused by the recordset alone, and the statement's message must begin with the
    // same refusal text.
    if (value.userType() == QMetaType::QDate || value.userType() == qMetaTypeId<Money>()) {
        Statement insert =
            db_->prepare(u"INSERT INTO 收支表 (内容分类, %1) VALUES ('餐饮', ?)"_s.arg(field));
        try {
            insert.bind(1, value);
            insert.run();
            QFAIL("the statement took the value");
        } catch (const StorageError &e) {
            QVERIFY2(e.message().startsWith(outcome), qPrintable(e.message()));
        }
    }
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支表"_s), u"0"_s);
}

void RecordsetTest::largeTableIsPagedIn_data()
{
    QTest::addColumn<bool>("counted");
    QTest::newRow("row counter") << true;
    QTest::newRow("counted by the engine") << false;
}

// More rows than one chunk of keys and than the row cache holds: every row is seen once, in
// order, and the count is exact whether the file keeps row counters or not.
void RecordsetTest::largeTableIsPagedIn()
{
    QFETCH(bool, counted);
    constexpr int n = 40000;
    std::shared_ptr<Connection> db = db_;
    if (!counted) {
        // plain.MDB is created with the table only, so it keeps no row counter and the engine must
        // count. The main file does keep one.
        db = Connection::createFile(folder_->file(u"plain.MDB"_s));
        db->execute(
            u"CREATE TABLE 收支表 (收支日期 DATE, 内容分类 TEXT, 收支金额 CURRENCY, 备注 TEXT, "
            u"收支类别 TEXT)"_s);
    }
    fillEntries(*db, n);
    QCOMPARE(db->hasRowCounter(), counted);

    const auto rs = Recordset::open(db, u"收支表"_s);
    QCOMPARE(rs->recordCount(), n);
    // The jump to the last row comes before any walk, so the rows before it have not been read
    // yet.
    QCOMPARE(rs->valueAt(n - 1, 3).toString(), u"r%1"_s.arg(n - 1)); // a jump to the end
    rs->moveFirst();
    for (int i = 0; i < n; ++i, rs->moveNext())
        if (rs->value(2).value<Money>() != Money::fromUnits(qint64(i) * Money::kScale))
            QFAIL(qPrintable(u"row %1 out of order"_s.arg(i)));
    QVERIFY(rs->isEof());

    // Rows added after the open through another connection are not members.
    fillEntries(*db, 3);
    QCOMPARE(rs->recordCount(), n);
    rs->moveLast();
    QCOMPARE(rs->value(3).toString(), u"r%1"_s.arg(n - 1));
}

void RecordsetTest::rowsDeletedElsewhere()
{
    fillEntries(*db_, 10);
    const auto rs = Recordset::open(db_, u"收支表"_s);
    QCOMPARE(rs->recordCount(), 10);
    // r8 and r9 are deleted outside the recordset. The walk skips them, and recordCount drops from
    // 10 to 8 once they are found missing.
    folder_->execMain(u"DELETE FROM 收支表 WHERE 备注 IN ('r8', 'r9')"_s);
    rs->moveFirst();
    int walked = 0;
    while (!rs->isEof()) {
        rs->value(0);
        rs->moveNext();
        ++walked;
    }
    QCOMPARE(walked, 8);
    QCOMPARE(rs->recordCount(), 8);
}

void RecordsetTest::querySelectIsAKeyset()
{
    fillEntries(*db_, 50);
    // Amounts 10 to 20 inclusive give 11 rows. DESC puts 20 first and 10 last.
    const auto rs = Recordset::open(
        db_, u"SELECT * FROM 收支表 WHERE 收支金额 BETWEEN 10 AND 20 ORDER BY 收支金额 DESC"_s);
    QCOMPARE(rs->recordCount(), 11);
    QCOMPARE(rs->value(u"收支金额"_s).value<Money>(), money("20"));
    QVERIFY(rs->isUpdatable());
    rs->setValue(u"备注"_s, u"改过"_s);
    rs->update();
    // The edit made through the query is written to the base row whose amount is 20.
    QCOMPARE(folder_->queryMain(u"SELECT 备注 FROM 收支表 WHERE 收支金额=20"_s), u"改过"_s);
    rs->moveLast();
    QCOMPARE(rs->value(u"收支金额"_s).value<Money>(), money("10"));
    rs->deleteCurrent();
    // Deleting the last row leaves 10 members and removes it from the table, so 50 becomes 49.
    QCOMPARE(rs->recordCount(), 10);
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支表"_s), u"49"_s);
}

void RecordsetTest::selectsByAnIndexedColumnAreReadByPages_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("countKnown");
    QTest::newRow("a date range") << u"WHERE 收支日期 BETWEEN #2024/2/1# AND #2024/11/30#"_s
                                  << false;
    // The known count is passed to open, so recordCount can answer without reading every row.
    QTest::newRow("counted by the caller")
        << u"WHERE 收支日期 BETWEEN #2024/2/1# AND #2024/11/30#"_s << true;
    // With no condition the whole table is ordered by date, and the NULL dates sort first.
    QTest::newRow("Null dates first") << QString() << false;
    QTest::newRow("another column") << u"WHERE 备注 LIKE 'r1%'"_s << false;
}

void RecordsetTest::selectsByAnIndexedColumnAreReadByPages()
{
    QFETCH(QString, condition);
    QFETCH(bool, countKnown);
    // Many entries a day, added round the year: a day's entries lie far apart in the table.
    constexpr int n = 30000;
    fillEntries(*db_, n);
    // Rowids 7, 1007, 2007 and so on get NULL dates, 30 of the 30000 rows.
    db_->execute(u"UPDATE 收支表 SET 收支日期 = NULL WHERE rowid % 1000 = 7"_s);
    const QString source = u"SELECT * FROM 收支表 "_s + condition + u" ORDER BY 收支日期"_s;
    QStringList expected; // within a day, in the order the entries were added
    // rowid breaks ties within a day, so the recordset must return a day's entries in the order
    // they were added.
    for (Statement rows = db_->prepare(u"SELECT 备注 FROM 收支表 "_s + condition +
                                       u" ORDER BY 收支日期, rowid"_s);
         rows.step();)
        expected << rows.text(0);
    // Each case selects over 1000 rows. LIKE 'r1%' alone matches 1 + 10 + 100 + 1000 + 10000 =
    // 11111 remarks.
    QVERIFY(expected.size() > 1000);

    const auto rs =
        Recordset::open(db_, source, Recordset::Access::ReadWrite,
                        countKnown ? std::optional<int>(int(expected.size())) : std::nullopt);
    QCOMPARE(rs->recordCount(), expected.size());
    {
        // From the first page straight to the last row: the rest comes in one page.
        const auto jump = Recordset::open(db_, source);
        QCOMPARE(jump->valueAt(0, 3).toString(), expected.first());
        QCOMPARE(jump->valueAt(int(expected.size()) - 1, 3).toString(), expected.last());
        QCOMPARE(jump->valueAt(int(expected.size()) / 2, 3).toString(),
                 expected[expected.size() / 2]);
        // A row found by its rowid ("r7" is the eighth row added).
        const int middle = int(expected.size()) / 2;
        const auto find = Recordset::open(db_, source);
        // fillEntries into an empty table gives rowids from 1, so "rN" has rowid N + 1. Rowid n +
        // 1, 30001, does not exist yet, so rowOf returns -1.
        QCOMPARE(find->rowOf(expected[middle].mid(1).toLongLong() + 1), middle);
        QCOMPARE(find->rowOf(n + 1), -1);
    }
    // Rows added before the pages are read: one through the recordset comes last, once; one
    // added elsewhere is not a member.
    rs->addNew();
    // The added row is dated mid-year but is appended last rather than sorted into place. The
    // three rows from fillEntries are not members.
    rs->setValue(u"收支日期"_s, QDate(2024, 6, 1));
    rs->setValue(u"备注"_s, u"新"_s);
    rs->update();
    expected << u"新"_s;
    fillEntries(*db_, 3);
    QCOMPARE(rs->recordCount(), expected.size());
    // Reading the second-to-last row checks the last original row before the loops read
    // everything.
    QCOMPARE(rs->valueAt(rs->recordCount() - 2, 3).toString(), expected[expected.size() - 2]);
    QStringList read; // as the export reads them
    for (int r = 0; r < rs->recordCount(); ++r)
        read << rs->valueAt(r, 3).toString();
    QCOMPARE(read, expected);
    QStringList walked; // as the printed report walks them
    for (rs->moveFirst(); !rs->isEof(); rs->moveNext())
        walked << rs->value(3).toString();
    QCOMPARE(walked, expected);

    // Still a keyset: a row changed through it is written to its own row.
    rs->moveTo(int(expected.size()) / 2);
    rs->setValue(u"备注"_s, u"改过"_s);
    rs->update();
    QCOMPARE(folder_->queryMain(u"SELECT count(*) FROM 收支表 WHERE 备注 = '改过'"_s), u"1"_s);
    QCOMPARE(rs->value(u"备注"_s).toString(), u"改过"_s);
}

void RecordsetTest::otherStatementsAreReadOnly()
{
    fillEntries(*db_, 30);
    // Each of the 30 rows has its own date, so DISTINCT keeps 30. This source is not a keyset, so
    // it is not updatable and addNew throws.
    const auto rs =
        Recordset::open(db_, u"SELECT distinct(收支日期)  FROM 收支表 ORDER BY 收支日期"_s);
    QCOMPARE(rs->recordCount(), 30);
    QCOMPARE(rs->value(0).toDate(), QDate(2024, 1, 1)); // the column's type survives distinct()
    QVERIFY(!rs->isUpdatable());
    QVERIFY_THROWS_EXCEPTION(StorageError, rs->addNew());
    // A table opened with ReadOnly access also refuses writes.
    const auto readOnly = Recordset::open(db_, u"收支表"_s, Recordset::Access::ReadOnly);
    QVERIFY_THROWS_EXCEPTION(StorageError, readOnly->deleteCurrent());
}

void RecordsetTest::dataControlRefreshHonoursTheLock()
{
    DataControl adodc;
    // The main file is locked between runs by its header, so refresh fails until
    // DbFileHeader::unlock.
    adodc.setConnectionString(ConnectionText::formB(folder_->mainDb()));
    adodc.setRecordSource(u"收支类别"_s);
    QVERIFY_THROWS_EXCEPTION(StorageError, adodc.refresh()); // locked between runs

    DbFileHeader::unlock(folder_->mainDb());
    adodc.refresh();
    // Locking again after the refresh does not stop writes through the recordset that is already
    // open.
    DbFileHeader::lock(folder_->mainDb());
    // Adding and updating after the lock write goes on working.
    adodc.recordset().addNew();
    adodc.recordset().setValue(0, u"其他收入类"_s);
    adodc.recordset().update();
    QCOMPARE(adodc.recordset().recordCount(), 3);

    // A later refresh of the same control still needs the unlock, as a new connection would.
    QVERIFY_THROWS_EXCEPTION(StorageError, adodc.refresh());
    DbFileHeader::unlock(folder_->mainDb());
    // A new record source takes effect on the next refresh; here it selects only the type just
    // added.
    adodc.setRecordSource(u"SELECT * FROM 收支类别 WHERE 收支类别='其他收入类'"_s);
    adodc.refresh();
    DbFileHeader::lock(folder_->mainDb());
    QCOMPARE(adodc.recordset().recordCount(), 1);
}

void RecordsetTest::dataControlFollowsAReplacedFile()
{
    DataControl adodc;
    adodc.setConnectionString(ConnectionText::formA(folder_->mainDb()));
    adodc.setRecordSource(u"收支类别"_s);
    DbFileHeader::unlock(folder_->mainDb());
    adodc.refresh();

    // Replace the file with a copy that holds one more type.
    const QString copy = folder_->file(u"copy.MDB"_s);
    // VACUUM INTO writes a copy of the open database to the quoted path.
    db_->execute(u"VACUUM INTO %1"_s.arg(u"'"_s + copy + u"'"_s));
    {
        // The scope closes the second connection before the file is replaced.
        const auto other = Connection::openFile(copy);
        other->execute(u"INSERT INTO 收支类别 VALUES ('新')"_s);
    }
    FileOps::replace(copy, folder_->mainDb());
    // After the replace, refresh reads the new file, so the count is 3 (two types plus 新).
    adodc.refresh();
    DbFileHeader::lock(folder_->mainDb());
    QCOMPARE(adodc.recordset().recordCount(), 3);
}

void RecordsetTest::dataControlErrors()
{
    DataControl adodc;
    // Before any refresh there is no recordset, and asking for one throws.
    QVERIFY_THROWS_EXCEPTION(StorageError, adodc.recordset());
    adodc.setConnectionString(ConnectionText::formA(folder_->file(u"没有.MDB"_s)));
    adodc.setRecordSource(u"收支表"_s);
    QVERIFY_THROWS_EXCEPTION(StorageError, adodc.refresh());
    // A failed refresh must not create the missing file.
    QVERIFY(!QFile::exists(folder_->file(u"没有.MDB"_s)));
    adodc.setConnectionString(ConnectionText::formA(folder_->stagingDb()));
    adodc.setRecordSource(u"没有的表"_s);
    QVERIFY_THROWS_EXCEPTION(StorageError, adodc.refresh());
    adodc.setRecordSource(u"EXCEL收支临时表"_s);
    adodc.refresh(); // the staging file is never locked
    QCOMPARE(adodc.recordset().recordCount(), 0);
}

QTEST_GUILESS_MAIN(RecordsetTest)
#include "tst_recordset.moc"
