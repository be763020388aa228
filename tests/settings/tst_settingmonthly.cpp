// The settings window's monthly budgets and recurring entries, and a restored backup keeping
// them.
#include "ChildNamed.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "Sql.h"
#include "frmSetting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Window
{
    // Members are built in declaration order, so host exists before settings is handed it. The
    // clock is fixed at 2026-03-15 09:00 before Form_Load runs, so anything the form takes from
    // today is the same on every run; recurringEntries relies on this when it expects the day box
    // to start at 15.
    explicit Window(ProgramFolder &folder) : host(folder.path()), settings(host)
    {
        host.setNow(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        settings.Form_Load();
        settings.show();
    }
    template <typename T> T *find(const QString &name) const
    {
        return childNamed<T>(&settings, name);
    }
    QTableWidget *budgets() const { return find<QTableWidget>(u"Grid1"_s); }
    // findItems searches every cell for an exact match, and the row of the first hit is returned.
    // A name with no cell gives -1, which is how the tests show that a category has no budget row.
    int budgetRow(const QString &category) const
    {
        const auto found = budgets()->findItems(category, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first()->row();
    }
    // Types into a category's budget cell and presses Return, as at the keyboard.
    void typeBudget(const QString &category, const QString &typed)
    {
        // The cell is made current in column 1, and F2 opens its editor the way a user would.
        QTableWidget *grid = budgets();
        grid->setCurrentCell(budgetRow(category), 1);
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Selecting all and pressing Backspace clears the old amount, so the typed text replaces
        // it rather than being added to it. An empty typed string therefore leaves the cell blank,
        // which is the "emptied" case.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the cell once the key is handled, and stores it once the editor has
        // closed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Fills the recurring entry boxes.
    void fillRecurring(const QString &category, const QString &amount, const QString &note, int day,
                       const QDate &start)
    {
        // A name that is not in the list gives index -1, and that leaves the combo with no current
        // item. The "no category" refusal depends on this.
        auto *categories = find<QComboBox>(u"Combo2"_s);
        categories->setCurrentIndex(categories->findText(category));
        find<QLineEdit>(u"Text5"_s)->setText(amount);
        find<QLineEdit>(u"Text6"_s)->setText(note);
        find<QSpinBox>(u"Spin1"_s)->setValue(day);
        find<DatePicker>(u"DTPicker1"_s)->setValue(start);
    }
    // The buttons are found by number. As these tests use them, 2 adds a category, 5 restores a
    // backup, 6 adds a recurring entry, 7 changes one and 8 deletes one.
    void click(int n) const { find<QPushButton>(u"Command%1"_s.arg(n))->click(); }
    void chooseRecurring(int row) const
    {
        // Only the view's current index is moved. The refusals for buttons 7 and 8 show that,
        // without a chosen row, nothing counts as selected.
        QTableView *view = find<DataGrid>(u"DataGrid3"_s)->view();
        view->setCurrentIndex(view->model()->index(row, 0));
    }

    ScriptedHost host;
    frmSetting settings;
};

// Ordering by rowid returns rows in insertion order, so the expected lists follow the order the
// entries were added.
const QString kRecurringRows =
    u"SELECT 内容分类, 收支金额, 备注, 每月日, 起始日期, 已记到 FROM 定期表 ORDER BY rowid"_s;
// There is one FieldType per selected column, and it sets how rowsMain formats each value. For
// example, '2026-01-01' comes back as "2026/1/1", and a Null 已记到 comes back as nothing after the
// last bar.
const QList<FieldType> kRecurringColumns{FieldType::Text,  FieldType::Currency, FieldType::Text,
                                         FieldType::Other, FieldType::Date,     FieldType::Date};

} // namespace

class SettingMonthlyTest : public QObject
{
    Q_OBJECT

private slots:
    void budgetGridListsTheExpenseCategories();
    void budgetCells_data();
    void budgetCells();
    void recurringEntries();
    void recurringRefusals_data();
    void recurringRefusals();
    void restoredBackupKeepsBudgetsAndRecurring();
};

void SettingMonthlyTest::budgetGridListsTheExpenseCategories()
{
    ProgramFolder folder;
    // The 交通 budget is seeded directly, and 餐饮 is left without one, so the grid must show a stored
    // amount and a blank cell side by side.
    folder.execMain(u"INSERT INTO 预算表 VALUES ('交通', 300)"_s);
    Window w(folder);
    QTableWidget *grid = w.budgets();
    QCOMPARE(grid->item(0, 0)->text(), u"餐饮"_s);
    QCOMPARE(w.budgetRow(u"工资"_s), -1); // an income category has no budget
    QCOMPARE(grid->item(w.budgetRow(u"交通"_s), 1)->text(), u"300"_s);
    QCOMPARE(grid->item(0, 1)->text(), QString());

    // A category added in this window joins both lists.
    w.find<QLineEdit>(u"Text2"_s)->setText(u"宠物"_s);
    auto *types = w.find<QComboBox>(u"Combo1"_s);
    // The new category goes in as 支出, because only expense categories get a budget row.
    types->setCurrentIndex(types->findText(u"支出"_s));
    w.click(2);
    QVERIFY(w.budgetRow(u"宠物"_s) >= 0);
    QVERIFY(w.find<QComboBox>(u"Combo2"_s)->findText(u"宠物"_s) >= 0);
}

void SettingMonthlyTest::budgetCells_data()
{
    QTest::addColumn<QString>("typed");  // "<Delete>" for the Delete key
    QTest::addColumn<QString>("stored"); // "-" for no row
    QTest::addColumn<QStringList>("messages");
    // Each refused row expects the 200 that budgetCells seeds beforehand, so "stored" shows that a
    // refusal leaves the old amount in place. The "four decimals" row shows that 12.3456 is kept
    // without rounding.
    QTest::newRow("new") << u"1500"_s << u"1500"_s << QStringList();
    QTest::newRow("four decimals") << u"12.3456"_s << u"12.3456"_s << QStringList();
    QTest::newRow("zero") << u"0"_s << u"0"_s << QStringList();
    QTest::newRow("emptied") << QString() << u"-"_s << QStringList();
    QTest::newRow("Delete key") << u"<Delete>"_s << u"-"_s << QStringList();
    QTest::newRow("lone point") << u"."_s << u"200"_s << QStringList{u"请输入正确的金额！"_s};
    QTest::newRow("beyond the limit")
        << u"100000000000"_s << u"200"_s << QStringList{u"金额超出范围"_s};
}

// A budget is edited in place: a good amount is stored, an empty cell (or Delete) removes it,
// a refused one leaves the stored budget and the cell as they were.
void SettingMonthlyTest::budgetCells()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, messages);
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 预算表 VALUES ('餐饮', 200)"_s);
    Window w(folder);
    // The Delete key is sent to the grid itself rather than to an editor. For that reason the
    // window is activated, and the grid focused and its cell made current, before the key is
    // pressed.
    if (typed == u"<Delete>") {
        QApplication::setActiveWindow(&w.settings);
        QVERIFY(QTest::qWaitForWindowActive(&w.settings));
        w.budgets()->setFocus();
        w.budgets()->setCurrentCell(w.budgetRow(u"餐饮"_s), 1);
        QTest::keyClick(w.budgets(), Qt::Key_Delete);
    } else {
        w.typeBudget(u"餐饮"_s, typed);
    }
    // shownTexts holds every message the host displayed. An accepted amount must show none, and a
    // refused one must show exactly its single message.
    QCOMPARE(w.host.shownTexts(), messages);
    // coalesce turns a Null budget into the text 'Null'. An empty query result therefore means the
    // row itself was removed, and that is mapped to "-".
    const QString row =
        folder.queryMain(u"SELECT coalesce(月预算, 'Null') FROM 预算表 WHERE 内容分类 = '餐饮'"_s);
    QCOMPARE(row.isEmpty() ? u"-"_s : row, stored);
    // The cell must match the table: it shows the stored amount, shows blank once the row is gone,
    // and goes back to "200" after a refusal.
    QCOMPARE(w.budgets()->item(w.budgetRow(u"餐饮"_s), 1)->text(),
             stored == u"-" ? QString() : stored);
}

