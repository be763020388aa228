// Staged entries: the exact totals of the caption and the move into 收支表 with its duplicate
// rule, checked on a real main database.
#include "Connection.h"
#include "Money.h"
#include "ProgramFolder.h"
#include "StagedEntries.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every field defaults to one complete expense row; a test changes only the fields its case is
// about, so two Rows differ exactly where the test says.
struct Row
{
    QString date = u"2026-03-05"_s;
    QString category = u"餐饮"_s;
    QString amount = u"12.5"_s;
    // A QVariant rather than a QString, so that a case can set a Null note apart from an empty
    // one; left default it is Null.
    QVariant note;
    QString type = u"支出"_s;
};

// Writes the five values in column order 收支日期, 内容分类, 收支金额, 备注, 收支类别; the table name is spliced in,
// so the same helper fills both 收支表 and 临时表.
void insert(Connection &db, const QString &table, const Row &r)
{
    Statement s = db.prepare(u"INSERT INTO %1 (收支日期, 内容分类, 收支金额, 备注, 收支类别) "
                             u"VALUES (?, ?, ?, ?, ?)"_s.arg(table));
    // An empty date string is written as NULL, so a Row can stand for an entry without a date.
    s.bind(1, r.date.isEmpty() ? QVariant() : QVariant(r.date));
    s.bind(2, r.category);
    // The amount goes through Money::parse and is stored as the program's money value, not as
    // text; the cases that need a NULL or text amount write raw SQL instead.
    s.bind(3, QVariant::fromValue(*Money::parse(r.amount)));
    s.bind(4, r.note);
    s.bind(5, r.type);
    s.run();
}

// One step is enough because count(*) always yields exactly one row.
qint64 count(Connection &db, const QString &table)
{
    Statement s = db.prepare(u"SELECT count(*) FROM "_s + table);
    s.step();
    return s.int64(0);
}

} // namespace

// Registered so that a whole Row can be a column of the data-driven tests.
Q_DECLARE_METATYPE(Row)

class StagedEntriesTest : public QObject
{
    Q_OBJECT

private slots:
    void duplicateRule_data();
    void duplicateRule();
    void equalStagedRowsAreAllMoved();
    void movingAgainAddsNothing();
    void incompleteRowsStayStaged_data();
    void incompleteRowsStayStaged();
    void totals_data();
    void totals();
};

// Each case stores one default row in 收支表 with the given note and stages one row; "moved" says
// whether the transfer must carry it over. Date, category and amount must all match for a
// duplicate. On the note, the cases show a stored Null matching any staged note and a staged Null
// matching a stored empty note, while an empty stored note does not match the staged text 早餐.
void StagedEntriesTest::duplicateRule_data()
{
    QTest::addColumn<QVariant>("storedNote");
    QTest::addColumn<Row>("staged");
    QTest::addColumn<bool>("moved");

    const QVariant null;
    auto staged = [](QVariant note) {
        Row r;
        r.note = note;
        return r;
    };
    QTest::newRow("same note") << QVariant(u"早餐"_s) << staged(u"早餐"_s) << false;
    QTest::newRow("stored note Null") << null << staged(u"早餐"_s) << false;
    QTest::newRow("staged Null, stored empty") << QVariant(u""_s) << staged(null) << false;
    QTest::newRow("both Null") << null << staged(null) << false;
    QTest::newRow("other note") << QVariant(u"午餐"_s) << staged(u"早餐"_s) << true;
    QTest::newRow("stored empty, staged note") << QVariant(u""_s) << staged(u"早餐"_s) << true;
    // Quotes inside the note must compare as plain text, equal on both sides.
    QTest::newRow("apostrophes") << QVariant(u"it's 'x'"_s) << staged(u"it's 'x'"_s) << false;
    Row otherAmount = staged(null);
    // A single cent apart, 12.51 against 12.5, is already another entry.
    otherAmount.amount = u"12.51"_s;
    QTest::newRow("other amount") << null << otherAmount << true;
    Row otherDate = staged(null);
    otherDate.date = u"2026-03-06"_s;
    QTest::newRow("other date") << null << otherDate << true;
    Row otherCategory = staged(null);
    // A trailing apostrophe makes the category differ from 餐饮.
    otherCategory.category = u"餐饮'"_s;
    QTest::newRow("other category") << null << otherCategory << true;
}

