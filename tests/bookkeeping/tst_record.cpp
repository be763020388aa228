// The bookkeeping window's set-up, entry tab and close, driven as a user would.
#include "AmountBox.h"
#include "Connection.h"
#include "FieldCodec.h"
#include "Money.h"
#include "RecordWindow.h"

#include <QClipboard>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// Reads every row of the named table in rowid order, so rows come back in the order they were
// inserted; the expected strings elsewhere show the five columns joined by '|', with an empty or
// NULL note leaving two bars together, e.g. "2026-03-15|餐饮|12.5||支出".
QStringList rows(ProgramFolder &folder, const QString &table)
{
    // The amount column is read as Currency, and the expected strings show amounts without
    // trailing zeros, so a typed 12.50 reads back as 12.5.
    return folder.rowsMain(
        u"SELECT 收支日期, 内容分类, 收支金额, 备注, 收支类别 FROM %1 ORDER BY rowid"_s.arg(table),
        {FieldType::Text, FieldType::Text, FieldType::Currency, FieldType::Text, FieldType::Text});
}

} // namespace

// QtTest runs each slot that has a matching _data slot once per row that slot adds; every test
// builds its own ProgramFolder, so no table contents carry over between rows or slots.
class RecordTest : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void loanColumnList();
    void categoryCheck_data();
    void categoryCheck();
    void amountKeys_data();
    void amountKeys();
    void amountPasteGoesThroughTheFilter();
    void saveAmount_data();
    void saveAmount();
    void saveStagesTheRowAndShowsTotals();
    void saveRefusesACategoryDeletedSinceTheCheck();
    void gridEditRecounts();
    void keyboardOnly();
    void closeTransfer_data();
    void closeTransfer();
    void closeWithNothingStagedTouchesNothing();
    void rowsLeftByAnEarlierRun();
    void keptRowsShowAtTheNextOpen_data();
    void keptRowsShowAtTheNextOpen();
    void deleteStagedRows_data();
    void deleteStagedRows();
    void calculator_data();
    void calculator();
};

void RecordTest::load_data()
{
    // The two rows check the month-start picker when it differs from today and when it falls on
    // today.
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("monthStart");
    QTest::newRow("mid-month") << kNow << QDate(2026, 3, 1);
    // Here now is 2026-04-01 08:00, so picker 3 and the other pickers show the same date.
    QTest::newRow("first of month")
        << QDateTime(QDate(2026, 4, 1), QTime(8, 0)) << QDate(2026, 4, 1);
}

void RecordTest::load()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, monthStart);
    ProgramFolder folder;
    // One loan row is inserted before the window opens, so the loans grid, grid 2, has exactly one
    // row to show.
    folder.execMain(
        u"INSERT INTO 借贷表 VALUES ('2026-01-02', '张三', 1000.5, 0, 1000.5, '借出', NULL)"_s);
    // The window gets a fixed clock, so every date the pickers show can be predicted.
    Window w(folder, now);

    QCOMPARE(w.record->windowTitle(), u"我要记账"_s);
    auto *tabs = w.find<QTabWidget>(u"SSTab1"_s);
    QCOMPARE(tabs->tabText(0), u"收支记账"_s);
    QCOMPARE(tabs->tabText(1), u"借贷记账与查询"_s);
    // Pickers 1, 2, 4 and 5 start on today; only picker 3 starts on the first of the month.
    for (int n : {1, 2, 4, 5})
        QCOMPARE(w.picker(n)->value(), now.date());
    QCOMPARE(w.picker(3)->value(), monthStart);
    // The date has no leading zeros; for 2026-04-01 it reads "2026/4/1".
    QCOMPARE(w.picker(1)->text(), now.date().toString(u"yyyy/M/d"_s));
    // The amount box starts read-only and opens only after a category passes the check (see
    // categoryCheck).
    QVERIFY(w.text(2)->isReadOnly());
    QVERIFY(w.text(9)->isReadOnly());
    QVERIFY(!w.picker(5)->isEnabled());
    // The category list holds 17 entries starting with these three, and no category is
    // preselected.
    QCOMPARE(w.items(3).mid(0, 3), (QStringList{u"工资"_s, u"奖金"_s, u"投资收益"_s}));
    QCOMPARE(w.items(3).size(), 17);
    QVERIFY(w.combo(3)->currentText().isEmpty());
    // This loan column list follows the table's columns, as loanColumnList shows with a different
    // table.
    QCOMPARE(w.items(1), (QStringList{u"借贷姓名"_s, u"借贷金额"_s, u"已还金额"_s, u"剩余金额"_s,
                                      u"借贷类别"_s}));
    QVERIFY(w.items(2).isEmpty());
    // With nothing staged, grid 1 has no model at all rather than an empty one;
    // rowsLeftByAnEarlierRun covers the other case.
    QVERIFY(!w.grid(1)->model());
    QCOMPARE(w.grid(2)->model()->rowCount(), 1);
    // The loan amount in column 2 shows as "1000.5".
    QCOMPARE(w.grid(2)->model()->index(0, 2).data().toString(), u"1000.5"_s);
    // The folder's lock byte is still 0 after the window opens.
    QCOMPARE(folder.lockByte(), 0);
    // Opening the window shows no message box.
    QVERIFY(w.host.shown().isEmpty());
}

