// The overview: the month's sums, its expense pie, the twelve months, budgets and recurring
// entries, stepping through months by keys, and reading again when others change the data.
#include "Chart.h"
#include "ChildNamed.h"
#include "DataGrid.h"
#include "MonthFigures.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmOverview.h"
#include "frmRecord.h"
#include "frmSetting.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every overview and login here uses this fixed clock. The current month is therefore 2026-03, and
// the twelve-month chart runs from 2025-04 to 2026-03.
const QDateTime kNow(QDate(2026, 3, 15), QTime(9, 0));

// Stores entries given as "date|category|amount|type" (an empty field is Null).
void storeEntries(ProgramFolder &folder, const QStringList &entries)
{
    // Fields map in order onto 收支日期, 内容分类, 收支金额 and 收支类别. An empty field becomes NULL and every
    // other field is quoted as a text literal.
    for (const QString &entry : entries) {
        QStringList values;
        const QStringList fields = entry.split(u'|');
        for (const QString &field : fields)
            values << (field.isEmpty() ? u"NULL"_s : u"'%1'"_s.arg(field));
        folder.execMain(u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, 收支类别) "
                        u"VALUES (%1)"_s.arg(values.join(u',')));
    }
}

// host must be constructed before window, whose constructor takes it. Members are built in
// declaration order, which puts host first.
struct Overview
{
    explicit Overview(ProgramFolder &folder) : host(folder.path()), window(host)
    {
        // The clock is set before Form_Load, so the load reads kNow's month.
        host.setNow(kNow);
        window.Form_Load();
        window.show();
    }
    template <typename T> T *find(const QString &name) const
    {
        return childNamed<T>(&window, name);
    }
    // From the tests below: Label1 holds the month, and Label2 to Label4 hold income, expense and
    // balance.
    QString label(int n) const { return find<QLabel>(u"Label%1"_s.arg(n))->text(); }
    QStringList totals() const { return {label(2), label(3), label(4)}; }
    // The overview is driven by keys sent to its Command2 button.
    void key(Qt::Key key) { QTest::keyClick(find<QPushButton>(u"Command2"_s), key); }
    Chart *chart(int n) const { return find<Chart>(u"MSChart%1"_s.arg(n)); }
    QStringList columnLabels(int n) const
    {
        QStringList labels;
        // Chart columns are numbered from 1.
        for (int c = 1; c <= chart(n)->columnCount(); ++c)
            labels << chart(n)->columnLabel(c);
        return labels;
    }
    // The budget grid's rows as "category|budget|spent|remaining|bar text|over".
    QStringList budgetRows() const
    {
        auto *grid = find<QTableWidget>(u"Grid1"_s);
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            // The first four columns are text cells and column 4 holds a progress bar. Its "over"
            // property is rendered as "red" or "-".
            for (int c = 0; c < 4; ++c)
                cells << grid->item(r, c)->text();
            auto *bar = qobject_cast<QProgressBar *>(grid->cellWidget(r, 4));
            cells << bar->text() << (bar->property("over").toBool() ? u"red"_s : u"-"_s);
            rows << cells.join(u'|');
        }
        return rows;
    }
    QStringList recurringLines() const
    {
        QStringList lines;
        auto *list = find<QListWidget>(u"List1"_s);
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    ScriptedHost host;
    frmOverview window;
};

} // namespace

class OverviewTest : public QObject
{
    Q_OBJECT

private slots:
    void monthSums_data();
    void monthSums();
    void pieSlices_data();
    void pieSlices();
    void monthsStepByKeys();
    void budgetsAgainstTheMonth();
    void recurringAtLogin_data();
    void recurringAtLogin();
    void readsAgainWhenOthersChangeTheData();
    void firstChildAfterLogin();
};

