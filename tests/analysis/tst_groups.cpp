// Grouping a date range: each way of reading the table gives the same groups, in the order of
// their first appearance, and the quickest way is chosen for the range.
#include "Connection.h"
#include "Groups.h"
#include "ProgramFolder.h"
#include "Recordset.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using AnalysisSql::Reading;

namespace {

// Two entries a day through 2016 in date order (a salary on the 10th, else expenses), then a
// few late additions of early dates: their rowids lie far from their days.
std::shared_ptr<Connection> yearOfEntries(const ProgramFolder &folder)
{
    auto db = folder.openMain();
    Connection::Transaction transaction(*db);
    Statement insert = db->prepare(u"INSERT INTO 收支表 VALUES (?, ?, ?, NULL, ?)"_s);
    auto add = [&](const QDate &day, const QString &category, double amount, const QVariant &type) {
        insert.bind(1, day.toString(Qt::ISODate)).bind(2, category).bind(3, amount).bind(4, type);
        insert.run();
        insert.reset();
    };
    for (QDate day(2016, 1, 1); day.year() == 2016; day = day.addDays(1)) {
        add(day, day.day() == 10 ? u"工资"_s : u"午餐"_s, day.day() == 10 ? 1000.0 : 12.5,
            day.day() == 10 ? u"收入"_s : u"支出"_s);
        add(day, u"晚餐"_s, 20.25, u"支出"_s);
    }
    add(QDate(2016, 3, 1), u"a杂项"_s, 3, u"其他"_s); // first on 3/1, before 午餐 in the index
    add(QDate(2016, 3, 2), u"礼金"_s, 7, QVariant());
    transaction.commit();
    return db;
}

QStringList texts(const std::vector<Group> &groups)
{
    QStringList out;
    for (const Group &g : groups)
        out << g.name + u'=' + g.sum.toString();
    return out;
}

} // namespace

class GroupsTest : public QObject
{
    Q_OBJECT

private slots:
    void everyReadingAgrees_data();
    void everyReadingAgrees();
    void quickestReading();
};

void GroupsTest::everyReadingAgrees_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("one week with a salary")
        << QDate(2016, 2, 6) << QDate(2016, 2, 12) << QStringList{u"支出=216.75"_s, u"收入=1000"_s};
    QTest::newRow("late additions: first on their day, in the order of the result")
        << QDate(2016, 3, 1) << QDate(2016, 3, 2)
        << QStringList{u"其他=3"_s, u"支出=65.5"_s, u"=7"_s};
}

void GroupsTest::everyReadingAgrees()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, groups);
    ProgramFolder folder;
    const auto db = yearOfEntries(folder);
    const auto result = Recordset::open(
        db, u"SELECT * FROM 收支表 WHERE 收支日期 BETWEEN "_s + from.toString(u"#yyyy/M/d#"_s) +
                u" AND "_s + to.toString(u"#yyyy/M/d#"_s) + u" ORDER BY 收支日期"_s);
    Statement extent = db->prepare(AnalysisSql::rangeExtent(from, to));
    extent.step();
    const Reading readings[] = {Reading::byDate(), Reading::wholeTable(),
                                Reading::rows(extent.int64(1), extent.int64(2))};
    QList<qint64> seriesSums;
    for (const Reading &reading : readings) {
        const auto found = groupsInOrder(*db, AnalysisSql::typeAmounts(from, to, reading), reading,
                                         *result, u"收支类别"_s, [] {});
        QCOMPARE(texts(found), groups);
        // The line chart's rows of a series, read the same way.
        qint64 sum = 0;
        Statement rows = prepareReading(
            *db, AnalysisSql::seriesAmounts(from, to, u"总支出"_s, reading), reading);
        while (rows.step())
            sum += rows.int64(1);
        seriesSums << sum;
    }
    QCOMPARE(seriesSums, QList<qint64>(3, seriesSums.first()));
    QVERIFY(seriesSums.first() > 0);
}

void GroupsTest::quickestReading()
{
    ProgramFolder folder;
    const auto db = yearOfEntries(folder);
    auto way = [&](const QDate &from, const QDate &to) {
        const Reading reading = readingFor(db, from, to, -1);
        return reading.way == Reading::Way::ByDate ? u"by date"_s
               : reading.bounded                   ? u"rows"_s
                                                   : u"whole"_s;
    };
    QCOMPARE(way(QDate(2016, 2, 1), QDate(2016, 2, 29)), u"rows"_s);    // close together
    QCOMPARE(way(QDate(2016, 3, 1), QDate(2016, 3, 2)), u"by date"_s);  // late additions
    QCOMPARE(way(QDate(2016, 1, 1), QDate(2016, 6, 30)), u"whole"_s);   // half the table
    QCOMPARE(way(QDate(2017, 1, 1), QDate(2017, 1, 31)), u"by date"_s); // nothing to look up
}

QTEST_MAIN(GroupsTest)
#include "tst_groups.moc"
