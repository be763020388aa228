// The loans tab of the bookkeeping window: new loans and repayments, copying a loan from the
// grid, the loan query with its totals, correcting, deleting and undoing in the grid, driven as
// a user would.
#include "Connection.h"
#include "FieldCodec.h"
#include "LoanSql.h"
#include "RecordWindow.h"
#include "XlsxReader.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// The rows of 借贷表 in the order stored: date|name|amount|repaid|open|type|log.
QStringList loans(ProgramFolder &folder)
{
    // Dates are read as text, so they come out as stored ("2026-03-15"). The three money columns
    // are read as currency, so "1000.50" compares as "1000.5". Null fields come out empty, which
    // is why the expected strings end in "|" when the log is Null.
    return folder.rowsMain(u"SELECT * FROM 借贷表 ORDER BY rowid"_s,
                           {FieldType::Text, FieldType::Text, FieldType::Currency,
                            FieldType::Currency, FieldType::Currency, FieldType::Text,
                            FieldType::Text});
}

// Stores loans given as "date|name|amount|repaid|open|type|log" ("" for Null).
void storeLoans(ProgramFolder &folder, const QStringList &rows)
{
    // An empty field binds Null, and fields.value() gives "" past the end, so missing trailing
    // fields are Null too. Columns 2 to 4 are parsed as money in the C locale and must parse,
    // since the optional is dereferenced. Dates and the rest are bound as the given text.
    auto db = folder.openMain();
    Statement insert = db->prepare(u"INSERT INTO 借贷表 VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    for (const QString &row : rows) {
        const QStringList fields = row.split(u'|');
        for (int c = 0; c < 7; ++c) {
            const QString &field = fields.value(c);
            QVariant value = field;
            if (field.isEmpty())
                value = QVariant();
            else if (c >= 2 && c <= 4)
                value = QVariant::fromValue(*Money::parse(field, QLocale::c()));
            insert.bind(c + 1, value);
        }
        insert.run();
        insert.reset();
    }
}

QRadioButton *option(Window &w, int n)
{
    // Option1 stands for 借出 and Option2 for 借入, as save() picks them.
    return w.find<QRadioButton>(u"Option%1"_s.arg(n));
}

QCheckBox *repaymentBox(Window &w)
{
    return w.find<QCheckBox>(u"Check1"_s);
}

// Fills the entry frame and presses 保  存.
void save(Window &w, const QDate &date, const QString &name, const QString &amount, bool borrowed,
          const QString &payment = QString())
{
    w.picker(2)->setValue(date);
    w.text(4)->setText(name);
    w.text(3)->setText(amount);
    option(w, borrowed ? 2 : 1)->setChecked(true);
    // The payment box is written only when a payment is given or 还款 is ticked. newLoan relies on
    // this: with 还款 clear and no payment, the "50" it typed stays in text 9.
    if (!payment.isEmpty() || repaymentBox(w)->isChecked())
        w.text(9)->setText(payment);
    w.button(3)->click();
}

// Picks a column in 按 as the user does (the list fills with its values).
void pickColumn(Window &w, const QString &column)
{
    const int index = w.combo(1)->findText(column);
    QVERIFY(index >= 0);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's pick, so the
    // signal is emitted here to make the window fill the value list.
    w.combo(1)->setCurrentIndex(index);
    emit w.combo(1)->activated(index);
}

QStringList gridColumn(Window &w, int column)
{
    QStringList cells;
    const QAbstractItemModel *model = w.grid(2)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->index(row, column).data().toString();
    return cells;
}

QStringList totals(Window &w)
{
    // In order: the totals of 借出, 借入, 借出还款 and 借入还款.
    return {w.text(5)->text(), w.text(6)->text(), w.text(7)->text(), w.text(8)->text()};
}

// The loans grid's cursor to a cell, a cell typed into, rows selected and deleted.
void goTo(Window &w, int row, int column)
{
    goToCell(w.grid(2), row, column);
}

void typeIntoCell(Window &w, int row, int column, const QString &typed,
                  Qt::Key end = Qt::Key_Return)
{
    // Return commits the typed text, while Key_Escape (used in editCell) abandons it.
    typeIntoCell(w.grid(2), row, column, typed, end);
}

void deleteRows(Window &w, const QList<int> &rows)
{
    selectRows(w.grid(2), rows);
    key(Qt::Key_Delete);
}

// Loans saved with kToday are stored as 2026-03-15 in these tests, and a repayment without a
// chosen date is logged as 2026/3/15 (tenThousandRepayments).
const QDate kToday = kNow.date();
const QDate kLoanDay(2026, 3, 1);

} // namespace

class LoansTest : public QObject
{
    Q_OBJECT

private slots:
    void statements();
    void newLoan_data();
    void newLoan();
    void repaymentMode();
    void repayment_data();
    void repayment();
    void twoRepaymentsFromTheGrid();
    void tenThousandRepayments();
    void rowSelection_data();
    void rowSelection();
    void rowSelectionWhenTheLoansCannotBeRead();
    void columnValues();
    void query_data();
    void query();
    void keyboard();
    void editCell_data();
    void editCell();
    void deleteLoans_data();
    void deleteLoans();
    void undoRepayment_data();
    void undoRepayment();
    void changesKeepTheQuery();
    void exportWritesTheListedLoans();
    void exportFile_data();
    void exportFile();
};

void LoansTest::statements()
{
    using LoanSql::LoanQuery;
    // The statements write dates unpadded between '#', double apostrophes, and write money without
    // trailing zeros: "1000.50" becomes 1000.5 and "500.00" becomes 500. An empty column adds no
    // condition.
    const QDate from(2026, 3, 1), to(2026, 3, 15);
    QCOMPARE(LoanSql::loanMatch(QDate(2016, 9, 13), u"O'Brien"_s, *Money::parse(u"1000.50"_s),
                                u"借出"_s),
             u"SELECT * FROM 借贷表 WHERE 借贷日期=#2016/9/13# AND 借贷姓名='O''Brien' AND "
             u"借贷金额=1000.5 AND 借贷类别='借出'"_s);
    QCOMPARE(LoanSql::distinctValues(u"借贷姓名"_s),
             u"SELECT distinct(\"借贷姓名\")  FROM 借贷表"_s);
    QCOMPARE((LoanQuery{from, to, QString(), QString()}).select(),
             u"SELECT * FROM 借贷表 WHERE 借贷日期 BETWEEN #2026/3/1# AND #2026/3/15# "
             u"ORDER BY 借贷日期"_s);
    QCOMPARE((LoanQuery{from, to, u"借贷金额"_s, *Money::parse(u"500.00"_s)}).select(),
             u"SELECT * FROM 借贷表 WHERE 借贷日期 BETWEEN #2026/3/1# AND #2026/3/15# "
             u"AND \"借贷金额\" = 500 ORDER BY 借贷日期"_s);
    QCOMPARE((LoanQuery{from, to, u"借贷姓名"_s, u"it's"_s}).select(),
             u"SELECT * FROM 借贷表 WHERE 借贷日期 BETWEEN #2026/3/1# AND #2026/3/15# "
             u"AND \"借贷姓名\" = 'it''s' ORDER BY 借贷日期"_s);
    QVERIFY(LoanSql::isMoneyColumn(u"剩余金额"_s));
    QVERIFY(!LoanSql::isMoneyColumn(u"借贷类别"_s));
}

