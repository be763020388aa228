// The line under the entry boxes after an expense is saved: the month's spending of its
// category against its budget, stored and staged entries together.
#include "RecordWindow.h"

#include <QLabel>

namespace {

// Entries given as "date|category|amount|type" into a table.
void insertEntries(ProgramFolder &folder, const QString &table, const QStringList &entries)
{
    // Each entry is split at '|' into date, category, amount and type; the amount goes into the
    // SQL unquoted, as a number, and the note is left empty.
    for (const QString &entry : entries) {
        const QStringList f = entry.split(u'|');
        folder.execMain(u"INSERT INTO %1 (收支日期, 内容分类, 收支金额, 备注, 收支类别) "
                        u"VALUES ('%2', '%3', %4, '', '%5')"_s.arg(table, f[0], f[1], f[2], f[3]));
    }
}

} // namespace

class BudgetLineTest : public QObject
{
    Q_OBJECT

private slots:
    void afterSavingAnExpense_data();
    void afterSavingAnExpense();
};

// Each expected line includes the 30 that the test saves itself: in "under", 20 stored plus 30
// gives 50 of the 100 budget, and in "over", 80.5 plus 30 is 110.5, which is 10.5 over.
void BudgetLineTest::afterSavingAnExpense_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("staged"); // left in 临时表 before the window opened
    QTest::addColumn<QString>("category");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("red");
    const QDate today = kNow.date();
    QTest::newRow("under") << QStringList{u"2026-03-01|餐饮|20|支出"_s} << QStringList()
                           << u"餐饮"_s << today << u"餐饮本月已支出 50 元，预算 100 元"_s << false;
    QTest::newRow("equal") << QStringList{u"2026-03-01|餐饮|70|支出"_s} << QStringList()
                           << u"餐饮"_s << today << u"餐饮本月已支出 100 元，预算 100 元"_s
                           << false;
    QTest::newRow("over") << QStringList{u"2026-03-31|餐饮|80.5|支出"_s} << QStringList()
                          << u"餐饮"_s << today << u"餐饮本月已支出 110.5 元，超出预算 10.5 元"_s
                          << true;
    // Only the March staged entry counts: 10 stored, 60 staged and 30 saved make 100, and the
    // February 900 is left out.
    QTest::newRow("staged entries counted")
        << QStringList{u"2026-03-02|餐饮|10|支出"_s}
        << QStringList{u"2026-03-03|餐饮|60|支出"_s, u"2026-02-03|餐饮|900|支出"_s} << u"餐饮"_s
        << today << u"餐饮本月已支出 100 元，预算 100 元"_s << false;
    QTest::newRow("other months, categories and income left out")
        << QStringList{u"2026-02-28|餐饮|500|支出"_s, u"2025-03-15|餐饮|500|支出"_s,
                       u"2026-03-15|交通|500|支出"_s, u"2026-03-15|餐饮|500|收入"_s}
        << QStringList() << u"餐饮"_s << today << u"餐饮本月已支出 30 元，预算 100 元"_s << false;
    // With the date set to 27 February the month is February: 80 plus 30 makes 110, the March 5 is
    // not counted, and the line names the month instead of 本月.
    QTest::newRow("an entry of another month")
        << QStringList{u"2026-02-10|餐饮|80|支出"_s, u"2026-03-10|餐饮|5|支出"_s} << QStringList()
        << u"餐饮"_s << QDate(2026, 2, 27) << u"餐饮2026年2月已支出 110 元，超出预算 10 元"_s
        << true;
    QTest::newRow("no budget") << QStringList() << QStringList() << u"交通"_s << today << QString()
                               << false;
    // 工资 has a budget of 100 in the 预算表 rows inserted below, yet no line is expected.
    QTest::newRow("an income category")
        << QStringList() << QStringList() << u"工资"_s << today << QString() << false;
}

void BudgetLineTest::afterSavingAnExpense()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, staged);
    QFETCH(QString, category);
    QFETCH(QDate, date);
    QFETCH(QString, line);
    QFETCH(bool, red);
    ProgramFolder folder;
    // Only 餐饮 and 工资 get budgets, so 交通 has none.
    folder.execMain(u"INSERT INTO 预算表 VALUES ('餐饮', 100), ('工资', 100)"_s);
    insertEntries(folder, u"收支表"_s, stored);
    insertEntries(folder, u"临时表"_s, staged);
    Window w(folder);
    auto *label = w.find<QLabel>(u"Label1"_s);
    // 交通 has no budget and is another category, so this 1 never enters 餐饮's sum.
    w.stage(u"交通"_s, u"1"_s); // a line of an earlier save goes with the next one
    w.picker(1)->setValue(date);
    w.stage(category, u"30"_s);
    QCOMPARE(w.host.shownTexts(), QStringList()); // no message box: the typing goes on
    QCOMPARE(label->text(), line);
    // A line counts as red only when the label's style sheet holds a color, and the "equal" row,
    // exactly at budget, stays uncolored.
    QCOMPARE(label->styleSheet().contains(u"color"_s), red);
}

QTEST_MAIN(BudgetLineTest)
#include "tst_budgetline.moc"