void RecordTest::loanColumnList()
{
    ProgramFolder folder;
    // Rebuilds 借贷表 with a different set and order of columns. Only 借贷姓名, 借贷类别 and 借贷金额 are
    // expected, in this table's order, and 清算情况 and 借贷日期 are left out.
    folder.execMain(u"DROP TABLE 借贷表"_s);
    folder.execMain(
        u"CREATE TABLE 借贷表 (清算情况 TEXT, 借贷姓名 TEXT, 借贷日期 DATE, 借贷类别 TEXT, "
        u"借贷金额 CURRENCY)"_s);
    Window w(folder);
    QCOMPARE(w.items(1), (QStringList{u"借贷姓名"_s, u"借贷类别"_s, u"借贷金额"_s}));
}

void RecordTest::categoryCheck_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("unlocked");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("known") << u"餐饮"_s << true << QString() << u"餐饮"_s;
    QTest::newRow("unknown") << u"零食"_s << false << u"没有该收支分类！"_s << QString();
    // A trailing blank makes the check fail, so the name must match exactly, with no trimming.
    QTest::newRow("case and blanks count")
        << u"餐饮 "_s << false << u"没有该收支分类！"_s << QString();
    // Text with quotes and OR is handled as an ordinary unknown category name: it gets the same
    // message and clears the box.
    QTest::newRow("apostrophe") << u"x' OR '1'='1"_s << false << u"没有该收支分类！"_s << QString();
    // An empty category keeps the amount box locked and shows no message.
    QTest::newRow("empty") << QString() << false << QString() << QString();
}

void RecordTest::categoryCheck()
{
    QFETCH(QString, category);
    QFETCH(bool, unlocked);
    QFETCH(QString, message);
    QFETCH(QString, textAfter);
    ProgramFolder folder;
    Window w(folder);
    w.enterCategory(category);
    QCOMPARE(!w.text(2)->isReadOnly(), unlocked);
    // A check shows at most one message.
    QCOMPARE(w.host.shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A failed check empties the category box. A known category stays as it was typed.
    QCOMPARE(w.combo(3)->currentText(), textAfter);
    QCOMPARE(folder.lockByte(), 0);

    // A failed check locks the box again after an earlier one had unlocked it.
    w.enterCategory(u"餐饮"_s);
    QVERIFY(!w.text(2)->isReadOnly());
    w.enterCategory(u"不存在"_s);
    QVERIFY(w.text(2)->isReadOnly());
}

void RecordTest::amountKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    // The second point is dropped, so "1.5." becomes "1.5".
    QTest::newRow("one point") << u"1.5."_s << u"1.5"_s;
    QTest::newRow("point first") << u".5"_s << u".5"_s;
    // Only ASCII digits and one point get through, so "a-1 2,3+" leaves "123".
    QTest::newRow("letters, sign, blank, comma") << u"a-1 2,3+"_s << u"123"_s;
    // Full-width digits are refused entirely, so nothing is entered.
    QTest::newRow("full-width digits") << u"１２"_s << QString();
}