void LoansTest::newLoan_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("borrowed");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QStringList>("after");

    // A stored loan with repaid 0, open equal to the amount, and a Null log, which is what a new
    // loan gets.
    const QString lent = u"2026-03-15|张三|1000.5|0|1000.5|借出|"_s;
    QTest::newRow("new loan") << QStringList() << u"张三"_s << u"1000.5"_s << false << QString()
                              << QStringList{lent};
    // A duplicate is the same date, name, amount and type; "1000.50" equals the stored 1000.5, so
    // it is refused.
    QTest::newRow("same loan again") << QStringList{lent} << u"张三"_s << u"1000.50"_s << false
                                     << u"该记录已存在！"_s << QStringList{lent};
    QTest::newRow("other type is another loan")
        << QStringList{lent} << u"张三"_s << u"1000.5"_s << true << QString()
        << QStringList{lent, u"2026-03-15|张三|1000.5|0|1000.5|借入|"_s};
    QTest::newRow("other day is another loan")
        << QStringList{u"2026-03-14|张三|1000.5|0|1000.5|借出|"_s} << u"张三"_s << u"1000.5"_s
        << false << QString() << QStringList{u"2026-03-14|张三|1000.5|0|1000.5|借出|"_s, lent};
    // Names are stored literally: a quoted text in the name neither matches the stored O'Brien nor
    // changes the statement.
    QTest::newRow("apostrophes") << QStringList{u"2026-03-15|O'Brien|5|0|5|借出|"_s}
                                 << u"x' OR '1'='1"_s << u"5"_s << false << QString()
                                 << QStringList{u"2026-03-15|O'Brien|5|0|5|借出|"_s,
                                                u"2026-03-15|x' OR '1'='1|5|0|5|借出|"_s};
    QTest::newRow("apostrophe duplicate")
        << QStringList{u"2026-03-15|O'Brien|5|0|5|借出|"_s} << u"O'Brien"_s << u"5"_s << false
        << u"该记录已存在！"_s << QStringList{u"2026-03-15|O'Brien|5|0|5|借出|"_s};
    // Spaces alone count as a name and are kept untrimmed; only an empty name is refused.
    QTest::newRow("blank name kept as typed")
        << QStringList() << u"  "_s << u"1"_s << false << QString()
        << QStringList{u"2026-03-15|  |1|0|1|借出|"_s};
    // The amount is rounded to four decimals: 1.23456 becomes 1.2346.
    QTest::newRow("fifth decimal rounds")
        << QStringList() << u"李四"_s << u"1.23456"_s << true << QString()
        << QStringList{u"2026-03-15|李四|1.2346|0|1.2346|借入|"_s};
    QTest::newRow("no name") << QStringList() << QString() << u"1"_s << false << u"请输入数据！"_s
                             << QStringList();
    QTest::newRow("no amount") << QStringList() << u"张三"_s << QString() << false
                               << u"请输入数据！"_s << QStringList();
    // A lone point or a number too long to parse is refused as not an amount. 100000000000 parses
    // but is refused as out of range.
    QTest::newRow("lone point") << QStringList() << u"张三"_s << u"."_s << false
                                << u"请输入正确的金额！"_s << QStringList();
    QTest::newRow("too large") << QStringList() << u"张三"_s << u"99999999999999999999"_s << false
                               << u"请输入正确的金额！"_s << QStringList();
    QTest::newRow("1000亿") << QStringList() << u"张三"_s << u"100000000000"_s << false
                            << u"金额超出范围"_s << QStringList();
}

void LoansTest::newLoan()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(bool, borrowed);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    ProgramFolder folder;
    storeLoans(folder, stored);
    Window w(folder);
    // Ticking 还款, typing 50 and clearing 还款 again leaves a stale repayment amount that a plain
    // save must ignore.
    w.activate();
    // An amount in 还款金额 while 还款 is clear is ignored (and cleared by the save).
    repaymentBox(w)->setChecked(true);
    w.text(9)->setText(u"50"_s);
    repaymentBox(w)->setChecked(false);
    save(w, kToday, name, amount, borrowed);

    QCOMPARE(loans(folder), after);
    QCOMPARE(folder.lockByte(), 0);
    // On success the name, amount and repayment boxes are empty, and the grid lists every stored
    // loan.
    if (message.isEmpty()) {
        QVERIFY(w.host.shown().isEmpty());
        for (int n : {3, 4, 9})
            QVERIFY(w.text(n)->text().isEmpty());
        QCOMPARE(gridColumn(w, 1).size(), after.size());
        return;
    }
    QCOMPARE(w.host.shownTexts(), QStringList{message});
    // A missing field is reported under the title 提示; the other refusals use the application
    // title. After any refusal the typed texts are left in place.
    const QString title = message == u"请输入数据！"_s ? u"提示"_s : Host::applicationTitle();
    QCOMPARE(w.host.shown().first().title, title);
    QCOMPARE(w.text(4)->text(), name);
    QCOMPARE(w.text(3)->text(), amount);
    QCOMPARE(w.text(9)->text(), u"50"_s);
    if (message == u"请输入正确的金额！"_s || message == u"金额超出范围"_s)
        QVERIFY(w.text(3)->hasFocus());
}