void OverviewTest::monthSums_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("totals");
    QTest::newRow("nothing") << QStringList()
                             << QStringList{u"收入：0 元"_s, u"支出：0 元"_s, u"结余：0 元"_s};
    // Sums are exact decimals: 0.1 + 0.2 gives 0.3, and 8000.1 − 0.3 gives 7999.8 with no
    // floating-point residue.
    QTest::newRow("income and expense, exactly")
        << QStringList{u"2026-03-01|工资|8000.1|收入"_s, u"2026-03-31|餐饮|0.1|支出"_s,
                       u"2026-03-31|餐饮|0.2|支出"_s}
        << QStringList{u"收入：8000.1 元"_s, u"支出：0.3 元"_s, u"结余：7999.8 元"_s};
    // The type counts only by its last two characters. 奖金收入 is income and 日常支出 is expense. 转账 is
    // neither, and "支出 " ends in "出 ", so both are left out.
    QTest::newRow("types by their last two characters")
        << QStringList{u"2026-03-02|奖金|100|奖金收入"_s, u"2026-03-02|餐饮|30|日常支出"_s,
                       u"2026-03-02|转账|999|转账"_s, u"2026-03-02|餐饮|5|支出 "_s}
        << QStringList{u"收入：100 元"_s, u"支出：30 元"_s, u"结余：70 元"_s};
    // A Null category still counts (12), a Null amount adds nothing, and a Null type leaves the
    // entry out.
    QTest::newRow("Null type, category and amount")
        << QStringList{u"2026-03-03||12|支出"_s, u"2026-03-03|餐饮||支出"_s,
                       u"2026-03-03|餐饮|40|"_s}
        << QStringList{u"收入：0 元"_s, u"支出：12 元"_s, u"结余：-12 元"_s};
    // Only March 2026 counts: the neighbouring months and the same month in other years are left
    // out.
    QTest::newRow("other months and years left out")
        << QStringList{u"2026-02-28|餐饮|1|支出"_s, u"2026-04-01|餐饮|2|支出"_s,
                       u"2025-03-15|餐饮|4|支出"_s, u"2027-03-15|工资|8|收入"_s,
                       u"2026-03-15|餐饮|16|支出"_s}
        << QStringList{u"收入：0 元"_s, u"支出：16 元"_s, u"结余：-16 元"_s};
}

// 收入, 支出 and 结余 of the month are exact sums of the month's entries.
void OverviewTest::monthSums()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, totals);
    ProgramFolder folder;
    storeEntries(folder, entries);
    Overview overview(folder);
    QCOMPARE(overview.label(1), u"2026年3月"_s);
    QCOMPARE(overview.totals(), totals);
    // The expense group's title says that no expense was recorded only when the expense total is
    // zero.
    const bool spent = totals[1] != u"支出：0 元"_s;
    QCOMPARE(overview.find<QGroupBox>(u"Frame1"_s)->title(),
             spent ? u"支出构成"_s : u"支出构成（该月没有支出）"_s);
    QVERIFY(overview.host.shown().isEmpty());
    // Loading leaves the folder's lock byte at 0.
    QCOMPARE(folder.lockByte(), 0);
}

void OverviewTest::pieSlices_data()
{
    QTest::addColumn<QStringList>("categories"); // "name amount", largest first
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("none") << QStringList() << QStringList();
    // 75 of a total of 100 is 75.00%. Shares are shown with two decimals.
    QTest::newRow("two") << QStringList{u"餐饮 75"_s, u"交通 25"_s}
                         << QStringList{u"餐饮 75 75.00%"_s, u"交通 25 25.00%"_s};
    QStringList nine;
    // The amounts run 190, 180 … 110 and total 1350, so 类1 is 190 / 1350 = 14.07%.
    for (int i = 1; i <= 9; ++i)
        nine << u"类%1 %2"_s.arg(i).arg(200 - i * 10);
    // With nine categories nothing is merged, and the ninth keeps its name.
    QTest::newRow("nine: the ninth keeps its name")
        << nine << QStringList{u"类1 190 14.07%"_s, u"类2 180 13.33%"_s, u"类3 170 12.59%"_s,
                               u"类4 160 11.85%"_s, u"类5 150 11.11%"_s, u"类6 140 10.37%"_s,
                               u"类7 130 9.63%"_s,  u"类8 120 8.89%"_s,  u"类9 110 8.15%"_s};
    const QStringList eleven = nine + QStringList{u"类10 5"_s, u"类11 5"_s};
    // The total is 1360. 类9, 类10 and 类11 merge into 其他 with 110 + 5 + 5 = 120, and 190 / 1360 =
    // 13.97%.
    QTest::newRow("eleven: the eight largest and the rest")
        << eleven << QStringList{u"类1 190 13.97%"_s, u"类2 180 13.24%"_s, u"类3 170 12.50%"_s,
                                 u"类4 160 11.76%"_s, u"类5 150 11.03%"_s, u"类6 140 10.29%"_s,
                                 u"类7 130 9.56%"_s,  u"类8 120 8.82%"_s,  u"其他 120 8.82%"_s};
    QStringList withOther = eleven;
    // The eight largest other names keep their slices. 其他 takes its own 190 plus 5 + 5 = 200,
    // which is 14.71% of 1360, and comes last though it is the largest.
    withOther[0] = u"其他 190"_s; // a category of that name goes with the rest
    QStringList withOtherLabels{u"类2 180 13.24%"_s, u"类3 170 12.50%"_s, u"类4 160 11.76%"_s,
                                u"类5 150 11.03%"_s, u"类6 140 10.29%"_s, u"类7 130 9.56%"_s,
                                u"类8 120 8.82%"_s,  u"类9 110 8.09%"_s,  u"其他 200 14.71%"_s};
    QTest::newRow("a category named 其他") << withOther << withOtherLabels;
}