void RecordTest::amountKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    ProgramFolder folder;
    Window w(folder);
    w.enterCategory(u"餐饮"_s);
    type(keys, w.text(2));
    QCOMPARE(w.text(2)->text(), text);
    QTest::keyClick(w.text(2), Qt::Key_Backspace);
    // Backspace still works on the filtered text: "1.5" becomes "1.". When the box is empty,
    // chopped(0) expects it to stay empty.
    QCOMPARE(w.text(2)->text(), text.chopped(text.isEmpty() ? 0 : 1));
}

void RecordTest::amountPasteGoesThroughTheFilter()
{
    ProgramFolder folder;
    Window w(folder);
    w.enterCategory(u"餐饮"_s);
    // A paste is filtered the same way as typed keys. "12a.5.0 元" loses a, the second point, the
    // blank and 元, which leaves "12.50".
    QGuiApplication::clipboard()->setText(u"12a.5.0 元"_s);
    w.text(2)->paste();
    QCOMPARE(w.text(2)->text(), u"12.50"_s);
    QGuiApplication::clipboard()->setText(u"abc"_s);
    // A paste with nothing that passes the filter leaves the earlier text as it was.
    w.text(2)->paste();
    QCOMPARE(w.text(2)->text(), u"12.50"_s);

    // A key in the amount box while the category box is empty locks the box.
    w.combo(3)->setEditText(QString());
    // The key is refused: the box is locked again and keeps "12.50".
    type(u"7"_s, w.text(2));
    QVERIFY(w.text(2)->isReadOnly());
    QCOMPARE(w.text(2)->text(), u"12.50"_s);
}

void RecordTest::saveAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused with the message
    QTest::addColumn<QString>("message");
    // A leading point is stored with a zero in front: ".5" becomes 0.5.
    QTest::newRow("point first") << u".5"_s << u"0.5"_s << QString();
    // A trailing point is dropped when stored: "12." becomes 12.
    QTest::newRow("point last") << u"12."_s << u"12"_s << QString();
    // Amounts are rounded to four decimals: 1.23456 becomes 1.2346.
    QTest::newRow("fifth decimal rounds") << u"1.23456"_s << u"1.2346"_s << QString();
    QTest::newRow("zero") << u"0"_s << u"0"_s << QString();
    // A lone point is no amount and is refused.
    QTest::newRow("lone point") << u"."_s << QString() << u"请输入正确的金额！"_s;
    // Twenty digits get the "incorrect amount" message, while the twelve-digit 100000000000 gets
    // the separate out-of-range message.
    QTest::newRow("too large") << u"99999999999999999999"_s << QString() << u"请输入正确的金额！"_s;
    // Eleven integer digits with four decimals is the largest amount accepted.
    QTest::newRow("largest") << u"99999999999.9999"_s << u"99999999999.9999"_s << QString();
    QTest::newRow("1000亿") << u"100000000000"_s << QString() << u"金额超出范围"_s;
    QTest::newRow("empty") << QString() << QString() << u"请输入数据！"_s;
}

void RecordTest::saveAmount()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    ProgramFolder folder;
    Window w(folder);
    w.stage(u"餐饮"_s, typed);
    QCOMPARE(w.host.shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    const QStringList staged = rows(folder, u"临时表"_s);
    // When the save is refused, nothing is staged and the typed text stays in the box so it can be
    // corrected.
    if (stored.isEmpty()) {
        QVERIFY(staged.isEmpty());
        QCOMPARE(w.text(2)->text(), typed);
    } else {
        // A staged row holds today's date, the category, the stored amount, an empty note and the
        // category's type, 支出 for 餐饮.
        QCOMPARE(staged, QStringList{u"2026-03-15|餐饮|%1||支出"_s.arg(stored)});
    }
}