void LoansTest::repaymentMode()
{
    ProgramFolder folder;
    Window w(folder);
    // By default the window has Option1 chosen and 还款 clear.
    QVERIFY(option(w, 1)->isChecked());
    QVERIFY(!repaymentBox(w)->isChecked());
    repaymentBox(w)->click();
    QVERIFY(w.picker(5)->isEnabled());
    QVERIFY(!w.text(9)->isReadOnly());
    // The key filter drops a second point: "12.5.3" becomes "12.53".
    type(u"12.5.3"_s, w.text(9));
    QCOMPARE(w.text(9)->text(), u"12.53"_s);
    // Clearing 还款 keeps the amount but makes the box read-only, so the typed "4" is lost.
    repaymentBox(w)->click();
    QVERIFY(!w.picker(5)->isEnabled());
    QVERIFY(w.text(9)->isReadOnly());
    QCOMPARE(w.text(9)->text(), u"12.53"_s);
    type(u"4"_s, w.text(9));
    QCOMPARE(w.text(9)->text(), u"12.53"_s);
    type(u"1.2.3"_s, w.text(3));
    QCOMPARE(w.text(3)->text(), u"1.23"_s);
}

void LoansTest::repayment_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("amount"); // typed for the loan of 2026/3/1, 张三, 借出
    QTest::addColumn<bool>("borrowed");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("message"); // empty: recorded
    QTest::addColumn<QStringList>("after");

    // A repayment of 200 on this loan raises repaid to 200, lowers open to 1000.5 - 200 = 800.5,
    // and appends "2026/3/14 还款200；" to the log.
    const QString loan = u"2026-03-01|张三|1000.5|0|1000.5|借出|"_s;
    const QString repaid = u"2026-03-01|张三|1000.5|200|800.5|借出|2026/3/14 还款200；"_s;
    QTest::newRow("found") << QStringList{loan} << u"1000.5"_s << false << u"200"_s << QString()
                           << QStringList{repaid};
    // The loan is found by date, name, amount and type, so a different amount or type finds
    // nothing.
    QTest::newRow("amount differs") << QStringList{loan} << u"1000"_s << false << u"200"_s
                                    << u"未找到还款所匹配的借贷记录！"_s << QStringList{loan};
    QTest::newRow("type differs") << QStringList{loan} << u"1000.5"_s << true << u"200"_s
                                  << u"未找到还款所匹配的借贷记录！"_s << QStringList{loan};
    QTest::newRow("no repayment amount") << QStringList{loan} << u"1000.5"_s << false << QString()
                                         << u"请输入还款金额！"_s << QStringList{loan};
    QTest::newRow("repayment amount a lone point")
        << QStringList{loan} << u"1000.5"_s << false << u"."_s << u"请输入正确的金额！"_s
        << QStringList{loan};
    QTest::newRow("repayment amount of 1000亿")
        << QStringList{loan} << u"1000.5"_s << false << u"100000000000"_s << u"金额超出范围"_s
        << QStringList{loan};
    // The check is on the new repaid sum: 99999999999 + 1 = 100000000000 is out of range, and the
    // message names the field.
    QTest::newRow("repaid sum beyond the limit")
        << QStringList{u"2026-03-01|张三|1000.5|99999999999|-99999999998.5|借出|"_s} << u"1000.5"_s
        << false << u"1"_s << u"字段“已还金额”的值“100000000000”：金额超出范围"_s
        << QStringList{u"2026-03-01|张三|1000.5|99999999999|-99999999998.5|借出|"_s};
    // A Null repaid counts as 0, and open is recomputed from the amount (1000.5 - 200 = 800.5)
    // even though it was Null.
    QTest::newRow("repaid Null counts as 0")
        << QStringList{u"2026-03-01|张三|1000.5|||借出|"_s} << u"1000.5"_s << false << u"200"_s
        << QString() << QStringList{repaid};
    QTest::newRow("earlier log kept")
        << QStringList{u"2026-03-01|张三|1000.5|100|900.5|借出|2026/3/2 还款100；"_s} << u"1000.5"_s
        << false << u"0.25"_s << QString()
        << QStringList{
               u"2026-03-01|张三|1000.5|100.25|900.25|借出|2026/3/2 还款100；2026/3/14 还款0.25；"_s};
    // Paying more than is open is allowed: repaid goes to 1001 and open to -0.5.
    QTest::newRow("more than is open")
        << QStringList{u"2026-03-01|张三|1000.5|1000|0.5|借出|"_s} << u"1000.5"_s << false << u"1"_s
        << QString() << QStringList{u"2026-03-01|张三|1000.5|1001|-0.5|借出|2026/3/14 还款1；"_s};
    // Only the first of two equal loans, in rowid order, takes the repayment.
    QTest::newRow("only the first of equal loans")
        << QStringList{loan, loan} << u"1000.5"_s << false << u"200"_s << QString()
        << QStringList{repaid, loan};
}

void LoansTest::repayment()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, amount);
    QFETCH(bool, borrowed);
    QFETCH(QString, payment);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    ProgramFolder folder;
    storeLoans(folder, stored);
    Window w(folder);
    w.activate();
    // Ticking 还款 turns the save into a repayment; picker 5 gives its date, which appears as
    // "2026/3/14" in the log.
    repaymentBox(w)->click();
    w.picker(5)->setValue(QDate(2026, 3, 14));
    save(w, kLoanDay, u"张三"_s, amount, borrowed, payment);

    QCOMPARE(loans(folder), after);
    QCOMPARE(w.host.shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(folder.lockByte(), 0);
    // 还款 stays ticked after the save. The repayment box is emptied only on success, or when the
    // payment was empty to begin with.
    QVERIFY(repaymentBox(w)->isChecked());
    QCOMPARE(w.text(9)->text().isEmpty(), message.isEmpty() || payment.isEmpty());
    if (message == u"请输入正确的金额！"_s || message == u"金额超出范围"_s)
        QVERIFY(w.text(9)->hasFocus());
}

// The workflow: lend, pick the loan in the grid, tick 还款 and repay twice.
void LoansTest::twoRepaymentsFromTheGrid()
{
    ProgramFolder folder;
    // Stored with an earlier date than the new loan, so the grid (ordered by date) lists 李四 first
    // and the new loan at row 1.
    storeLoans(folder, {u"2026-02-01|李四|80|0|80|借入|"_s});
    Window w(folder);
    save(w, kLoanDay, u"张三"_s, u"500"_s, false);
    QCOMPARE(gridColumn(w, 1), (QStringList{u"李四"_s, u"张三"_s}));
    repaymentBox(w)->click();
    for (const auto &[day, payment] : {std::pair{15, u"300"_s}, std::pair{16, u"200"_s}}) {
        // Making a row current copies its loan into the entry frame, as the check of text 4 shows,
        // so the save that follows repays that loan. Two payments of 300 and 200 make it fully
        // repaid.
        w.grid(2)->view()->setCurrentIndex(w.grid(2)->model()->index(1, 3));
        QCOMPARE(w.text(4)->text(), u"张三"_s);
        w.picker(5)->setValue(QDate(2026, 3, day));
        w.text(9)->setText(payment);
        w.button(3)->click();
    }
    QVERIFY(w.host.shown().isEmpty());
    QCOMPARE(
        loans(folder),
        (QStringList{u"2026-02-01|李四|80|0|80|借入|"_s,
                     u"2026-03-01|张三|500|500|0|借出|2026/3/15 还款300；2026/3/16 还款200；"_s}));
    // The grid is listed again after each save, so its last row already shows both log entries.
    QCOMPARE(gridColumn(w, 6).last(), u"2026/3/15 还款300；2026/3/16 还款200；"_s);
}

