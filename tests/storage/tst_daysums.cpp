// The daily sums of 收支表 kept by triggers: after any change, in any mix, they equal a plain
// GROUP BY of the entries; and what is read from them equals a walk of the entries themselves.
#include "Connection.h"
#include "DaySumCheck.h"
#include "DaySums.h"
#include "ProgramFolder.h"
#include "Sql.h"
#include "TestData.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// kInsert is the column list without values, so each caller appends its own VALUES clause.
const QString kInsert = u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, 备注, 收支类别) "_s;

// A few stored entries on two days, two of them equal.
void seed(Connection &db)
{
    // In a fresh table these get rowids 1 to 4. Rows 1 and 2 match in date, category and amount
    // and differ only in the note. Row 4 is alone on 2024-01-06, which the delete rows of
    // followChanges rely on.
    db.executeScript(kInsert + u"VALUES ('2024-01-05', '餐饮', 12.5, '午饭', '支出');"_s + kInsert +
                     u"VALUES ('2024-01-05', '餐饮', 12.5, NULL, '支出');"_s + kInsert +
                     u"VALUES ('2024-01-05', '工资', 8000, '', '收入');"_s + kInsert +
                     u"VALUES ('2024-01-06', '交通', 1200, '机票', '支出');"_s);
}

// Entries in random order over three months of 2024 (a few without a date), with Null and empty
// types and categories, and notes that hold letters in both cases, "%" and "_"; then some
// deleted and changed, so that first rows move.
void randomEntries(Connection &db)
{
    // A fixed seed makes every run write the same entries, so a failure can be reproduced.
    QRandomGenerator random(7);
    const QVariantList types{u"收入"_s, u"支出"_s, u"其他"_s, QVariant(), u""_s};
    const QVariantList categories{u"餐饮"_s, u"工资"_s, u"交通"_s, u"Tom's"_s, QVariant(), u""_s};
    const QVariantList notes{QVariant(),    u"咖啡"_s, u"Coffee X"_s, u"x"_s,
                             u"满100%减"_s, u"a_b"_s,  u"ab"_s};
    Connection::Transaction transaction(db);
    Statement insert = db.prepare(kInsert + u"VALUES (?, ?, ?, ?, ?)"_s);
    for (int i = 0; i < 3000; ++i) {
        // About 1 entry in 50 gets no date. The others fall on one of the 91 days from 2024-01-01
        // to 2024-03-31.
        const QVariant day = random.bounded(50) == 0
                                 ? QVariant()
                                 : QVariant(QDate(2024, 1, 1).addDays(random.bounded(91)));
        insert.bind(1, day).bind(2, categories[random.bounded(categories.size())]);
        // bounded(-500, 20000) / 100.0 gives amounts from -5.00 to 199.99 in cents. About 1 in 30
        // amounts is Null.
        insert.bind(3, random.bounded(30) == 0 ? QVariant() : random.bounded(-500, 20000) / 100.0);
        insert.bind(4, notes[random.bounded(notes.size())]);
        insert.bind(5, types[random.bounded(types.size())]);
        insert.run();
        insert.reset();
    }
    // Deleting every rowid with remainder 3 and moving remainder-5 rows to 2024-02-01 changes
    // which row comes first in many groups.
    db.execute(u"DELETE FROM 收支表 WHERE rowid % 7 = 3"_s);
    db.execute(u"UPDATE 收支表 SET 收支日期 = '2024-02-01' WHERE rowid % 11 = 5"_s);
    transaction.commit();
}