// The expense pie: the eight largest categories by name, the rest as "其他", each slice with its
// amount and share of the month's expense.
void OverviewTest::pieSlices()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, labels);
    std::vector<DaySums::CategorySum> sums;
    Money total;
    for (const QString &category : categories) {
        // parse is dereferenced unchecked, so every amount in the data rows must parse.
        sums.push_back({category.section(u' ', 0, 0), *Money::parse(category.section(u' ', 1))});
        // The total includes every category, merged or not, so shares are of the whole month's
        // expense.
        total += sums.back().sum;
    }
    QStringList shown;
    for (const DaySums::CategorySum &slice : MonthFigures::pieSlices(sums))
        shown << MonthFigures::sliceLabel(slice, total);
    QCOMPARE(shown, labels);
}

// PageUp/PageDown step through the months, Home comes back; every part follows the month.
void OverviewTest::monthsStepByKeys()
{
    ProgramFolder folder;
    storeEntries(folder, {u"2026-03-05|餐饮|30|支出"_s, u"2026-03-06|交通|10|支出"_s,
                          u"2025-04-30|工资|500|收入"_s, u"2025-12-24|餐饮|7.5|支出"_s});
    Overview overview(folder);
    // March has 30 + 10 = 40 of expense, so the slices are 75% and 25%.
    QCOMPARE(overview.columnLabels(1), (QStringList{u"餐饮 30 75.00%"_s, u"交通 10 25.00%"_s}));
    QCOMPARE(overview.find<QGroupBox>(u"Frame2"_s)->title(), u"近12个月（2025年4月—2026年3月）"_s);
    Chart *months = overview.chart(2);
    QCOMPARE(months->rowCount(), 12);
    // Row 1 is April 2025 and row 12 is March 2026. Column 1 is income and column 2 is expense.
    QCOMPARE(months->rowLabel(1), u"4月"_s);
    QCOMPARE(months->rowLabel(12), u"3月"_s);
    QCOMPARE(months->columnLabel(1), u"收入"_s);
    QCOMPARE(months->data(1, 1), 500.0);
    // Row 9 is December 2025, with its 7.5 of expense.
    QCOMPARE(months->data(9, 2), 7.5);
    QCOMPARE(months->data(12, 2), 40.0);

    // An entry stored meanwhile by another connection, unannounced, still counts.
    storeEntries(folder, {u"2025-12-01|餐饮|2.5|支出"_s});
    overview.key(Qt::Key_PageUp);
    overview.key(Qt::Key_PageUp);
    // Three steps back from March land on December 2025.
    overview.key(Qt::Key_PageUp);
    QCOMPARE(overview.label(1), u"2025年12月"_s);
    // December's expense is now 7.5 + 2.5 = 10.
    QCOMPARE(overview.totals()[1], u"支出：10 元"_s);
    QCOMPARE(overview.columnLabels(1), QStringList{u"餐饮 10 100.00%"_s});
    // The twelve-month window moves with the month, so its last row is now December.
    QCOMPARE(months->rowLabel(12), u"12月"_s);
    QCOMPARE(months->data(12, 2), 10.0);

    overview.key(Qt::Key_PageDown);
    QCOMPARE(overview.label(1), u"2026年1月"_s);
    QCOMPARE(overview.columnLabels(1), QStringList()); // no expense: an empty pie
    // Command1 steps back one month, as PageUp does.
    overview.find<QPushButton>(u"Command1"_s)->click();
    QCOMPARE(overview.label(1), u"2025年12月"_s);
    // Home returns to kNow's month.
    overview.key(Qt::Key_Home);
    QCOMPARE(overview.label(1), u"2026年3月"_s);
    QCOMPARE(overview.totals()[1], u"支出：40 元"_s);
    QVERIFY(overview.host.shown().isEmpty());
}

