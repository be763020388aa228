// Recurring entries: the dates on which they fall due, and putting them into 临时表.
#include "Connection.h"
#include "ProgramFolder.h"
#include "Recurring.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Turns the dates into ISO texts so that QCOMPARE can show a failing list readably.
QStringList texts(const std::vector<QDate> &dates)
{
    QStringList list;
    for (const QDate &date : dates)
        list << date.toString(Qt::ISODate);
    return list;
}

} // namespace

class RecurringTest : public QObject
{
    Q_OBJECT

private slots:
    void dueDates_data();
    void dueDates();
    void stagingPutsEachOccurrenceInOnce();
    void questionNamesTheFirstFew();
};

void RecurringTest::dueDates_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("recordedUpTo");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("due");
    QTest::addColumn<QDate>("next");
    const QDate none;
    // A day past a month's end falls on its last day. Day 31 gives 2026/2/28, and the next date
    // after 3/31 is 4/30.
    QTest::newRow("day 31 through February")
        << 31 << QDate(2026, 1, 1) << none << QDate(2026, 3, 31)
        << QStringList{u"2026-01-31"_s, u"2026-02-28"_s, u"2026-03-31"_s} << QDate(2026, 4, 30);
    // In leap-year 2024, day 30 falls on February 29.
    QTest::newRow("day 30 in a leap February")
        << 30 << QDate(2024, 2, 1) << none << QDate(2024, 2, 29) << QStringList{u"2024-02-29"_s}
        << QDate(2024, 3, 30);
    // The start of 1/15 skips January 10. On 3/9, March 10 is not yet due, so it is the next date.
    QTest::newRow("not before the start date")
        << 10 << QDate(2026, 1, 15) << none << QDate(2026, 3, 9) << QStringList{u"2026-02-10"_s}
        << QDate(2026, 3, 10);
    QTest::newRow("the start date itself") << 15 << QDate(2026, 3, 15) << none << QDate(2026, 3, 15)
                                           << QStringList{u"2026-03-15"_s} << QDate(2026, 4, 15);
    QTest::newRow("a start date to come") << 1 << QDate(2026, 5, 1) << none << QDate(2026, 3, 15)
                                          << QStringList() << QDate(2026, 5, 1);
    // 已记到 1/5 marks January done, so only February and March are due.
    QTest::newRow("after 已记到") << 5 << QDate(2025, 11, 1) << QDate(2026, 1, 5)
                                  << QDate(2026, 3, 15)
                                  << QStringList{u"2026-02-05"_s, u"2026-03-05"_s}
                                  << QDate(2026, 4, 5);
    QTest::newRow("all put in") << 5 << QDate(2025, 11, 1) << QDate(2026, 3, 5)
                                << QDate(2026, 3, 15) << QStringList() << QDate(2026, 4, 5);
    // The day moved later after March was put in: March is done all the same.
    QTest::newRow("a month put in stays done")
        << 20 << QDate(2026, 1, 1) << QDate(2026, 3, 5) << QDate(2026, 3, 25) << QStringList()
        << QDate(2026, 4, 20);
    QTest::newRow("across the year")
        << 28 << QDate(2025, 11, 28) << QDate(2025, 11, 28) << QDate(2026, 1, 28)
        << QStringList{u"2025-12-28"_s, u"2026-01-28"_s} << QDate(2026, 2, 28);
}

void RecurringTest::dueDates()
{
    QFETCH(int, day);
    QFETCH(QDate, start);
    QFETCH(QDate, recordedUpTo);
    QFETCH(QDate, today);
    QFETCH(QStringList, due);
    QFETCH(QDate, next);
    Recurring::Entry entry;
    entry.day = day;
    entry.start = start;
    entry.recordedUpTo = recordedUpTo;
    QCOMPARE(texts(Recurring::dueDates(entry, today)), due);
    QCOMPARE(Recurring::nextDate(entry, today), next);
}

// Each occurrence goes into 临时表 once, with its own date and its category's type; 已记到
// moves to its last date. An entry of an unknown category, or one that cannot fall due, stays.
void RecurringTest::stagingPutsEachOccurrenceInOnce()
{
    ProgramFolder folder;
    // The first column goes to 内容分类 and the third to 备注. The last three rows have an unknown
    // category, a NULL day or a NULL amount, and must stay unstaged.
    folder.execMain(u"INSERT INTO 定期表 VALUES "
                    u"('住房', 3000, '房租', 31, '2026-01-01', '2026-01-31'), "
                    u"('工资', 8000.5, 'it''s', 10, '2026-03-01', NULL), "
                    u"('不存在', 1, NULL, 1, '2026-01-01', NULL), "
                    u"('餐饮', 1, NULL, NULL, '2026-01-01', NULL), "
                    u"('餐饮', NULL, NULL, 1, '2026-01-01', NULL)"_s);
    const auto db = folder.openMain();
    const QDate today(2026, 3, 15);
    // On 3/15, rent (day 31, done to 1/31) is due on 2/28, and salary (day 10, from 3/1) is due on
    // 3/10: two occurrences.
    QCOMPARE(Recurring::due(*db, today).size(), size_t(2));
    QCOMPARE(Recurring::stageDue(*db, today), 2);
    const QList<FieldType> entryColumns{FieldType::Date, FieldType::Text, FieldType::Currency,
                                        FieldType::Text, FieldType::Text};
    const QString staged = u"SELECT * FROM 临时表 ORDER BY rowid"_s;
    QCOMPARE(
        folder.rowsMain(staged, entryColumns),
        (QStringList{u"2026/2/28|住房|3000|房租|支出"_s, u"2026/3/10|工资|8000.5|it's|收入"_s}));
    // 已记到 moves to each staged entry's last date. The three skipped entries keep NULL.
    QCOMPARE(folder.rowsMain(u"SELECT 已记到 FROM 定期表 ORDER BY rowid"_s, {FieldType::Date}),
             (QStringList{u"2026/2/28"_s, u"2026/3/10"_s, QString(), QString(), QString()}));

    QCOMPARE(Recurring::stageDue(*db, today), 0); // the second login adds nothing
    QCOMPARE(folder.rowsMain(staged, entryColumns).size(), 2);
    // On 3/31 the March rent falls due, and it alone is added.
    QCOMPARE(Recurring::stageDue(*db, QDate(2026, 3, 31)), 1);
    QCOMPARE(folder.rowsMain(staged, entryColumns).last(), u"2026/3/31|住房|3000|房租|支出"_s);
}

void RecurringTest::questionNamesTheFirstFew()
{
    Recurring::Entry rent;
    rent.category = u"房租"_s;
    rent.amount = *Money::parse(u"3000"_s);
    Recurring::Entry salary = rent;
    salary.category = u"工资"_s;
    salary.amount = *Money::parse(u"8000.5"_s);
    const QDate day(2026, 3, 1);
    QCOMPARE(Recurring::question({{day, rent}}),
             u"有 1 笔定期收支到期（房租 3000 元），要放入“我要记账”的临时表吗？"_s);
    // With four occurrences only the first three are named, followed by an ellipsis. Amounts are
    // shown in Money's text form, so 3000 has no decimals.
    QCOMPARE(Recurring::question({{day, rent}, {day, salary}, {day, rent}, {day, salary}}),
             u"有 4 笔定期收支到期（房租 3000 元、工资 8000.5 元、房租 3000 元 …），"
             u"要放入“我要记账”的临时表吗？"_s);
}

QTEST_GUILESS_MAIN(RecurringTest)
#include "tst_recurring.moc"