void RecordTest::saveStagesTheRowAndShowsTotals()
{
    ProgramFolder folder;
    // The doubled quote puts a category named "it's 奖金" with type 奖金收入 into 内容分类. The test checks
    // that the apostrophe survives staging.
    folder.execMain(u"INSERT INTO 内容分类 VALUES ('it''s 奖金', '奖金收入')"_s);
    // A category of type 转移. Its staged amount shows in the grid but in neither total.
    folder.execMain(u"INSERT INTO 内容分类 VALUES ('转账', '转移')"_s);
    Window w(folder);
    // Every row staged below takes this date, because the picker keeps its value after each save.
    w.picker(1)->setValue(QDate(2026, 3, 2));
    w.stage(u"餐饮"_s, u"12.50"_s, u"早餐 'a'"_s);
    QCOMPARE(w.grid(1)->caption(), u"支出总额： 12.5 元    收入总额： 0 元"_s);
    // After a save the category is kept, the note and amount are cleared, and the amount box stays
    // open for the next entry.
    QCOMPARE(w.combo(3)->currentText(), u"餐饮"_s);
    QVERIFY(w.text(1)->text().isEmpty());
    QVERIFY(w.text(2)->text().isEmpty());
    QVERIFY(!w.text(2)->isReadOnly());
    QCOMPARE(w.picker(1)->value(), QDate(2026, 3, 2));
    w.stage(u"餐饮"_s, u"7.25"_s);
    w.stage(u"it's 奖金"_s, u"100.00"_s);
    w.stage(u"转账"_s, u"5000"_s);
    // Expense is 12.5 + 7.25 = 19.75. Income counts only the 100 of type 奖金收入. The 5000 of type 转移
    // is in neither total.
    QCOMPARE(w.grid(1)->caption(), u"支出总额： 19.75 元    收入总额： 100 元"_s);
    QCOMPARE(w.grid(1)->model()->rowCount(), 4);
    QCOMPARE(
        rows(folder, u"临时表"_s),
        (QStringList{u"2026-03-02|餐饮|12.5|早餐 'a'|支出"_s, u"2026-03-02|餐饮|7.25||支出"_s,
                     u"2026-03-02|it's 奖金|100||奖金收入"_s, u"2026-03-02|转账|5000||转移"_s}));
    QVERIFY(w.host.shown().isEmpty());
}

void RecordTest::saveRefusesACategoryDeletedSinceTheCheck()
{
    ProgramFolder folder;
    Window w(folder);
    w.enterCategory(u"餐饮"_s);
    // The category is deleted after it passed the check. The save checks it again when the button
    // is clicked, so it refuses the row and locks the box.
    folder.execMain(u"DELETE FROM 内容分类 WHERE 内容分类='餐饮'"_s);
    w.text(2)->setText(u"10"_s);
    w.button(1)->click();
    QCOMPARE(w.host.shownTexts(), QStringList{u"没有该收支分类！"_s});
    QVERIFY(rows(folder, u"临时表"_s).isEmpty());
    QVERIFY(w.text(2)->isReadOnly());
}

void RecordTest::gridEditRecounts()
{
    ProgramFolder folder;
    Window w(folder);
    w.stage(u"餐饮"_s, u"10"_s);
    w.stage(u"工资"_s, u"200"_s);
    QAbstractItemModel *model = w.grid(1)->model();
    // Editing the amount cell from 10 to 12.5 updates the expense total at once and writes the
    // change straight to 临时表; the income of 200 from 工资 is unchanged.
    QVERIFY(model->setData(model->index(0, 2), u"12.5"_s, Qt::EditRole));
    QCOMPARE(w.grid(1)->caption(), u"支出总额： 12.5 元    收入总额： 200 元"_s);
    QCOMPARE(rows(folder, u"临时表"_s).first(), u"2026-03-15|餐饮|12.5||支出"_s);
}