// Each budget against the month's expense of its category; the bar turns red past 100%.
void OverviewTest::budgetsAgainstTheMonth()
{
    ProgramFolder folder;
    {
        // With no budgets, Label5 is shown and the grid is empty. This window is destroyed at the
        // end of the block, before budgets are added.
        Overview none(folder);
        QVERIFY(none.find<QLabel>(u"Label5"_s)->isVisible());
        QCOMPARE(none.budgetRows(), QStringList());
    }
    folder.execMain(u"INSERT INTO 预算表 VALUES ('餐饮', 100), ('交通', 200), ('住房', 3000), "
                    u"('娱乐', 0)"_s);
    storeEntries(folder, {u"2026-03-05|餐饮|150.5|支出"_s, u"2026-03-06|交通|200|支出"_s,
                          u"2026-02-06|住房|3000|支出"_s, u"2026-03-06|住房|-50|支出"_s});
    Overview overview(folder);
    QVERIFY(!overview.find<QLabel>(u"Label5"_s)->isVisible());
    // 餐饮 spent 150.5 of 100, shown as 150% and red. 交通 at exactly 100% stays unmarked. 住房's only
    // March entry is −50, leaving 3050 with the bar at 0%. 娱乐 with a budget of 0 shows 0%, and
    // February's 3000 does not count.
    QCOMPARE(overview.budgetRows(),
             (QStringList{u"餐饮|100|150.5|-50.5|150%|red"_s, u"交通|200|200|0|100%|-"_s,
                          u"住房|3000|-50|3050|0%|-"_s, u"娱乐|0|0|0|0%|-"_s}));
    overview.key(Qt::Key_PageUp);
    // In February, 住房's 3000 uses its whole budget: 100%, still not red.
    QCOMPARE(overview.budgetRows()[2], u"住房|3000|3000|0|100%|-"_s);
}

void OverviewTest::recurringAtLogin_data()
{
    QTest::addColumn<Host::Answer>("answer");
    QTest::newRow("yes") << Host::Answer::Yes;
    QTest::newRow("no") << Host::Answer::No;
}

// At login the recurring entries due are offered; Yes stages them and moves 已记到, so the
// next login asks nothing; No asks again at the next login.
void OverviewTest::recurringAtLogin()
{
    QFETCH(Host::Answer, answer);
    ProgramFolder folder;
    // The first row is due on day 1 and already recorded up to 2026-01-01, so 2026-02-01 and
    // 2026-03-01 are due by 03-15. The second row is due on day 31 from 2026-02-01 and never
    // recorded: February's date becomes 02-28, and March 31 is still ahead. That makes three due.
    folder.execMain(u"INSERT INTO 定期表 VALUES ('住房', 3000, '房租', 1, '2026-01-01', "
                    u"'2026-01-01'), ('工资', 8000, NULL, 31, '2026-02-01', NULL)"_s);
    const QString question =
        u"有 3 笔定期收支到期（住房 3000 元、工资 8000 元、住房 3000 元），要放入“我要记账”的临时表吗？"_s;
    // Each login gets a fresh host, so shown texts belong to that login alone. An answer is queued
    // only when one is given, and Command1 logs in with the empty password.
    const auto login = [&](std::optional<Host::Answer> reply) {
        ScriptedHost host(folder.path());
        host.setNow(kNow);
        if (reply)
            host.answerNext(*reply);
        frmLogin window(host);
        window.findChild<QPushButton *>(u"Command1"_s)->click();
        return std::pair(host.shownTexts(), window.mainWindow()
                                                ->findChild<frmOverview *>()
                                                ->findChild<QListWidget *>(u"List1"_s)
                                                ->count());
    };

    const auto [first, dueAfterFirst] = login(answer);
    QCOMPARE(first, QStringList{question});
    const QStringList staged = folder.rowsMain(
        u"SELECT 收支日期, 内容分类, 收支金额, 备注, 收支类别 FROM 临时表 ORDER BY rowid"_s,
        {FieldType::Date, FieldType::Text, FieldType::Currency, FieldType::Text, FieldType::Text});
    const QStringList recorded =
        folder.rowsMain(u"SELECT 已记到 FROM 定期表 ORDER BY rowid"_s, {FieldType::Date});
    if (answer == Host::Answer::No) {
        // After No, all three stay listed as due, nothing is staged, and 已记到 is unchanged. The
        // Null one reads back as an empty string.
        QCOMPARE(dueAfterFirst, 3);
        QCOMPARE(staged, QStringList());
        QCOMPARE(recorded, (QStringList{u"2026/1/1"_s, QString()}));
        QCOMPARE(login(std::nullopt).first, QStringList{question});
        return;
    }
    QCOMPARE(dueAfterFirst, 0);
    // Staged rows come in date order. The type follows the category (住房 expense, 工资 income) and a
    // Null note stays empty.
    QCOMPARE(staged, (QStringList{u"2026/2/1|住房|3000|房租|支出"_s, u"2026/2/28|工资|8000||收入"_s,
                                  u"2026/3/1|住房|3000|房租|支出"_s}));
    // 已记到 moves to the last date staged for each row.
    QCOMPARE(recorded, (QStringList{u"2026/3/1"_s, u"2026/2/28"_s}));
    QCOMPARE(folder.lockByte(), 0);
    QCOMPARE(login(std::nullopt).first, QStringList());
}