// The groups of a range as a walk of its entries in date order (then rowid) finds them: each
// "name=sum" in the order of first appearance, then the number of entries.
QStringList walkedGroups(Connection &db, const DaySums::Range &range, DaySums::By by)
{
    // coalesce turns Null into '', so Null and empty types, categories and notes fall into the
    // same group. Sql::units reads the amount as integer units, the same scale that
    // Money::fromUnits takes back.
    Statement rows =
        db.prepare(u"SELECT coalesce(收支类别, ''), coalesce(内容分类, ''), %1, coalesce(备注, '') "
                   u"FROM 收支表 WHERE 收支日期 BETWEEN ? AND ? ORDER BY 收支日期, rowid"_s.arg(
                       Sql::units(u"收支金额"_s)));
    rows.bind(1, range.from).bind(2, range.to);
    QStringList names;
    QList<qint64> sums;
    int entries = 0;
    while (rows.step()) {
        // The filters are applied here in C++ as the reference. Type and category must match
        // exactly. The note is a case-insensitive substring test, where % and _ are plain
        // characters and an empty note matches every entry.
        if ((range.type && rows.text(0) != *range.type) ||
            (range.category && rows.text(1) != *range.category) ||
            !rows.text(3).contains(range.note, Qt::CaseInsensitive))
            continue;
        const QString name = rows.text(by == DaySums::By::Type ? 0 : 1);
        // Group names are kept in the order of their first entry in date-then-rowid order, which
        // is the order DaySums::groups must also produce.
        if (!names.contains(name)) {
            names << name;
            sums << 0;
        }
        sums[names.indexOf(name)] += rows.int64(2);
        ++entries;
    }
    QStringList out;
    for (int i = 0; i < names.size(); ++i)
        out << names[i] + u'=' + Money::fromUnits(sums[i]).toString();
    // The entry count goes last, so two lists that agree on every group still differ if the counts
    // differ.
    return out << QString::number(entries);
}

// The groups are formatted exactly as walkedGroups formats them, so QCOMPARE shows any difference
// line by line.
QStringList texts(const DaySums::Groups &grouped)
{
    QStringList out;
    qint64 entries = 0;
    for (const DaySums::Group &group : grouped.groups) {
        out << group.name + u'=' + group.sum.toString();
        entries += group.entries;
    }
    // If the groups' own entry counts do not add up to the reported total, an extra line makes the
    // comparison fail and shows that sum.
    if (entries != grouped.entries)
        out << u"entries of the groups: %1"_s.arg(entries);
    return out << QString::number(grouped.entries);
}

} // namespace

class DaySumsTest : public QObject
{
    Q_OBJECT

private slots:
    void followChanges_data();
    void followChanges();
    void followARandomMix();
    void aSumBeyondTheRangeIsRefused();
    void fillMatchesAGroupBy();
    void groupsAgreeWithAWalk_data();
    void groupsAgreeWithAWalk();
    void monthsAndDays();
};

// Each row is a change applied after seed. The trigger-kept sums must then still match the
// entries.
void DaySumsTest::followChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("insert into a group") << kInsert + u"VALUES ('2024-01-05','餐饮',3,'','支出')"_s;
    QTest::newRow("insert a new group") << kInsert + u"VALUES ('2024-01-07','餐饮',3,'','支出')"_s;
    // One entry has no date at all; the other has a date but a Null category and type.
    QTest::newRow("insert Nulls") << kInsert + u"VALUES (NULL,NULL,NULL,NULL,NULL); "_s + kInsert +
                                         u"VALUES ('2024-01-05',NULL,2,NULL,NULL)"_s;
    QTest::newRow("delete the first row of a group") << u"DELETE FROM 收支表 WHERE rowid = 1"_s;
    QTest::newRow("delete a group's last row") << u"DELETE FROM 收支表 WHERE rowid = 4"_s;
    QTest::newRow("delete all") << u"DELETE FROM 收支表"_s;
    QTest::newRow("change the amount") << u"UPDATE 收支表 SET 收支金额 = 99.99 WHERE rowid = 2"_s;
    QTest::newRow("amount to Null") << u"UPDATE 收支表 SET 收支金额 = NULL WHERE rowid = 2"_s;
    QTest::newRow("change the date")
        << u"UPDATE 收支表 SET 收支日期 = '2024-01-06' WHERE rowid = 1"_s;
    QTest::newRow("change the category and type")
        << u"UPDATE 收支表 SET 内容分类 = '奖金', 收支类别 = '收入' WHERE rowid = 1"_s;
    QTest::newRow("category to Null") << u"UPDATE 收支表 SET 内容分类 = NULL WHERE rowid = 3"_s;
    QTest::newRow("change the note only") << u"UPDATE 收支表 SET 备注 = '晚饭' WHERE rowid = 1"_s;
    // Only the rowid changes; the sums must stay the same.
    QTest::newRow("change the rowid") << u"UPDATE 收支表 SET rowid = 100 WHERE rowid = 1"_s;
    // The savepoint is rolled back, so the sums must come back along with the entries.
    QTest::newRow("rolled back") << u"SAVEPOINT s; DELETE FROM 收支表; ROLLBACK TO s; RELEASE s"_s;
}