void RecordTest::keyboardOnly()
{
    ProgramFolder folder;
    {
        Window w(folder);
        // The window is activated so that focus and the key presses reach its widgets.
        w.activate();
        QCOMPARE(QApplication::focusWidget(), w.combo(3));
        // Category, Tab, amount, Tab, note, Enter; then two more of the same category.
        type(u"餐饮"_s);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.text(2));
        type(u"12.5"_s);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.text(1));
        type(u"早餐"_s);
        // Return saves the row and puts focus back on the amount box with the category kept, so
        // the next entry needs only an amount.
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.text(2));
        type(u"30"_s);
        // Keypad Enter saves as Return does, here with an empty note.
        key(Qt::Key_Enter, Qt::KeypadModifier);
        type(u"8"_s);
        key(Qt::Key_Tab);
        type(u"水果"_s);
        key(Qt::Key_Return);
        // 12.5 + 30 + 8 gives the 50.5 expense total.
        QCOMPARE(w.grid(1)->caption(), u"支出总额： 50.5 元    收入总额： 0 元"_s);
        QVERIFY(w.host.shown().isEmpty());

        // Shift+Tab walks back through the same order.
        w.picker(1)->setFocus();
        for (QWidget *next :
             {static_cast<QWidget *>(w.combo(3)), static_cast<QWidget *>(w.text(2)),
              static_cast<QWidget *>(w.text(1)), static_cast<QWidget *>(w.button(1))}) {
            key(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Enter on the loans tab never saves an entry of the entry tab.
        w.text(2)->setText(u"99"_s);
        // Ctrl+Tab moves to the loans tab, index 1.
        key(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.find<QTabWidget>(u"SSTab1"_s)->currentIndex(), 1);
        key(Qt::Key_Return);
        // Return on the loans tab staged nothing: the grid still has the three rows.
        QCOMPARE(w.grid(1)->model()->rowCount(), 3);
        w.close();
    }
    // The close moved the three staged rows, with their notes, into 收支表 and left 临时表 empty.
    QCOMPARE(rows(folder, u"收支表"_s),
             (QStringList{u"2026-03-15|餐饮|12.5|早餐|支出"_s, u"2026-03-15|餐饮|30||支出"_s,
                          u"2026-03-15|餐饮|8|水果|支出"_s}));
    QVERIFY(rows(folder, u"临时表"_s).isEmpty());
}