void StagedEntriesTest::duplicateRule()
{
    QFETCH(QVariant, storedNote);
    QFETCH(Row, staged);
    QFETCH(bool, moved);
    ProgramFolder folder;
    auto db = folder.openMain();
    Row stored;
    stored.note = storedNote;
    insert(*db, u"收支表"_s, stored);
    insert(*db, u"临时表"_s, staged);

    // What the close asks about is exactly what the transfer would drop.
    QCOMPARE(StagedEntries::alreadyStored(*db).size(), moved ? 0u : 1u);
    // In every case 临时表 ends up empty: a duplicate is dropped, not left staged.
    const auto outcome = StagedEntries::transfer(*db);
    QCOMPARE(outcome.moved, moved ? 1 : 0);
    QCOMPARE(outcome.alreadyStored, moved ? 0 : 1);
    QCOMPARE(count(*db, u"收支表"_s), moved ? 2 : 1);
    QCOMPARE(count(*db, u"临时表"_s), 0);
}

// Staged rows are compared with 收支表 only, never with each other: three equal coffee rows plus one
// at 3 are all moved, 4 in all.
void StagedEntriesTest::equalStagedRowsAreAllMoved()
{
    ProgramFolder folder;
    auto db = folder.openMain();
    Row coffee;
    coffee.note = u"咖啡"_s;
    insert(*db, u"临时表"_s, coffee);
    insert(*db, u"临时表"_s, coffee);
    Row other = coffee;
    other.amount = u"3"_s;
    insert(*db, u"临时表"_s, other);
    insert(*db, u"临时表"_s, coffee);

    const auto outcome = StagedEntries::transfer(*db);
    QCOMPARE(outcome.moved, 4);
    QCOMPARE(count(*db, u"收支表"_s), 4);
    // The row count kept in jz_rowcount for 收支表 must follow the inserted rows and read 4.
    QCOMPARE(folder.queryMain(u"SELECT n FROM jz_rowcount WHERE tbl='收支表'"_s), u"4"_s);
}

void StagedEntriesTest::movingAgainAddsNothing()
{
    ProgramFolder folder;
    auto db = folder.openMain();
    // The first row is the default expense; the second is a full income row, in field order date,
    // category, amount, note, type.
    const Row rows[] = {{}, {u"2026-03-06"_s, u"工资"_s, u"8000"_s, u"三月"_s, u"收入"_s}};
    for (const Row &r : rows)
        insert(*db, u"临时表"_s, r);
    // The first transfer moves both rows. The same rows staged again then each match a stored row,
    // so the second transfer moves 0 and drops 2.
    QCOMPARE(StagedEntries::transfer(*db).moved, 2);
    for (const Row &r : rows)
        insert(*db, u"临时表"_s, r);
    const auto again = StagedEntries::transfer(*db);
    QCOMPARE(again.moved, 0);
    QCOMPARE(again.alreadyStored, 2);
    QCOMPARE(count(*db, u"收支表"_s), 2);
}

void StagedEntriesTest::incompleteRowsStayStaged_data()
{
    QTest::addColumn<QString>("values"); // of the staged row that cannot be stored
    // Each string is spliced as raw SQL values into both tables, so it can hold a NULL or text
    // that Money::parse could not produce.
    QTest::newRow("no date") << u"NULL, '餐饮', 12.5, NULL, '支出'"_s;
    QTest::newRow("no amount") << u"'2026-03-05', '餐饮', NULL, NULL, '支出'"_s;
    QTest::newRow("text amount") << u"'2026-03-07', '餐饮', 'abc', NULL, '支出'"_s;
    // Written by another tool: a day and an amount that no table of the program may hold.
    QTest::newRow("day before 1900") << u"'1899-12-31', '餐饮', 1, NULL, '支出'"_s;
    // 1e11 stands beyond the amount limit of the program's tables.
    QTest::newRow("amount beyond the limit") << u"'2026-03-07', '餐饮', 1e11, NULL, '支出'"_s;
}