// The overview reads again when the bookkeeping window has stored entries and when a budget
// changes in the settings window.
void OverviewTest::readsAgainWhenOthersChangeTheData()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    host.setNow(kNow);
    frmMain main(host);
    main.show();
    // This opens the overview as a login would.
    main.showOverviewAtLogin();
    auto *overview = main.findChild<frmOverview *>();
    QVERIFY(overview);

    main.menu_database_Click();
    auto *record = main.findChild<frmRecord *>();
    record->findChild<QComboBox *>(u"Combo3"_s)->setEditText(u"餐饮"_s);
    record->Combo3_LostFocus();
    record->findChild<QLineEdit *>(u"Text2"_s)->setText(u"12.5"_s);
    record->findChild<QPushButton *>(u"Command1"_s)->click();
    // After the button the entry is only staged, so the overview's expense is still 0.
    QCOMPARE(overview->findChild<QLabel *>(u"Label3"_s)->text(), u"支出：0 元"_s); // staged only
    record->parentWidget()->close();
    // Closing the bookkeeping frame stores the staged entry, and the overview reads again.
    QCOMPARE(overview->findChild<QLabel *>(u"Label3"_s)->text(), u"支出：12.5 元"_s);

    main.menu_setting_Click();
    auto *settings = main.findChild<frmSetting *>();
    auto *budgets = settings->findChild<QTableWidget *>(u"Grid1"_s);
    const auto food = budgets->findItems(u"餐饮"_s, Qt::MatchExactly);
    QCOMPARE(food.size(), 1);
    budgets->setCurrentCell(food[0]->row(), 1);
    budgets->editItem(budgets->item(food[0]->row(), 1));
    auto *editor = budgets->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, u"10"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid takes the cell once the key is handled, and stores it once the editor has closed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(folder.queryMain(u"SELECT 月预算 FROM 预算表 WHERE 内容分类 = '餐饮'"_s), u"10"_s);
    auto *grid = overview->findChild<QTableWidget *>(u"Grid1"_s);
    QCOMPARE(grid->rowCount(), 1);
    // The remaining amount is 10 − 12.5 = −2.5.
    QCOMPARE(grid->item(0, 3)->text(), u"-2.5"_s);
    QVERIFY(host.shown().isEmpty());
}

// After login the overview is the first child and fills the frame; the menu brings it back to
// the front (or opens it again), and Ctrl+F4 closes it like any child.
void OverviewTest::firstChildAfterLogin()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    host.setNow(kNow);
    frmLogin login(host);
    login.show();
    login.findChild<QPushButton *>(u"Command1"_s)->click();
    frmMain *main = login.mainWindow();
    QMdiArea *area = main->mdiArea();
    // Login leaves exactly one frame: the overview, maximized.
    QCOMPARE(area->subWindowList().size(), 1);
    QMdiSubWindow *frame = area->subWindowList().first();
    QCOMPARE(frame->widget()->objectName(), u"frmOverview"_s);
    QCOMPARE(frame->widget()->windowTitle(), u"概览"_s);
    QVERIFY(frame->isMaximized());

    main->menu_database_Click();
    QCOMPARE(area->subWindowList().size(), 2);
    QVERIFY(!area->activeSubWindow()->isMaximized()); // the others keep their own size
    // The menu brings the existing overview to the front without adding a second frame.
    main->findChild<QAction *>(u"menu_overview"_s)->trigger();
    QCOMPARE(area->subWindowList().size(), 2);
    QCOMPARE(area->activeSubWindow(), frame);

    QApplication::setActiveWindow(main);
    QVERIFY(QTest::qWaitForWindowActive(main));
    // Ctrl+F4 goes to whichever widget has focus and closes the active frame, the overview. QTRY
    // keeps checking until the frame is gone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_COMPARE(area->subWindowList().size(), 1);
    QCOMPARE(area->subWindowList().first()->widget()->objectName(), u"frmRecord"_s);

    // Opened again from the menu, it fills the frame again.
    main->findChild<QAction *>(u"menu_overview"_s)->trigger();
    QCOMPARE(area->activeSubWindow()->widget()->objectName(), u"frmOverview"_s);
    QVERIFY(area->activeSubWindow()->isMaximized());
}

QTEST_MAIN(OverviewTest)
#include "tst_overview.moc"