void LoansTest::tenThousandRepayments()
{
    ProgramFolder folder;
    QString log;
    // 9999 entries with a repaid sum of 9999 and 10001 open. One more repayment of 1 must give
    // 10000 and 10000, keeping all 10000 log entries and appending today's date at the end.
    for (int i = 0; i < 9999; ++i)
        log += u"2025/1/1 还款1；"_s;
    storeLoans(folder, {u"2025-01-01|张三|20000|9999|10001|借出|"_s + log});
    Window w(folder);
    repaymentBox(w)->click();
    save(w, QDate(2025, 1, 1), u"张三"_s, u"20000"_s, false, u"1"_s);
    QVERIFY(w.host.shown().isEmpty());
    const QString stored = loans(folder).first();
    QCOMPARE(stored.count(u"还款"_s), 10000);
    QVERIFY(stored.startsWith(u"2025-01-01|张三|20000|10000|10000|借出|2025/1/1 还款1；"_s));
    QVERIFY(stored.endsWith(u"2025/1/1 还款1；2026/3/15 还款1；"_s));
}

void LoansTest::rowSelection_data()
{
    QTest::addColumn<QString>("loan");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    // 借出 selects Option1 and 借入 selects Option2. For any other type the option is left as it was.
    QTest::addColumn<int>("selected"); // the option selected afterwards (0: unchanged)
    QTest::newRow("借出") << u"2026-01-02|O'Brien|12.5|0|12.5|借出|"_s << QDate(2026, 1, 2)
                          << u"O'Brien"_s << u"12.5"_s << 1;
    QTest::newRow("借入") << u"2026-01-02|李四|300|0|300|借入|"_s << QDate(2026, 1, 2) << u"李四"_s
                          << u"300"_s << 2;
    QTest::newRow("other type") << u"2026-01-02|王五|7|0|7|其他|"_s << QDate(2026, 1, 2)
                                << u"王五"_s << u"7"_s << 0;
    // A row without a date copies nothing: the date stays today, and the name and amount stay
    // empty.
    QTest::newRow("no date") << u"|赵六|7|0|7|借出|"_s << kToday << QString() << QString() << 0;
}

void LoansTest::rowSelection()
{
    QFETCH(QString, loan);
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(int, selected);
    ProgramFolder folder;
    storeLoans(folder, {loan});
    Window w(folder);
    // Before: the other option than the one expected, 还款 ticked with an amount.
    const int before = selected == 1 ? 2 : 1;
    option(w, before)->setChecked(true);
    repaymentBox(w)->click();
    w.text(9)->setText(u"5"_s);
    w.grid(2)->view()->setCurrentIndex(w.grid(2)->model()->index(0, 4));
    QCOMPARE(w.picker(2)->value(), date);
    QCOMPARE(w.text(4)->text(), name);
    QCOMPARE(w.text(3)->text(), amount);
    QVERIFY(option(w, selected ? selected : before)->isChecked());
    QVERIFY(repaymentBox(w)->isChecked());
    QCOMPARE(w.text(9)->text(), u"5"_s);
    QVERIFY(w.host.shown().isEmpty());
}

// The loans table goes away under the open grid (a restore, another program): picking a row
// whose loan was not read yet says why and copies nothing.
void LoansTest::rowSelectionWhenTheLoansCannotBeRead()
{
    ProgramFolder folder;
    QStringList many;
    // 300 loans are enough that the last row has not been read when the table is dropped.
    for (int i = 0; i < 300; ++i)
        many << u"2026-01-02|张三|%1|0|%1|借出|"_s.arg(i + 1);
    storeLoans(folder, many);
    Window w(folder);
    folder.execMain(u"DROP TABLE 借贷表"_s);
    // Picking row 299 must read the dropped table. The failure is shown once, mentions 借贷表, copies
    // nothing, and does not end the program.
    w.grid(2)->view()->setCurrentIndex(w.grid(2)->model()->index(299, 0));
    QCOMPARE(w.host.shown().size(), 1);
    QVERIFY(w.host.shown().first().text.contains(u"借贷表"_s));
    QVERIFY(w.text(4)->text().isEmpty());
    QVERIFY(!w.host.programEnded());
}

void LoansTest::columnValues()
{
    ProgramFolder folder;
    Window empty(folder);
    // With no stored loans, picking a column leaves the value list as it was.
    empty.combo(2)->addItem(u"旧值"_s);
    pickColumn(empty, u"借贷姓名"_s);
    QCOMPARE(empty.items(2), QStringList{u"旧值"_s}); // nothing stored: the list stays

    // The fourth loan has an empty name, which storeLoans stores as Null, and 500 appears twice.
    // The lists are therefore distinct and without Null: two names and three amounts.
    storeLoans(folder,
               {u"2026-03-01|张三|10.5|0|10.5|借出|"_s, u"2026-03-02|李四|500|0|500|借入|"_s,
                u"2026-03-03|张三|500|||借出|"_s, u"2026-03-04||0.1|0|0.1|借出|"_s});
    Window w(folder);
    pickColumn(w, u"借贷姓名"_s);
    QStringList names = w.items(2);
    names.sort();
    QCOMPARE(names, (QStringList{u"张三"_s, u"李四"_s}));
    QVERIFY(w.combo(2)->currentText().isEmpty());
    w.combo(2)->setEditText(u"张三"_s);
    pickColumn(w, u"借贷金额"_s);
    QStringList amounts = w.items(2);
    amounts.sort();
    QCOMPARE(amounts, (QStringList{u"0.1"_s, u"10.5"_s, u"500"_s}));
    QVERIFY(w.combo(2)->currentText().isEmpty());
    // Repaid values are 0, 0, Null and 0, which leaves the single value "0".
    pickColumn(w, u"已还金额"_s);
    QCOMPARE(w.items(2), QStringList{u"0"_s});
    QCOMPARE(gridColumn(w, 1).size(), 4); // the grid still lists the loans
    QVERIFY(w.host.shown().isEmpty());
    QCOMPARE(folder.lockByte(), 0);
}