// A row without a date or an amount is no entry: it stays staged however often the window
// closes, and is never taken for a duplicate either.
void StagedEntriesTest::incompleteRowsStayStaged()
{
    QFETCH(QString, values);
    ProgramFolder folder;
    auto db = folder.openMain();
    // A complete row staged alongside, so that the first close has exactly one row to move.
    insert(*db, u"临时表"_s, Row{});
    db->execute(u"INSERT INTO 临时表 VALUES (%1)"_s.arg(values));
    // The same incomplete row is stored in 收支表 too, so a match would be possible if incomplete
    // rows were compared at all.
    db->execute(u"INSERT INTO 收支表 VALUES (%1)"_s.arg(values));

    // Two closes in a row: the first moves the complete row, and both leave the incomplete one
    // staged, so kept is 1 each time.
    for (int close = 0; close < 2; ++close) {
        QVERIFY(StagedEntries::alreadyStored(*db).empty());
        const auto outcome = StagedEntries::transfer(*db);
        QCOMPARE(outcome.moved, close == 0 ? 1 : 0);
        QCOMPARE(outcome.kept, 1);
    }
    // 收支表 holds the raw row plus the one moved; 临时表 keeps only the incomplete row.
    QCOMPARE(count(*db, u"收支表"_s), 2);
    QCOMPARE(count(*db, u"临时表"_s), 1);
}

void StagedEntriesTest::totals_data()
{
    QTest::addColumn<QList<QStringList>>("rows"); // type, amount
    QTest::addColumn<QString>("caption");
    // A total of zero prints as a bare 0.
    QTest::newRow("none") << QList<QStringList>{} << u"支出总额： 0 元    收入总额： 0 元"_s;
    QTest::newRow("two expenses, one income")
        << QList<QStringList>{{u"支出"_s, u"12.5"_s}, {u"支出"_s, u"7.25"_s}, {u"收入"_s, u"300"_s}}
        << u"支出总额： 19.75 元    收入总额： 300 元"_s;
    // Trailing zeros of the amount are dropped: 12.50 prints as 12.5 and 100.00 as 100.
    QTest::newRow("trailing zeros")
        << QList<QStringList>{{u"支出"_s, u"12.50"_s}, {u"收入"_s, u"100.00"_s}}
        << u"支出总额： 12.5 元    收入总额： 100 元"_s;
    // Only the last two characters decide: 日常支出 counts as expense and 奖金收入 as income, while 转账 and
    // 支出x count as neither.
    QTest::newRow("types by their last two characters")
        << QList<QStringList>{{u"日常支出"_s, u"1.1"_s},
                              {u"奖金收入"_s, u"2.2"_s},
                              {u"转账"_s, u"1000"_s},
                              {u"支出x"_s, u"5"_s}}
        << u"支出总额： 1.1 元    收入总额： 2.2 元"_s;
    // Ten amounts of 0.1 must add up to exactly 1, which a running sum in binary floating point
    // would not give.
    QTest::newRow("exact sums") << QList<QStringList>(10, {u"支出"_s, u"0.1"_s})
                                << u"支出总额： 1 元    收入总额： 0 元"_s;
}

void StagedEntriesTest::totals()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, caption);
    ProgramFolder folder;
    auto db = folder.openMain();
    // Date, category and note keep the Row defaults; only type and amount come from the case.
    for (const QStringList &r : rows) {
        Row row;
        row.type = r[0];
        row.amount = r[1];
        insert(*db, u"临时表"_s, row);
    }
    QCOMPARE(StagedEntries::caption(StagedEntries::totals(*db)), caption);
}

QTEST_GUILESS_MAIN(StagedEntriesTest)
#include "tst_stagedentries.moc"