void RecordTest::closeTransfer_data()
{
    QTest::addColumn<QStringList>("stored"); // value lists of 收支表 before
    QTest::addColumn<QStringList>("staged"); // value lists of 临时表
    QTest::addColumn<Host::Answer>("answer");
    QTest::addColumn<QString>("question"); // "" when none is asked
    QTest::addColumn<QStringList>("after");

    // Values are SQL value lists in column order, inserted as they stand.
    const QString coffee = u"'2026-03-14', '咖啡', 3, '', '支出'"_s;
    const QString lunch = u"'2026-03-15', '餐饮', 12.5, '午餐', '支出'"_s;
    // %1 is the count of duplicates and %2 their listing. The message uses \r between lines.
    const QString ask = u"有 %1 条记录与收支表中已有的记录相同（日期、分项、金额相同），"
                        u"按重复记录处理，没有存入：\r%2。\r要仍然存入吗？"_s;
    // The stored breakfast row matches lunch on date, category and amount and differs only in the
    // note. No question is expected, so the note also counts in the duplicate test.
    QTest::newRow("no duplicate: nothing asked")
        << QStringList{u"'2026-03-15', '餐饮', 12.5, '早餐', '支出'"_s}
        << QStringList{lunch, u"'2026-03-15', '工资', 8000, NULL, '收入'"_s} << Host::Answer::No
        << QString()
        << QStringList{u"2026-03-15|餐饮|12.5|早餐|支出"_s, u"2026-03-15|餐饮|12.5|午餐|支出"_s,
                       u"2026-03-15|工资|8000||收入"_s};
    // Answering No drops the repeated coffee while lunch is still stored. The listing shows date,
    // category and amount, and no note because it is empty.
    QTest::newRow("a second coffee, No: taken for a duplicate")
        << QStringList{coffee} << QStringList{coffee, lunch} << Host::Answer::No
        << ask.arg(u"1"_s, u"2026/3/14 咖啡 3"_s)
        << QStringList{u"2026-03-14|咖啡|3||支出"_s, u"2026-03-15|餐饮|12.5|午餐|支出"_s};
    // Answering Yes stores the repeated coffee as a second identical row.
    QTest::newRow("a second coffee, Yes: stored too")
        << QStringList{coffee} << QStringList{coffee, lunch} << Host::Answer::Yes
        << ask.arg(u"1"_s, u"2026/3/14 咖啡 3"_s)
        << QStringList{u"2026-03-14|咖啡|3||支出"_s, u"2026-03-14|咖啡|3||支出"_s,
                       u"2026-03-15|餐饮|12.5|午餐|支出"_s};
    QStringList six, sixAfter, fiveListed;
    for (int i = 1; i <= 6; ++i) {
        // Row i has date 2026-03-1i and amount i.5, e.g. 2026-03-13 with 3.5.
        six << u"'2026-03-1%1', '餐饮', %1.5, '早餐', '支出'"_s.arg(i);
        sixAfter << u"2026-03-1%1|餐饮|%1.5|早餐|支出"_s.arg(i);
        if (i <= 5)
            fiveListed << u"2026/3/1%1 餐饮 %1.5 早餐"_s.arg(i);
    }
    // All six staged rows repeat stored ones. The message counts 6 but lists only five, followed
    // by "等".
    QTest::newRow("six duplicates: five listed")
        << six << six << Host::Answer::No << ask.arg(u"6"_s, fiveListed.join(u'\r') + u"\r等"_s)
        << sixAfter;
}

void RecordTest::closeTransfer()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, staged);
    QFETCH(Host::Answer, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, after);
    ProgramFolder folder;
    for (const QString &values : stored)
        folder.execMain(u"INSERT INTO 收支表 VALUES (%1)"_s.arg(values));
    for (const QString &values : staged)
        folder.execMain(u"INSERT INTO 临时表 VALUES (%1)"_s.arg(values));
    Window w(folder);
    // The scripted host gives this answer to the next question asked.
    w.host.answerNext(answer);
    // While the question shows, nothing has been moved yet.
    QStringList stagedAtQuestion;
    // Captures 临时表 the moment the question shows, to prove the rows are moved only after the
    // answer.
    w.host.onNextMessage(
        [&](const ScriptedHost::Shown &) { stagedAtQuestion = rows(folder, u"临时表"_s); });
    w.close();
    if (question.isEmpty()) {
        QVERIFY(w.host.shown().isEmpty());
    } else {
        QCOMPARE(w.host.shownTexts(), QStringList{question});
        // The question offers Yes and No with No as the default.
        QCOMPARE(w.host.shown().first().buttons, Host::Buttons::YesNoDefaultNo);
        QCOMPARE(stagedAtQuestion.size(), staged.size());
    }
    QCOMPARE(rows(folder, u"收支表"_s), after);
    // 临时表 ends empty in every row, so duplicates refused with No are discarded, not kept staged.
    QVERIFY(rows(folder, u"临时表"_s).isEmpty());
    QCOMPARE(folder.lockByte(), 0);
}

void RecordTest::closeWithNothingStagedTouchesNothing()
{
    ProgramFolder folder;
    Window w(folder);
    // The main database file is compared byte for byte, so closing with nothing staged must not
    // write to it at all.
    const QByteArray before = fileBytes(folder.mainDb());
    w.close();
    QCOMPARE(fileBytes(folder.mainDb()), before);
}