void DaySumsTest::followChanges()
{
    QFETCH(QString, change);
    ProgramFolder folder;
    const auto db = folder.openMain();
    seed(*db);
    // executeScript is used because some rows hold more than one statement.
    db->executeScript(change);
    QCOMPARE(daySumMismatch(*db), QStringList());
}

void DaySumsTest::followARandomMix()
{
    ProgramFolder folder;
    const auto db = folder.openMain();
    QRandomGenerator random(20261213);
    const QStringList categories{u"'餐饮'"_s, u"'工资'"_s, u"'交通'"_s, u"NULL"_s};
    const QStringList types{u"'支出'"_s, u"'收入'"_s, u"NULL"_s};
    // About 1 date in 20 is NULL. The others are 2024-01-01 to 2024-01-09, with the day padded to
    // two digits, so 5 becomes '05'.
    const auto date = [&] {
        return random.bounded(20) == 0
                   ? u"NULL"_s
                   : u"'2024-01-%1'"_s.arg(random.bounded(1, 10), 2, 10, QChar(u'0'));
    };
    // About 1 amount in 20 is NULL. The others run from -50.00 to 999.99.
    const auto amount = [&] {
        return random.bounded(20) == 0 ? u"NULL"_s
                                       : QString::number(random.bounded(-5000, 100000) / 100.0);
    };
    Connection::Transaction transaction(*db);
    for (int i = 0; i < 3000; ++i) {
        // The target rowid is drawn from 1 to i+1. It may already be deleted or may never have
        // existed, and then the statement changes nothing.
        const QString row = QString::number(random.bounded(1, i + 2));
        // Cases 0 and 1 insert, so inserts are two of the six choices. Case 2 deletes, cases 3 and
        // 4 change one row, and the default changes the type of four consecutive rowids.
        switch (random.bounded(6)) {
        case 0:
        case 1:
            db->execute(kInsert +
                        u"VALUES (%1, %2, %3, '', %4)"_s.arg(date(), categories[random.bounded(4)],
                                                             amount(), types[random.bounded(3)]));
            break;
        case 2:
            db->execute(u"DELETE FROM 收支表 WHERE rowid = "_s + row);
            break;
        case 3:
            db->execute(u"UPDATE 收支表 SET 收支金额 = %1 WHERE rowid = %2"_s.arg(amount(), row));
            break;
        case 4:
            db->execute(u"UPDATE 收支表 SET 收支日期 = %1, 内容分类 = %2 WHERE rowid = %3"_s.arg(
                date(), categories[random.bounded(4)], row));
            break;
        default:
            db->execute(u"UPDATE 收支表 SET 收支类别 = %1 WHERE rowid BETWEEN %2 AND %2 + 3"_s.arg(
                types[random.bounded(3)], row));
        }
    }
    transaction.commit();
    // More than 500 remaining rows shows the mix did not empty the table.
    QVERIFY(folder.queryMain(u"SELECT count(*) FROM 收支表"_s).toInt() > 500);
    QCOMPARE(daySumMismatch(*db), QStringList());
}