void LoansTest::query_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: listed
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("totals"); // 借出, 借入, 借出还款, 借入还款

    const QDate monthStart(2026, 3, 1);
    const QStringList all{u"张三"_s, u"O'Brien"_s, u"李四"_s, u"钱七"_s, u"赵六"_s, u"王五"_s};
    // Over 2026/3/1 to 3/15: 借出 10.5 + 10.5 + 500 = 521, and 借入 500, where 赵六's Null amount adds
    // nothing. 借出还款 is 0.4 + 0.4 = 0.8 and 借入还款 is 200. 钱七's 其他 is in no total. The loans of 2/28
    // and 3/16 fall outside.
    const QStringList allTotals{u"521"_s, u"500"_s, u"0.8"_s, u"200"_s};
    QTest::newRow("the range") << monthStart << QString() << QString() << QString() << all
                               << allTotals;
    QTest::newRow("a column without value is ignored")
        << monthStart << u"借贷姓名"_s << QString() << QString() << all << allTotals;
    QTest::newRow("name") << monthStart << u"借贷姓名"_s << u"张三"_s << QString()
                          << QStringList{u"张三"_s}
                          << QStringList{u"10.5"_s, u"0"_s, u"0.4"_s, u"0"_s};
    QTest::newRow("name with apostrophe")
        << monthStart << u"借贷姓名"_s << u"O'Brien"_s << QString() << QStringList{u"O'Brien"_s}
        << QStringList{u"0"_s, u"500"_s, u"0"_s, u"200"_s};
    QTest::newRow("amount") << monthStart << u"借贷金额"_s << u"500"_s << QString()
                            << QStringList{u"O'Brien"_s, u"王五"_s}
                            << QStringList{u"500"_s, u"500"_s, u"0"_s, u"200"_s};
    QTest::newRow("amount with zeros") << monthStart << u"借贷金额"_s << u"500.00"_s << QString()
                                       << QStringList{u"O'Brien"_s, u"王五"_s}
                                       << QStringList{u"500"_s, u"500"_s, u"0"_s, u"200"_s};
    // 0.4 + 0.4 must total exactly 0.8; both loans of 10.5 then make 借出 21.
    QTest::newRow("fractions summed exactly")
        << monthStart << u"已还金额"_s << u"0.40"_s << QString()
        << QStringList{u"张三"_s, u"李四"_s} << QStringList{u"21"_s, u"0"_s, u"0.8"_s, u"0"_s};
    QTest::newRow("other type counts in no total")
        << monthStart << u"借贷类别"_s << u"其他"_s << QString() << QStringList{u"钱七"_s}
        << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    QTest::newRow("no match") << monthStart << u"借贷姓名"_s << u"无此人"_s
                              << u"没有符合条件的记录！"_s << QStringList() << QStringList();
    // A start after the end (3/16 to 3/15) finds no loans and is reported like an empty match.
    QTest::newRow("start after end") << QDate(2026, 3, 16) << QString() << QString()
                                     << u"没有符合条件的记录！"_s << QStringList() << QStringList();
    // The value of a money column must parse as an amount; otherwise the query is refused and
    // focus goes to the value box.
    QTest::newRow("not an amount") << monthStart << u"借贷金额"_s << u"0 OR 1=1"_s
                                   << u"请输入正确的金额！"_s << QStringList() << QStringList();
    QTest::newRow("value without column")
        << monthStart << QString() << u"张三"_s << u"请先在“按”中选择要查询的项目！"_s
        << QStringList() << QStringList();
}

void LoansTest::query()
{
    QFETCH(QDate, from);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QStringList, names);
    QFETCH(QStringList, totals);
    ProgramFolder folder;
    storeLoans(folder, {
                           u"2026-02-28|张三|100|0|100|借出|"_s,
                           u"2026-03-01|张三|10.5|0.4|10.1|借出|"_s,
                           u"2026-03-05|O'Brien|500|200|300|借入|"_s,
                           u"2026-03-10|李四|10.5|0.4|10.1|借出|"_s,
                           u"2026-03-12|钱七|3|0|3|其他|"_s,
                           u"2026-03-14|赵六||||借入|"_s,
                           u"2026-03-15|王五|500|||借出|"_s,
                           u"2026-03-16|张三|7|0|7|借出|"_s,
                       });
    Window w(folder);
    w.activate();
    // A first query of a narrower range, whose grid and totals a refused query keeps.
    w.picker(3)->setValue(QDate(2026, 3, 10));
    w.button(4)->click();
    const QStringList earlierNames = gridColumn(w, 1);
    const QStringList earlierTotals = ::totals(w);
    QCOMPARE(earlierNames, (QStringList{u"李四"_s, u"钱七"_s, u"赵六"_s, u"王五"_s}));
    QCOMPARE(earlierTotals, (QStringList{u"510.5"_s, u"0"_s, u"0.4"_s, u"0"_s}));
    const QAbstractItemModel *earlierModel = w.grid(2)->model();

    w.picker(3)->setValue(from);
    if (!column.isEmpty())
        pickColumn(w, column);
    w.combo(2)->setEditText(value);
    w.button(4)->click();
    QCOMPARE(folder.lockByte(), 0);
    if (message.isEmpty()) {
        QVERIFY(w.host.shown().isEmpty());
        QCOMPARE(gridColumn(w, 1), names);
        QCOMPARE(::totals(w), totals);
        return;
    }
    QCOMPARE(w.host.shownTexts(), QStringList{message});
    // A refused query keeps the same model object, not merely the same rows, along with the
    // earlier totals.
    QCOMPARE(w.grid(2)->model(), earlierModel);
    QCOMPARE(gridColumn(w, 1), earlierNames);
    QCOMPARE(::totals(w), earlierTotals);
    if (message == u"请输入正确的金额！"_s)
        QVERIFY(w.combo(2)->hasFocus());
}