// Added, changed and deleted through the frame (or the Delete key); what is already put in
// stays on a change.
void SettingMonthlyTest::recurringEntries()
{
    ProgramFolder folder;
    Window w(folder);
    QCOMPARE(w.find<QSpinBox>(u"Spin1"_s)->value(), 15);
    // The first entry uses day 31 with a January start. The second has an empty note, which comes
    // back as an empty field between two bars. Neither entry has 已记到 set yet.
    w.fillRecurring(u"住房"_s, u"3000"_s, u"房租"_s, 31, QDate(2026, 1, 1));
    w.click(6);
    w.fillRecurring(u"工资"_s, u"8000.5"_s, QString(), 10, QDate(2026, 4, 1));
    w.click(6);
    QCOMPARE(w.host.shownTexts(), QStringList());
    QCOMPARE(folder.rowsMain(kRecurringRows, kRecurringColumns),
             (QStringList{u"住房|3000|房租|31|2026/1/1|"_s, u"工资|8000.5||10|2026/4/1|"_s}));

    // 已记到 is set directly in the table, so the change made next can show that the form keeps this
    // value while the amount and the day change.
    folder.execMain(u"UPDATE 定期表 SET 已记到 = '2026-02-28' WHERE 内容分类 = '住房'"_s);
    // Choosing row 0 loads that entry back into the boxes, which is where 3000 and 31 come from
    // before they are edited.
    w.chooseRecurring(0);
    QCOMPARE(w.find<QLineEdit>(u"Text5"_s)->text(), u"3000"_s);
    QCOMPARE(w.find<QSpinBox>(u"Spin1"_s)->value(), 31);
    w.find<QLineEdit>(u"Text5"_s)->setText(u"3200"_s);
    w.find<QSpinBox>(u"Spin1"_s)->setValue(5);
    w.click(7);
    QCOMPARE(folder.rowsMain(kRecurringRows, kRecurringColumns).first(),
             u"住房|3200|房租|5|2026/1/1|2026/2/28"_s);

    w.chooseRecurring(1);
    // The first confirmation is answered No, so both rows must remain. Only the second attempt,
    // answered Yes, removes the 工资 entry.
    w.host.answerNext(Host::Answer::No);
    w.click(8);
    QCOMPARE(folder.rowsMain(kRecurringRows, kRecurringColumns).size(), 2);
    w.chooseRecurring(1);
    w.host.answerNext(Host::Answer::Yes);
    w.click(8);
    // The question names the entry's category and amount. Its default button is No, so accepting
    // it by reflex keeps the entry.
    QCOMPARE(w.host.shown().last().text, u"要删除定期收支“工资 8000.5 元”吗？"_s);
    QCOMPARE(w.host.shown().last().buttons, Host::Buttons::YesNoDefaultNo);
    QCOMPARE(folder.rowsMain(kRecurringRows, kRecurringColumns),
             QStringList{u"住房|3200|房租|5|2026/1/1|2026/2/28"_s});

    // The Delete key of the grid asks the same.
    w.chooseRecurring(0);
    w.host.answerNext(Host::Answer::Yes);
    QTest::keyClick(w.find<DataGrid>(u"DataGrid3"_s)->view(), Qt::Key_Delete);
    QCOMPARE(w.host.shown().last().text, u"要删除定期收支“住房 3200 元”吗？"_s);
    QCOMPARE(folder.rowsMain(kRecurringRows, kRecurringColumns), QStringList());
}