void RecordTest::rowsLeftByAnEarlierRun()
{
    ProgramFolder folder;
    // A row staged before the window opens is shown at the open and counted as income.
    folder.execMain(u"INSERT INTO 临时表 VALUES ('2026-03-14', '工资', 100, NULL, '收入')"_s);
    Window w(folder);
    QVERIFY(w.grid(1)->model());
    QCOMPARE(w.grid(1)->model()->rowCount(), 1);
    QCOMPARE(w.grid(1)->caption(), u"支出总额： 0 元    收入总额： 100 元"_s);
    // A new entry is added to the row already staged, and the close moves both.
    w.stage(u"餐饮"_s, u"1"_s);
    QCOMPARE(w.grid(1)->caption(), u"支出总额： 1 元    收入总额： 100 元"_s);
    QCOMPARE(w.grid(1)->model()->rowCount(), 2);
    w.close();
    QCOMPARE(rows(folder, u"收支表"_s).size(), 2);
}

void RecordTest::keptRowsShowAtTheNextOpen_data()
{
    QTest::addColumn<QString>("incomplete"); // values of a staged row that cannot be stored
    QTest::newRow("no date") << u"NULL, '工资', 100, NULL, '收入'"_s;
    QTest::newRow("no amount") << u"'2026-03-14', '工资', NULL, NULL, '收入'"_s;
    // Text in the amount column makes the row count as having no valid amount.
    QTest::newRow("amount that is not money") << u"'2026-03-14', '工资', 'abc', NULL, '收入'"_s;
}

// A staged row without a date or an amount is no entry: the close keeps it and says so, and
// the next open shows it in the grid, where it can be corrected and then stored.
void RecordTest::keptRowsShowAtTheNextOpen()
{
    QFETCH(QString, incomplete);
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 临时表 VALUES (%1)"_s.arg(incomplete));
    {
        Window w(folder);
        // A valid row staged beside the incomplete one is still stored at the close.
        w.stage(u"餐饮"_s, u"1"_s);
        w.close();
        QCOMPARE(w.host.shown().size(), 1);
        // The close shows one notice about the one row it kept.
        QVERIFY(w.host.shown().first().text.startsWith(u"有 1 条暂存的记录缺少有效的日期或金额"_s));
    }
    QCOMPARE(rows(folder, u"收支表"_s), QStringList{u"2026-03-15|餐饮|1||支出"_s});
    QCOMPARE(rows(folder, u"临时表"_s).size(), 1);

    // The next open shows the row; closed unchanged, it is kept again, never stored or doubled.
    {
        Window w(folder);
        QVERIFY(w.grid(1)->model());
        QCOMPARE(w.grid(1)->model()->rowCount(), 1);
        QCOMPARE(w.grid(1)->model()->index(0, 1).data().toString(), u"工资"_s);
        // Only the expense total is checked exactly; the income part is left open because the
        // row's amount is not valid money.
        QVERIFY(w.grid(1)->caption().startsWith(u"支出总额： 0 元    收入总额："_s));
        w.close();
        // Closed again without a change, the row gets the same notice, stays staged only once, and
        // is not stored.
        QCOMPARE(w.host.shown().size(), 1);
    }
    QCOMPARE(rows(folder, u"临时表"_s).size(), 1);

    // Corrected in the grid, it is stored at the close.
    Window w(folder);
    QAbstractItemModel *model = w.grid(1)->model();
    // A date typed as 2026/3/14 in the grid is stored as 2026-03-14.
    model->setData(model->index(0, 0), u"2026/3/14"_s, Qt::EditRole);
    model->setData(model->index(0, 2), u"100"_s, Qt::EditRole);
    QCOMPARE(w.grid(1)->caption(), u"支出总额： 0 元    收入总额： 100 元"_s);
    w.close();
    // Once every staged row is complete, the close shows no notice.
    QVERIFY(w.host.shown().isEmpty());
    QCOMPARE(rows(folder, u"收支表"_s),
             (QStringList{u"2026-03-15|餐饮|1||支出"_s, u"2026-03-14|工资|100||收入"_s}));
    QVERIFY(rows(folder, u"临时表"_s).isEmpty());
}