// Ctrl+Tab reaches the loans tab; Enter in the entry frame saves a loan, Enter in the query
// frame queries, and neither saves an entry of the entry tab.
void LoansTest::keyboard()
{
    ProgramFolder folder;
    Window w(folder);
    w.activate();
    // An entry is left half-filled in the entry tab. The final count of 收支表 proves that neither
    // Enter nor the close saved it.
    w.combo(3)->setEditText(u"餐饮"_s);
    key(Qt::Key_Tab);
    w.text(2)->setText(u"9"_s);
    // Ctrl+Tab switches SSTab1 to its second tab and puts focus on Option1.
    key(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(w.find<QTabWidget>(u"SSTab1"_s)->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), option(w, 1));

    // Option, 还款, date, name, amount: the reading order of the entry frame.
    for (QWidget *next :
         std::initializer_list<QWidget *>{repaymentBox(w), w.picker(2), w.text(4), w.text(3)}) {
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        if (next == w.text(4))
            type(u"张三"_s);
    }
    type(u"1000.5"_s);
    key(Qt::Key_Return);
    QVERIFY(w.host.shown().isEmpty());
    QCOMPARE(loans(folder), QStringList{u"2026-03-15|张三|1000.5|0|1000.5|借出|"_s});

    // The query frame: Enter in 从 lists the month.
    w.picker(3)->setFocus();
    // Keypad Enter in 从 runs the query for this month, so 借出 shows the 1000.5 just saved.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w.text(5)->text(), u"1000.5"_s);
    QVERIFY(w.host.shown().isEmpty());
    w.close();
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 收支表"_s), u"0"_s);
}

// Two equal loans and another one; the grid lists them in this order.
const QStringList kLoansToCorrect{
    u"2026-03-01|张三|1000|200|800|借出|2026/3/5 还款200；"_s,
    u"2026-03-01|张三|1000|200|800|借出|2026/3/5 还款200；"_s,
    u"2026-03-02|李四|50|||借入|"_s,
};

void LoansTest::editCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<QString>("after");   // the edited loan afterwards

    const QString loan = kLoansToCorrect[1];
    // Replaces one field of the loan in row 1. Callers use replace() on "|800|" for the open
    // field, because no other field of that loan is 800.
    const auto with = [&](int column, const QString &value) {
        QStringList fields = loan.split(u'|');
        fields[column] = value;
        return fields.join(u'|');
    };
    // Dates typed with '/', '-' or '.' are all stored as 2024-01-05. A day that does not exist,
    // words, or a date before 1900 is refused.
    QTest::newRow("date with /") << 1 << 0 << u"2024/1/5"_s << QString()
                                 << with(0, u"2024-01-05"_s);
    QTest::newRow("date with -") << 1 << 0 << u"2024-01-05"_s << QString()
                                 << with(0, u"2024-01-05"_s);
    QTest::newRow("date with .") << 1 << 0 << u"2024.1.5"_s << QString()
                                 << with(0, u"2024-01-05"_s);
    QTest::newRow("no such day") << 1 << 0 << u"2024/2/30"_s << u"请输入正确的日期！"_s << loan;
    QTest::newRow("not a date") << 1 << 0 << u"昨天"_s << u"请输入正确的日期！"_s << loan;
    QTest::newRow("date before 1900")
        << 1 << 0 << u"1899/12/31"_s << FieldCodec::dateOutOfRangeMessage() << loan;
    QTest::newRow("name") << 1 << 1 << u"O'Brien"_s << QString() << with(1, u"O'Brien"_s);
    QTest::newRow("name emptied") << 1 << 1 << QString() << u"请输入数据！"_s << loan;
    // A new amount moves open with it, open = amount - repaid: 1500.5 - 200 = 1300.5.
    QTest::newRow("amount: the open amount follows")
        << 1 << 2 << u"1500.5"_s << QString()
        << with(2, u"1500.5"_s).replace(u"|800|"_s, u"|1300.5|"_s);
    // The key filter drops the letter and the second point, so "12a.5.0" becomes "12.50", that is
    // 12.5. Open becomes 12.5 - 200 = -187.5.
    QTest::newRow("amount through the key filter")
        << 1 << 2 << u"12a.5.0"_s << QString()
        << with(2, u"12.5"_s).replace(u"|800|"_s, u"|-187.5|"_s);
    QTest::newRow("amount a lone point") << 1 << 2 << u"."_s << u"请输入正确的金额！"_s << loan;
    QTest::newRow("amount of 1000亿") << 1 << 2 << u"100000000000"_s << u"金额超出范围"_s << loan;
    // With repaid Null, open becomes the new amount, 60, and repaid stays Null.
    QTest::newRow("amount of a loan repaid Null")
        << 2 << 2 << u"60"_s << QString() << u"2026-03-02|李四|60||60|借入|"_s;
    QTest::newRow("type picked") << 1 << 5 << u"借入"_s << QString() << with(5, u"借入"_s);
    // Typing into the repaid or log column changes nothing and shows no message.
    QTest::newRow("repaid is not typed") << 1 << 3 << u"5"_s << QString() << loan;
    QTest::newRow("log is not typed") << 1 << 6 << u"x"_s << QString() << loan;
}

// A corrected cell changes that one loan, by its rowid (its equal twin stays), and the grid
// lists the loans again with the corrected one current; a refused text changes nothing.
void LoansTest::editCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, after);
    ProgramFolder folder;
    storeLoans(folder, kLoansToCorrect);
    Window w(folder);
    w.activate();
    typeIntoCell(w, row, column, typed);

    QStringList expected = kLoansToCorrect;
    expected[row] = after;
    QCOMPARE(loans(folder), expected);
    QCOMPARE(w.host.shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(folder.lockByte(), 0);
    // The grid lists by date, so a corrected date can move the loan. The current row is found, and
    // checked by its shown date and amount against the expected loan.
    const int current = w.grid(2)->view()->currentIndex().row();
    const QString listed = gridColumn(w, 0).value(current) + gridColumn(w, 2).value(current);
    QCOMPARE(listed, FieldCodec::display(FieldCodec::normalise(after.section(u'|', 0, 0),
                                                               FieldType::Date, QString())) +
                         after.section(u'|', 2, 2));
    QCOMPARE(QApplication::focusWidget(), w.grid(2)->view());

    // Escape leaves the cell as it was.
    typeIntoCell(w, current, column, u"2020/1/1"_s, Qt::Key_Escape);
    QCOMPARE(loans(folder), expected);
}

void LoansTest::deleteLoans_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<Host::Answer>("answer");
    QTest::addColumn<QStringList>("after");
    // Deleting row 1 removes only that rowid; its equal twin in row 0 stays.
    QTest::newRow("one of two equal loans") << QList<int>{1} << Host::Answer::Yes
                                            << QStringList{kLoansToCorrect[0], kLoansToCorrect[2]};
    QTest::newRow("several") << QList<int>{0, 2} << Host::Answer::Yes
                             << QStringList{kLoansToCorrect[1]};
    QTest::newRow("answered 否") << QList<int>{0, 2} << Host::Answer::No << kLoansToCorrect;
}