void SettingMonthlyTest::recurringRefusals_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("no category") << QString() << u"10"_s << 6 << u"请输入数据！"_s;
    QTest::newRow("no amount") << u"住房"_s << QString() << 6 << u"请输入数据！"_s;
    QTest::newRow("lone point") << u"住房"_s << u"."_s << 6 << u"请输入正确的金额！"_s;
    QTest::newRow("beyond the limit") << u"住房"_s << u"100000000000"_s << 6 << u"金额超出范围"_s;
    QTest::newRow("change, nothing chosen")
        << u"住房"_s << u"10"_s << 7 << u"请先在表格中选择一笔定期收支！"_s;
    QTest::newRow("delete, nothing chosen")
        << u"住房"_s << u"10"_s << 8 << u"请先在表格中选择一笔定期收支！"_s;
}

void SettingMonthlyTest::recurringRefusals()
{
    QFETCH(QString, category);
    QFETCH(QString, amount);
    QFETCH(int, button);
    QFETCH(QString, message);
    ProgramFolder folder;
    Window w(folder);
    // Each case fills the boxes and presses one button. For buttons 7 and 8 the grid is empty, so
    // no row can be chosen.
    w.fillRecurring(category, amount, u"房租"_s, 1, QDate(2026, 1, 1));
    w.click(button);
    QCOMPARE(w.host.shownTexts(), QStringList{message});
    // Every refusal must leave 定期表 empty, including the change and delete cases.
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 定期表"_s), u"0"_s);
}

// A backup restored through "从备份恢复" brings its budgets and recurring entries with it.
void SettingMonthlyTest::restoredBackupKeepsBudgetsAndRecurring()
{
    ProgramFolder source;
    // The backup is a copy of another folder's main database, so its budget and recurring rows can
    // only reach this folder through the restore.
    source.execMain(u"INSERT INTO 预算表 VALUES ('餐饮', 1500)"_s);
    source.execMain(u"INSERT INTO 定期表 VALUES ('住房', 3000, '房租', 1, '2026-01-01', "
                    u"'2026-03-01')"_s);
    ProgramFolder folder;
    const QString backup = folder.file(u"20260301_080000.bak"_s);
    QVERIFY(QFile::copy(source.mainDb(), backup));

    Window w(folder);
    // The host supplies the backup path as the file picked in the dialog, and then answers Yes to
    // the confirmation that follows button 5.
    w.host.openNameNext(backup);
    w.host.answerNext(Host::Answer::Yes);
    w.click(5);
    QVERIFY(w.host.programEnded());
    // Only the first line of the last message is compared, so whatever follows the line break may
    // vary.
    QCOMPARE(w.host.shownTexts().last().section(u'\n', 0, 0),
             u"数据已从备份恢复，程序将退出，请重新启动。"_s);
    QCOMPARE(folder.rowsMain(u"SELECT * FROM 预算表"_s, {FieldType::Text, FieldType::Currency}),
             QStringList{u"餐饮|1500"_s});
    QCOMPARE(folder.rowsMain(kRecurringRows, kRecurringColumns),
             QStringList{u"住房|3000|房租|1|2026/1/1|2026/3/1"_s});
}

QTEST_MAIN(SettingMonthlyTest)
#include "tst_settingmonthly.moc"