void DaySumsTest::aSumBeyondTheRangeIsRefused()
{
    ProgramFolder folder;
    const auto db = folder.openMain();
    // Amounts far beyond what the program takes in, written by another tool: two of them pass
    // the 64-bit range of ten-thousandths.
    for (int i = 0; i < 2; ++i)
        db->execute(kInsert + u"VALUES ('2024-01-05', '餐饮', 900000000000000, '', '支出')"_s);
    db->execute(kInsert + u"VALUES ('2024-01-06', '餐饮', 12.5, '', '支出')"_s);
    // Each of the two dates has a single category and type, so there is one sum row per date.
    // Ordered by date, the overflowing 2024-01-05 sum comes first.
    Statement sums = db->prepare(u"SELECT 金额 FROM jz_daysum ORDER BY 日期"_s);
    QVERIFY(sums.step());
    // Each amount is 9×10^14 × 10^4 = 9×10^18 ten-thousandths, which fits in 64 bits (limit about
    // 9.22×10^18). Their sum, 1.8×10^19, does not, so the read is refused with this message.
    QCOMPARE(errorOf([&] { DaySums::amount(sums, 0); }), u"金额超出范围"_s);
    QVERIFY(sums.step());
    // 12.5 reads back as 125000 units, that is, ten-thousandths.
    QCOMPARE(DaySums::amount(sums, 0), Money::fromUnits(125000));
}

void DaySumsTest::fillMatchesAGroupBy()
{
    ProgramFolder folder;
    const auto db = folder.openMain();
    randomEntries(*db);
    // Dates other tools may have written: a number, a fraction, a text that is no date.
    Connection::Transaction transaction(*db);
    // Dates are written as the number 20240105, the text '20240105', the fraction 2024.5 and a
    // text that is no date. fill must group each of them as the entries' GROUP BY does.
    db->executeScript(kInsert + u"VALUES (20240105, '餐饮', 1, NULL, '支出');"_s + kInsert +
                      u"VALUES (20240105, '餐饮', 2, NULL, '支出');"_s + kInsert +
                      u"VALUES ('20240105', '餐饮', 4, NULL, '支出');"_s + kInsert +
                      u"VALUES (2024.5, NULL, 8, NULL, NULL);"_s + kInsert +
                      u"VALUES ('明天', '', 16, NULL, '');"_s);
    // The trigger-kept sums are cleared inside the same transaction, so fill rebuilds them from
    // the entries alone.
    db->executeScript(u"DELETE FROM jz_daysum"_s);
    DaySums::fill(*db);
    transaction.commit();
    QCOMPARE(daySumMismatch(*db), QStringList());
    // Requiring more than 500 sum rows rules out a match between two nearly empty tables.
    QVERIFY(folder.queryMain(u"SELECT count(*) FROM jz_daysum"_s).toInt() > 500);
}

void DaySumsTest::groupsAgreeWithAWalk_data()
{
    using DaySums::By;
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("by");
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QVariant>("category");
    QTest::addColumn<QString>("note");
    const QDate jan1(2024, 1, 1), mar31(2024, 3, 31);
    const QVariant none;
    // From the sums.
    QTest::newRow("every day by type") << jan1 << mar31 << int(By::Type) << none << none << u""_s;
    QTest::newRow("a week by type")
        << QDate(2024, 2, 1) << QDate(2024, 2, 7) << int(By::Type) << none << none << u""_s;
    QTest::newRow("categories of a type")
        << jan1 << mar31 << int(By::Category) << QVariant(u"支出"_s) << none << u""_s;
    // An empty type filter matches entries whose type is Null or '', because the walk coalesces
    // Null to ''.
    QTest::newRow("the empty type takes Null")
        << jan1 << mar31 << int(By::Category) << QVariant(u""_s) << none << u""_s;
    QTest::newRow("one category") << jan1 << mar31 << int(By::Category) << none
                                  << QVariant(u"Tom's"_s) << u""_s;
    // randomEntries writes only 2024 dates, so the expected result is just the count "0".
    QTest::newRow("no entries") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << int(By::Type) << none
                                << none << u""_s;
    // From the entries.
    QTest::newRow("a note, either case")
        << jan1 << mar31 << int(By::Type) << none << none << u"X"_s;
    // % and _ are LIKE wildcards in SQL. Here they must match only themselves, as in the notes
    // 满100%减 and a_b.
    QTest::newRow("% is a character") << jan1 << mar31 << int(By::Type) << none << none << u"%"_s;
    QTest::newRow("_ is a character") << jan1 << mar31 << int(By::Type) << none << none << u"_"_s;
    QTest::newRow("a note within a type") << jan1 << QDate(2024, 1, 31) << int(By::Category)
                                          << QVariant(u"支出"_s) << none << u"咖啡"_s;
    QTest::newRow("a note within a category")
        << jan1 << mar31 << int(By::Category) << none << QVariant(u""_s) << u"a"_s;
}