void LoansTest::deleteLoans()
{
    QFETCH(QList<int>, rows);
    QFETCH(Host::Answer, answer);
    QFETCH(QStringList, after);
    ProgramFolder folder;
    storeLoans(folder, kLoansToCorrect);
    Window w(folder);
    w.activate();
    w.host.answerNext(answer);
    deleteRows(w, rows);

    // The confirmation names the count of selected rows and has 否 as its default; answering 否
    // deletes nothing.
    QCOMPARE(w.host.shownTexts(),
             QStringList{u"确定要删除选中的 %1 条借贷记录吗？"_s.arg(rows.size())});
    QCOMPARE(w.host.shown().first().buttons, Host::Buttons::YesNoDefaultNo);
    QCOMPARE(loans(folder), after);
    QCOMPARE(gridColumn(w, 1).size(), after.size());
    // The row count in jz_rowcount is kept in step with the deletions.
    QCOMPARE(folder.queryMain(u"SELECT n FROM jz_rowcount WHERE tbl='借贷表'"_s),
             QString::number(after.size()));
    QCOMPARE(folder.lockByte(), 0);
}

void LoansTest::undoRepayment_data()
{
    QTest::addColumn<QString>("loan");
    QTest::addColumn<Host::Answer>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("after");

    // Undoing the last entry, 200.5, gives repaid 300.5 - 200.5 = 100 and open 699.5 + 200.5 =
    // 900, and removes "2026/12/13 还款200.5；" from the log.
    const QString two =
        u"2026-03-01|张三|1000|300.5|699.5|借出|2026/3/5 还款100；2026/12/13 还款200.5；"_s;
    QTest::newRow("the last of two")
        << two << Host::Answer::Yes
        << QStringList{u"撤销 张三 的最后一次还款（2026/12/13 还款200.5）吗？"_s}
        << u"2026-03-01|张三|1000|100|900|借出|2026/3/5 还款100；"_s;
    // Undoing the only entry sets repaid to 0 and open back to the amount, and leaves the log
    // Null, shown empty.
    QTest::newRow("the only one: the log is Null again")
        << u"2026-03-01|张三|1000|100|900|借出|2026/3/5 还款100；"_s << Host::Answer::Yes
        << QStringList{u"撤销 张三 的最后一次还款（2026/3/5 还款100）吗？"_s}
        << u"2026-03-01|张三|1000|0|1000|借出|"_s;
    QTest::newRow("answered 否")
        << two << Host::Answer::No
        << QStringList{u"撤销 张三 的最后一次还款（2026/12/13 还款200.5）吗？"_s} << two;
    QTest::newRow("no repayment") << u"2026-03-01|张三|1000|0|1000|借出|"_s << Host::Answer::Yes
                                  << QStringList{u"该记录没有还款。"_s}
                                  << u"2026-03-01|张三|1000|0|1000|借出|"_s;
    const QString unreadable = u"该记录的还款情况（清算情况）最后一项无法识别，不能撤销。"_s;
    // In each of these logs the last item cannot be read as "date 还款amount；": text after the last
    // "；", an amount in words, a date that does not exist, or an empty item. The loan is left
    // unchanged.
    for (const QString &log : {u"2026/3/5 还款100；已结清"_s, u"2026/3/5 还款一百；"_s,
                               u"2026/2/30 还款100；"_s, u"；"_s}) {
        const QString loan = u"2026-03-01|张三|1000|100|900|借出|"_s + log;
        QTest::addRow("unreadable log %s", qPrintable(log))
            << loan << Host::Answer::Yes << QStringList{unreadable} << loan;
    }
}

// 撤销还款 on the loan selected in the grid.
void LoansTest::undoRepayment()
{
    QFETCH(QString, loan);
    QFETCH(Host::Answer, answer);
    QFETCH(QStringList, shown);
    QFETCH(QString, after);
    ProgramFolder folder;
    // The loan is dated 3/1 and 李四's 3/2, so the loan under test is grid row 0.
    storeLoans(folder, {loan, kLoansToCorrect[2]});
    Window w(folder);
    w.activate();
    goTo(w, 0, 0);
    w.host.answerNext(answer);
    w.find<QPushButton>(u"Command7"_s)->click();

    QCOMPARE(w.host.shownTexts(), shown);
    // Only the undo question uses the Yes/No buttons with 否 as default; the other texts are plain
    // messages.
    if (shown.first().startsWith(u"撤销"_s))
        QCOMPARE(w.host.shown().first().buttons, Host::Buttons::YesNoDefaultNo);
    QCOMPARE(loans(folder), (QStringList{after, kLoansToCorrect[2]}));
    QCOMPARE(folder.lockByte(), 0);
    // After the undo the grid is listed again with row 0 still current and the new log in column
    // 6.
    QCOMPARE(w.grid(2)->view()->currentIndex().row(), 0);
    QCOMPARE(gridColumn(w, 6).first(), after.section(u'|', 6));
}