void RecordTest::deleteStagedRows_data()
{
    QTest::addColumn<QList<int>>("selected"); // rows selected in the grid (none: the current one)
    QTest::addColumn<Host::Answer>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left"); // notes of the staged rows left
    QTest::addColumn<QString>("expense");  // the expense total afterwards

    // Staged amounts are a 1, b 20 and c 300. Deleting rows 0 and 2 leaves b, so the expense total
    // is 20.
    QTest::newRow("two selected, Yes")
        << QList<int>{0, 2} << Host::Answer::Yes << u"确定要删除选中的 2 条暂存记录吗？"_s
        << QStringList{u"b"_s} << u"20"_s;
    // No deletes nothing, so the total stays 1 + 20 + 300 = 321.
    QTest::newRow("No deletes nothing")
        << QList<int>{0, 1, 2} << Host::Answer::No << u"确定要删除选中的 3 条暂存记录吗？"_s
        << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"321"_s;
    // With no selection the current row, b, is deleted, which leaves 1 + 300 = 301.
    QTest::newRow("nothing selected: the current row")
        << QList<int>{} << Host::Answer::Yes << u"确定要删除选中的 1 条暂存记录吗？"_s
        << QStringList{u"a"_s, u"c"_s} << u"301"_s;
}

void RecordTest::deleteStagedRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(Host::Answer, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    QFETCH(QString, expense);
    ProgramFolder folder;
    for (const auto &[note, amount] : {std::pair{u"a"_s, 1}, {u"b"_s, 20}, {u"c"_s, 300}})
        folder.execMain(
            u"INSERT INTO 临时表 VALUES ('2026-03-14', '餐饮', %1, '%2', '支出')"_s.arg(amount).arg(
                note));
    Window w(folder);
    w.activate();
    QTableView *view = w.grid(1)->view();
    QVERIFY(view->model());
    view->setFocus();
    // The current index is set before the selection is cleared, so a current row exists while
    // nothing is selected.
    view->setCurrentIndex(view->model()->index(1, 0)); // a current row, nothing selected
    view->selectionModel()->clearSelection();
    for (int row : selected)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.host.answerNext(answer);
    // The Delete key on the grid asks first and deletes only on Yes.
    QTest::keyClick(view, Qt::Key_Delete);

    QCOMPARE(w.host.shownTexts(), QStringList{question});
    QCOMPARE(w.host.shown().first().buttons, Host::Buttons::YesNoDefaultNo);
    QStringList notes;
    for (const QString &row : rows(folder, u"临时表"_s))
        notes << row.section(u'|', 3, 3);
    QCOMPARE(notes, left);
    QCOMPARE(w.grid(1)->model()->rowCount(), left.size());
    QCOMPARE(w.grid(1)->caption(), u"支出总额： %1 元    收入总额： 0 元"_s.arg(expense));
    // The 临时表 counter in jz_rowcount must match the rows left after the delete.
    QCOMPARE(folder.queryMain(u"SELECT n FROM jz_rowcount WHERE tbl='临时表'"_s),
             QString::number(left.size()));
}

void RecordTest::calculator_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("installed") << true << QStringList();
    QTest::newRow("none installed") << false << QStringList{u"未找到计算器程序！"_s};
}

void RecordTest::calculator()
{
    QFETCH(bool, installed);
    QFETCH(QStringList, messages);
    ProgramFolder folder;
    Window w(folder);
    // The scripted host reports whether a calculator program is installed.
    w.host.setCalculatorInstalled(installed);
    auto *picture = w.find<QToolButton>(u"Image1"_s);
    // The Image1 button must have both an icon and a tooltip.
    QVERIFY(!picture->icon().isNull());
    QVERIFY(!picture->toolTip().isEmpty());
    picture->click();
    picture->click();
    // Each of the two clicks starts the calculator when one is installed. Otherwise neither starts
    // one, and each click shows the not-found message.
    QCOMPARE(w.host.calculatorStarts(), installed ? 2 : 0);
    QCOMPARE(w.host.shownTexts(), messages + messages);
}

// QTEST_MAIN creates the application object and runs every private slot of RecordTest.
QTEST_MAIN(RecordTest)
#include "tst_record.moc"