void DaySumsTest::groupsAgreeWithAWalk()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, by);
    QFETCH(QVariant, type);
    QFETCH(QVariant, category);
    QFETCH(QString, note);
    ProgramFolder folder;
    const auto db = folder.openMain();
    randomEntries(*db);
    // A type or category that is not set means no filter on it. Each is set only when the data row
    // gave a valid QVariant.
    DaySums::Range range{from, to, {}, {}, note};
    if (type.isValid())
        range.type = type.toString();
    if (category.isValid())
        range.category = category.toString();
    const QStringList walked = walkedGroups(*db, range, DaySums::By(by));
    QCOMPARE(texts(DaySums::groups(*db, range, DaySums::By(by))), walked);
    // For 2024 ranges this guards against both sides agreeing on an empty result.
    if (from.year() == 2024)
        QVERIFY(walked.last() != u"0"_s); // some entries were found
}

void DaySumsTest::monthsAndDays()
{
    ProgramFolder folder;
    const auto db = folder.openMain();
    randomEntries(*db);
    // The range starts and ends mid-month, so January and March are partial.
    const QDate from(2024, 1, 15), to(2024, 3, 10);
    // Each month's groups, as the groups of its days in the range.
    const auto months = DaySums::months(*db, {from, to, {}, {}, {}}, DaySums::By::Category);
    QStringList keys;
    for (const DaySums::MonthGroups &month : months) {
        keys << month.month;
        // month.month is "yyyy-MM", which parses as the first day of that month; taking the later
        // of that and from clips January to the 15th.
        const QDate first = std::max(from, QDate::fromString(month.month, u"yyyy-MM"_s));
        // This is the last day of the month. Jan 15 plus one month minus 15 days gives Jan 31; Feb
        // 1 gives Feb 29 in 2024; Mar 1 gives Mar 31, clipped to Mar 10.
        const QDate last = std::min(to, first.addMonths(1).addDays(-first.day()));
        // The total is built from the groups' own counts, so texts() adds no mismatch line and
        // only the group sums and count are compared.
        DaySums::Groups grouped;
        grouped.groups = month.groups;
        for (const DaySums::Group &group : month.groups)
            grouped.entries += group.entries;
        QCOMPARE(texts(grouped),
                 walkedGroups(*db, {first, last, {}, {}, {}}, DaySums::By::Category));
    }
    QCOMPARE(keys, (QStringList{u"2024-01"_s, u"2024-02"_s, u"2024-03"_s}));

    // The days of the expense types: each day's sum once, as a GROUP BY finds it.
    QMap<QDate, qint64> summed;
    // The predicate keeps only the 支出 type. Sums are added per day, so the map holds one total per
    // day, whatever the call returns.
    for (const DaySums::DaySum &day :
         DaySums::daily(*db, from, to, [](const QString &type) { return type == u"支出"_s; }))
        summed[day.day] += day.sum.units();
    // BETWEEN drops entries without a date. The exact '支出' test leaves out Null and other types,
    // matching the predicate above.
    Statement plain = db->prepare(u"SELECT 收支日期, sum(%1) FROM 收支表 WHERE 收支日期 BETWEEN ? "
                                  u"AND ? AND 收支类别 = '支出' "
                                  u"GROUP BY 收支日期"_s.arg(Sql::units(u"收支金额"_s)));
    plain.bind(1, from).bind(2, to);
    QMap<QDate, qint64> grouped;
    while (plain.step())
        grouped[QDate::fromString(plain.text(0), Qt::ISODate)] = plain.int64(1);
    QCOMPARE(summed, grouped);
}

QTEST_GUILESS_MAIN(DaySumsTest)
#include "tst_daysums.moc"