// After a change the grid lists the query it listed, with its totals recomputed; a loan that
// no longer meets the query leaves the list.
void LoansTest::changesKeepTheQuery()
{
    ProgramFolder folder;
    // This month's 张三 loans are kLoansToCorrect[0] (1000, repaid 200) and the 3/3 loan of 10. 王五's
    // loan of 2/1 falls outside the range.
    storeLoans(folder, {u"2026-02-01|王五|9|0|9|借出|"_s, kLoansToCorrect[0],
                        u"2026-03-03|张三|10|0|10|借出|"_s, kLoansToCorrect[2]});
    Window w(folder);
    w.activate();
    // With no row current, Command7 asks for a selection first and changes nothing.
    w.find<QPushButton>(u"Command7"_s)->click();
    QCOMPARE(w.host.shownTexts(), QStringList{u"请先在下面的表格中选择要撤销还款的借贷记录！"_s});
    w.host.clearShown();

    pickColumn(w, u"借贷姓名"_s);
    w.combo(2)->setEditText(u"张三"_s);
    w.button(4)->click();
    // 借出 is 1000 + 10 = 1010 and 借出还款 is 200.
    QCOMPARE(::totals(w), (QStringList{u"1010"_s, u"0"_s, u"200"_s, u"0"_s}));

    // Changing the second loan's amount to 30 gives 借出 1000 + 30 = 1030, and that loan stays
    // current.
    typeIntoCell(w, 1, 2, u"30"_s);
    QCOMPARE(gridColumn(w, 2), (QStringList{u"1000"_s, u"30"_s}));
    QCOMPARE(::totals(w), (QStringList{u"1030"_s, u"0"_s, u"200"_s, u"0"_s}));
    QCOMPARE(w.grid(2)->view()->currentIndex().row(), 1);

    w.host.answerNext(Host::Answer::Yes);
    // The current loan (30, repaid 0) has no repayment, which gives the first message. Undoing row
    // 0's 200 then brings 借出还款 to 0.
    w.find<QPushButton>(u"Command7"_s)->click();
    goTo(w, 0, 0);
    w.host.answerNext(Host::Answer::Yes);
    w.find<QPushButton>(u"Command7"_s)->click();
    QCOMPARE(::totals(w), (QStringList{u"1030"_s, u"0"_s, u"0"_s, u"0"_s}));

    // Renamed to 张三丰, the loan no longer matches 借贷姓名 = 张三 and leaves the list, so only the 30
    // remains in the totals.
    typeIntoCell(w, 0, 1, u"张三丰"_s);
    QCOMPARE(gridColumn(w, 1), QStringList{u"张三"_s});
    QCOMPARE(::totals(w), (QStringList{u"30"_s, u"0"_s, u"0"_s, u"0"_s}));

    w.host.answerNext(Host::Answer::Yes);
    deleteRows(w, {0});
    QCOMPARE(gridColumn(w, 1), QStringList());
    QCOMPARE(::totals(w), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
    QCOMPARE(
        w.host.shownTexts(),
        (QStringList{u"该记录没有还款。"_s, u"撤销 张三 的最后一次还款（2026/3/5 还款200）吗？"_s,
                     u"确定要删除选中的 1 条借贷记录吗？"_s}));
    // The loan deleted was the 3/3 one of 30. 张三丰's undo left repaid 0, open 1000 and a Null log.
    QCOMPARE(loans(folder),
             (QStringList{u"2026-02-01|王五|9|0|9|借出|"_s,
                          u"2026-03-01|张三丰|1000|0|1000|借出|"_s, kLoansToCorrect[2]}));
}

// All the loans the grid lists, whatever row is selected, as typed cells.
void LoansTest::exportWritesTheListedLoans()
{
    ProgramFolder folder;
    storeLoans(folder, {u"2026-03-01|O'Brien|1000.5|200|800.5|借出|2026/3/2 还款200；"_s,
                        u"2026-03-05|李四|12.3456|||借入|"_s, u"2026-02-01|王五|5|0|5|借出|"_s});
    Window w(folder);
    // This month lists the loans of 3/1 and 3/5; 王五's of 2/1 is not listed. Row 1 is made current
    // to show that the export ignores the selection.
    w.button(4)->click(); // this month's loans
    w.grid(2)->view()->setCurrentIndex(w.grid(2)->model()->index(1, 0));
    // A column pick and a query that finds nothing leave the grid listing this month's loans.
    pickColumn(w, u"借贷姓名"_s);
    w.combo(2)->setEditText(u"无此人"_s);
    w.button(4)->click();
    QTemporaryDir target;
    const QString chosen = QDir(target.path()).filePath(u"三月借贷"_s);
    w.host.saveNameNext(chosen);
    w.button(6)->click();
    QCOMPARE(w.host.shownTexts(), QStringList{u"没有符合条件的记录！"_s});
    QCOMPARE(w.grid(2)->view()->currentIndex().row(), 1);

    // The chosen name had no extension, so the file gets ".xlsx". The sheet holds one header row
    // and the two listed loans.
    const Sheet sheet = XlsxReader::readFirstSheet(chosen + u".xlsx"_s);
    QCOMPARE(sheet.rows.size(), size_t(3));
    QStringList header;
    for (const SheetCell &cell : sheet.rows[0].cells)
        header << cell.toText();
    QCOMPARE(header, (QStringList{u"借贷日期"_s, u"借贷姓名"_s, u"借贷金额"_s, u"已还金额"_s,
                                  u"剩余金额"_s, u"借贷类别"_s, u"清算情况"_s}));
    const SheetRow &first = sheet.rows[1];
    // Dates and amounts are written as typed cells, not text; 12.3456 keeps its four decimals.
    QCOMPARE(first.cell(0).kind, SheetCell::Kind::Date);
    QCOMPARE(first.cell(0).date(), QDate(2026, 3, 1));
    QCOMPARE(first.cell(1).text, u"O'Brien"_s);
    QCOMPARE(first.cell(2).kind, SheetCell::Kind::Number);
    QCOMPARE(first.cell(2).number, 1000.5);
    QCOMPARE(first.cell(6).text, u"2026/3/2 还款200；"_s);
    const SheetRow &second = sheet.rows[2];
    QCOMPARE(second.cell(1).text, u"李四"_s);
    QCOMPARE(second.cell(2).number, 12.3456);
    QCOMPARE(second.cell(3).kind, SheetCell::Kind::Empty); // Null
}

void LoansTest::exportFile_data()
{
    QTest::addColumn<std::optional<QString>>("chosen");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("failed");
    QTest::newRow("name") << std::optional<QString>(u"借贷"_s) << QStringList{u"借贷.xlsx"_s}
                          << false;
    QTest::newRow("name with .xlsx")
        << std::optional<QString>(u"借贷.xlsx"_s) << QStringList{u"借贷.xlsx"_s} << false;
    // A cancelled save dialog writes no file and shows nothing.
    QTest::newRow("cancel") << std::optional<QString>() << QStringList() << false;
    // A folder already named 文件夹.xlsx makes the write fail. One message names its native path, and
    // the folder stays the only entry.
    QTest::newRow("a folder of that name")
        << std::optional<QString>(u"文件夹"_s) << QStringList{u"文件夹.xlsx"_s} << true;
}

void LoansTest::exportFile()
{
    QFETCH(std::optional<QString>, chosen);
    QFETCH(QStringList, files);
    QFETCH(bool, failed);
    ProgramFolder folder;
    storeLoans(folder, {u"2026-03-01|张三|1000.5|0|1000.5|借出|"_s});
    Window w(folder);
    QTemporaryDir target;
    const QDir dir(target.path());
    if (failed)
        QVERIFY(dir.mkdir(files.first()));
    // An empty optional stands for a cancelled dialog; otherwise the chosen name is placed in the
    // temporary folder.
    w.host.saveNameNext(chosen ? std::optional(dir.filePath(*chosen)) : chosen);
    w.button(6)->click();
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
    QCOMPARE(w.host.shown().size(), failed ? 1 : 0);
    if (failed)
        QVERIFY(w.host.shown().first().text.contains(
            QDir::toNativeSeparators(dir.filePath(files.first()))));
    else if (!files.isEmpty())
        QCOMPARE(XlsxReader::readFirstSheet(dir.filePath(files.first())).rows.size(), size_t(2));
}

QTEST_MAIN(LoansTest)
#include "tst_loans.moc"
