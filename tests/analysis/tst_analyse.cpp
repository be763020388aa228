// The analysis window: the query with its groups, totals and charts, narrowing, correcting and
// deleting the listed entries, the line chart by month, year or day, and the printed report
// (recorded, and printed to a real PDF).
#include "Chart.h"
#include "ChildNamed.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "DaySumCheck.h"
#include "GridKeys.h"
#include "PrintTarget.h"
#include "PrintedReport.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "ScriptedHost.h"
#include "XlsxReader.h"
#include "frmAnalyse.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One row of 收支表; a Null value is an invalid QVariant.
struct Entry
{
    // Text in yyyy-MM-dd form. The grid shows it as yyyy/M/d, which is why query() parses the
    // grid's dates with that pattern. An invalid QVariant stores a Null date, and no query range
    // ever lists that entry.
    QVariant date; // yyyy-MM-dd
    QVariant category;
    QVariant amount;
    QVariant type;
    // Left as an invalid QVariant by the four-value initialisers, such as those from entries(), so
    // those entries store a Null note.
    QVariant remark = QVariant();
};

// Inserts every entry through one prepared statement inside one transaction, with a single commit
// at the end. The bulk loads of reportPages and printFailures therefore go in together. Entries
// keep their vector order, so they get rising rowids, and storedEntries() returns them in that
// order.
void store(const ProgramFolder &folder, const std::vector<Entry> &entries)
{
    auto db = folder.openMain();
    Connection::Transaction transaction(*db);
    // The insert has no column list, so it depends on 收支表 having exactly five columns in the order
    // date, category, amount, note, type, the order storedEntries() reads back.
    Statement insert = db->prepare(u"INSERT INTO 收支表 VALUES (?, ?, ?, ?, ?)"_s);
    for (const Entry &e : entries) {
        // Parameters follow the table's column order, not Entry's field order: the remark goes to
        // parameter 4 and the type to parameter 5. Swapping them would store the type as the note.
        insert.bind(1, e.date).bind(2, e.category).bind(3, e.amount);
        insert.bind(4, e.remark).bind(5, e.type);
        insert.run();
        // Resetting after each run lets the same statement run again for the next entry, whose
        // values are bound over these.
        insert.reset();
    }
    transaction.commit();
}

// "2016-01-02|午餐|12.5|支出" rows, for tables of cases.
std::vector<Entry> entries(const QStringList &rows)
{
    // Each row needs at least four |-separated fields, and any fields beyond the fourth are
    // ignored. "2016-01-02|午餐|12.5|支出" becomes date "2016-01-02", category 午餐, amount 12.5 (a
    // double, so "0.0001" keeps its fraction), type 支出 and a Null note.
    std::vector<Entry> out;
    for (const QString &row : rows) {
        const QStringList f = row.split(u'|');
        out.push_back({f[0], f[1], f[2].toDouble(), f[3]});
    }
    return out;
}

// A scripted Host whose printer dialog, when answered, prints to a PDF file.
class PdfHost : public ScriptedHost
{
public:
    using ScriptedHost::ScriptedHost;
    // Queues one output file. Each answered printer dialog takes the oldest name in the queue.
    void pdfNext(const QString &file) { pdfs_ << file; }
    // Counts every call. With nothing queued it returns false, which the window treats as a
    // cancelled dialog: printToPdf expects no file and no message then. Otherwise it points the
    // printer at the next queued PDF file.
    bool choosePrinter(QWidget *, QPrinter &printer) override
    {
        ++printerDialogs;
        if (pdfs_.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfs_.takeFirst());
        return true;
    }
    // Counts answered and cancelled dialogs alike, so printToPdf can check that a cancelled print
    // still asked once.
    int printerDialogs = 0;

private:
    QStringList pdfs_;
};

// Holds one analysis window over a test folder, plus helpers that reach its child widgets by
// object name. The lists pair up: List1 (types) with List3 (their sums), and List2 (categories)
// with List4 (their sums). The charts are MSChart1 (line), MSChart2 (bar) and MSChart3 (pie).
struct Window
{
    // Runs Form_Load before show(), as delete_child does without showing. Members are built in
    // declaration order, so host exists before analyse takes it. Reordering the two fields would
    // pass frmAnalyse a host that is not yet constructed.
    explicit Window(const ProgramFolder &folder) : host(folder.path()), analyse(host)
    {
        analyse.Form_Load();
        analyse.show();
    }
    // Gives the window the keyboard.
    void activate()
    {
        // The keyboard tests and typeIntoCell need the window active. A failed QVERIFY here
        // returns only from activate(); the test is marked failed, but the caller carries on.
        analyse.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&analyse));
    }
    DataGrid *grid() const { return find<DataGrid>(u"DataGrid1"_s); }
    template <typename T> T *find(const QString &name) const
    {
        return childNamed<T>(&analyse, name);
    }
    // n is 1 to 4, as in the pairing described above.
    QListWidget *list(int n) const { return find<QListWidget>(u"List%1"_s.arg(n)); }
    QStringList items(int n) const
    {
        QStringList texts;
        for (int i = 0; i < list(n)->count(); ++i)
            texts << list(n)->item(i)->text();
        return texts;
    }
    QString label(int n) const { return find<QLabel>(u"Label%1"_s.arg(n))->text(); }
    // Joins the three total labels with spaces, for example "收入：5000 支出：1540 收支差额：3460". This is
    // the form of the totals column in the data tables.
    QString totals() const { return label(30) + u' ' + label(33) + u' ' + label(5); }
    Chart *chart(int n) const { return find<Chart>(u"MSChart%1"_s.arg(n)); }
    QPushButton *button(const QString &name) const { return find<QPushButton>(name); }
    // Combo4 is the series, Combo5 the granularity, Combo6 the start period and Combo7 the end
    // period.
    QComboBox *combo(int n) const { return find<QComboBox>(u"Combo%1"_s.arg(n)); }
    QStringList comboItems(int n) const
    {
        QStringList texts;
        for (int i = 0; i < combo(n)->count(); ++i)
            texts << combo(n)->itemText(i);
        return texts;
    }
    // Column `column` of every row the grid shows.
    QStringList gridColumn(int column) const
    {
        // Before any query the grid may have no model. The model check in the loop then returns an
        // empty list instead of dereferencing null.
        QAbstractItemModel *model = find<DataGrid>(u"DataGrid1"_s)->view()->model();
        QStringList cells;
        for (int r = 0; model && r < model->rowCount(); ++r)
            cells << model->index(r, column).data().toString();
        return cells;
    }
    // The pickers' values at the moment of the click define the listed range. A picker changed
    // later without a click does not change the listing, as changesKeepTheListing checks.
    void query(const QDate &from, const QDate &to) const
    {
        find<DatePicker>(u"DTPicker1"_s)->setValue(from);
        find<DatePicker>(u"DTPicker2"_s)->setValue(to);
        button(u"CmdQuery"_s)->click();
    }
    // A choice from a combo box's list, as the user makes it.
    void choose(int n, const QString &text) const
    {
        // findText needs an exact match. A missing text fails with that text as the message and
        // returns from this helper only.
        const int index = combo(n)->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo(n)->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, because that signal comes only from user
        // choices. It is emitted here by hand so the window's handlers on activated run as they
        // would for a mouse choice.
        emit combo(n)->activated(index);
    }
    // The chart's rows as "label=value".
    QStringList chartRows(int n) const
    {
        QStringList rows;
        // Chart rows and columns are counted from 1. Each row is read in column 1, giving entries
        // like "2016-01=70".
        for (int r = 1; r <= chart(n)->rowCount(); ++r)
            rows << u"%1=%2"_s.arg(chart(n)->rowLabel(r)).arg(chart(n)->data(r, 1));
        return rows;
    }
    QStringList chartColumns(int n) const
    {
        QStringList columns;
        // Each column is read in row 1. The bar chart's first column in query gives "收入\r
        // 100=100": label, then value.
        for (int c = 1; c <= chart(n)->columnCount(); ++c)
            columns << u"%1=%2"_s.arg(chart(n)->columnLabel(c)).arg(chart(n)->data(1, c));
        return columns;
    }

    PdfHost host;
    frmAnalyse analyse;
};

// Most tests store entries of 2016 and list them with this whole-year range. Entries of 2015 or
// 2017 are there to be left out.
const QDate kFrom(2016, 1, 1);
const QDate kTo(2016, 12, 31);

// The entries of 收支表 in the order stored: date|category|amount|note|type.
QStringList storedEntries(const ProgramFolder &folder)
{
    // Amounts are read as Currency, so 20.0 comes back as "20" and 12.5 as "12.5". A Null note
    // reads as empty text, so a row without a note shows as "2016-01-05|工资|5000||收入".
    return folder.rowsMain(
        u"SELECT * FROM 收支表 ORDER BY rowid"_s,
        {FieldType::Text, FieldType::Text, FieldType::Currency, FieldType::Text, FieldType::Text});
}

// Two equal entries and two others of 2016; the grid lists them in this order.
const std::vector<Entry> kToCorrect{
    {u"2016-01-02"_s, u"餐饮"_s, 20.0, u"支出"_s, u"咖啡"_s},
    {u"2016-01-02"_s, u"餐饮"_s, 20.0, u"支出"_s, u"咖啡"_s},
    {u"2016-01-05"_s, u"工资"_s, 5000.0, u"收入"_s},
    {u"2016-02-01"_s, u"住房"_s, 1500.0, u"支出"_s},
};
// kToCorrect as storedEntries() renders it, in the same order. Index 1 is the second twin, which
// editCell and deleteEntries change by grid row 1 and which should carry rowid 2.
const QStringList kCorrectable{u"2016-01-02|餐饮|20|咖啡|支出"_s, u"2016-01-02|餐饮|20|咖啡|支出"_s,
                               u"2016-01-05|工资|5000||收入"_s, u"2016-02-01|住房|1500||支出"_s};

// What a change leaves true whatever it was: the daily sums and the row counter agree with the
// entries, and the file is locked.
void checkStoredState(const ProgramFolder &folder)
{
    // Every daily sum must agree with the entries of its day: daySumMismatch lists no
    // disagreement.
    QCOMPARE(daySumMismatch(*folder.openMain()), QStringList());
    // The row counter kept for 收支表 must equal the real count, whether rows were added, changed or
    // deleted.
    QCOMPARE(folder.queryMain(u"SELECT n FROM jz_rowcount WHERE tbl='收支表'"_s),
             folder.queryMain(u"SELECT count(*) FROM 收支表"_s));
    // The lock byte must be back to 0 after the change, whichever way it ended.
    QCOMPARE(folder.lockByte(), 0);
}

// The text of a PDF, through pdftotext (poppler-utils).
QString pdfText(const QString &pdf, const QStringList &options = {})
{
    // A missing tool stops the whole test run with qFatal rather than skipping only the print
    // test.
    const QString tool = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (tool.isEmpty())
        qFatal("pdftotext not found: install poppler-utils");
    QProcess run;
    // The options come before the file name. The "-" output sends the text to standard output,
    // which is read back below.
    run.start(tool, options + QStringList{pdf, u"-"_s});
    // Waits up to 30 seconds. If the tool is still running then, whatever it has written so far is
    // returned.
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

} // namespace

// Each private slot is one test. A slot ending in _data fills the table of rows that QFETCH reads
// in the slot of the same name without the suffix.
class AnalyseTest : public QObject
{
    Q_OBJECT

private slots:
    void load();
    void loadWithoutTypeTable();
    void query_data();
    void query();
    void emptyResultKeepsTotalsAndCharts();
    void pieShares_data();
    void pieShares();
    void groupsOfOneDayFollowTheGrid();
    void narrowing();
    void noteSearch_data();
    void noteSearch();
    void pairedListsAndApostrophes();
    void editCell_data();
    void editCell();
    void categoryByAPartOfItsName();
    void deleteEntries_data();
    void deleteEntries();
    void changesKeepTheListing();
    void nullValues();
    void periodLists();
    void lineChart_data();
    void lineChart();
    void lineChartRefusals();
    void keyboard();
    void reportPages_data();
    void reportPages();
    void reportLayout();
    void exportShownRows();
    void printToPdf();
    void printFailures();
};

// 奖金收入 is added to 收支类别 before the window opens, so Combo4 lists it after the four fixed series.
void AnalyseTest::load()
{
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 收支类别 VALUES ('奖金收入')"_s);
    Window w(folder);
    QCOMPARE(w.analyse.windowTitle(), u"数据分析"_s);
    auto *tabs = w.find<QTabWidget>(u"SSTab1"_s);
    QCOMPARE(tabs->tabText(0), u"收支查询"_s);
    QCOMPARE(tabs->tabText(1), u"收支分析"_s);
    // These start values make up the range that keyboard() relies on for its entries of 2026-12-03
    // and 2026-12-04.
    QCOMPARE(w.find<DatePicker>(u"DTPicker1"_s)->value(), QDate(2026, 12, 1));
    QCOMPARE(w.find<DatePicker>(u"DTPicker2"_s)->value(), QDate(2026, 12, 12));
    QVERIFY(!w.button(u"CmdSave"_s)->isEnabled());
    QVERIFY(!w.button(u"CmdPrnt"_s)->isEnabled());
    QCOMPARE(w.button(u"CmdQuery"_s)->text(), u"查  询"_s);
    QCOMPARE(w.comboItems(4),
             (QStringList{u"总收入"_s, u"总支出"_s, u"收入"_s, u"支出"_s, u"奖金收入"_s}));
    QCOMPARE(w.comboItems(5), (QStringList{u"月份"_s, u"年份"_s, u"日期"_s}));
    // Before a granularity is chosen, Combo5 has no current item and the start-period list is
    // empty.
    QCOMPARE(w.combo(5)->currentIndex(), -1);
    QCOMPARE(w.combo(6)->count(), 0);
    QCOMPARE(w.label(30) + w.label(33) + w.label(5), QString());
    QCOMPARE(w.chart(1)->chartType(), Chart::Type::Line);
    QCOMPARE(w.chart(1)->columnCount(), 1);
    QVERIFY(w.host.shown().isEmpty());
}

// Dropping 收支类别 makes reading the types fail at load.
void AnalyseTest::loadWithoutTypeTable()
{
    // The types cannot be read: told once, the two fixed series stay, the query still works.
    ProgramFolder folder;
    folder.execMain(u"DROP TABLE 收支类别"_s);
    store(folder, entries({u"2026-12-03|工资|10|收入"_s}));
    Window w(folder);
    QCOMPARE(w.host.shown().size(), 1);
    QCOMPARE(w.comboItems(4), (QStringList{u"总收入"_s, u"总支出"_s}));
    w.button(u"CmdQuery"_s)->click();
    QCOMPARE(w.items(1), QStringList{u"收入"_s});
    // Still one message: running the query does not report the missing table a second time.
    QCOMPARE(w.host.shown().size(), 1);
}

// Each row gives the stored rows, the expected List1 types and List3 sums in list order, the three
// totals joined with spaces, and the number of pie columns.
void AnalyseTest::query_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("sums");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<int>("pieColumns");

    // 其他 is listed but counts in neither total. Expense is 200 + 50.5 = 250.5, and the difference
    // is 100 − 250.5 = −150.5.
    QTest::newRow("income, expense and a user type")
        << QStringList{u"2016-01-03|工资|100|收入"_s, u"2016-01-04|房租|200|支出"_s,
                       u"2016-01-05|杂项|30|其他"_s, u"2016-01-06|午餐|50.5|支出"_s}
        << QStringList{u"收入"_s, u"支出"_s, u"其他"_s}
        << QStringList{u"100"_s, u"250.5"_s, u"30"_s} << u"收入：100 支出：250.5 收支差额：-150.5"_s
        << 1;
    // 奖金收入 ends in 收入 and counts as income. 支出A does not end in 支出, so only 0.0001 counts as
    // expense, and the difference is 1000 − 0.0001 = 999.9999.
    QTest::newRow("types by their last two characters")
        << QStringList{u"2016-02-01|年终奖|1000|奖金收入"_s, u"2016-02-02|杂项|7|支出A"_s,
                       u"2016-02-03|买菜|0.0001|支出"_s}
        << QStringList{u"奖金收入"_s, u"支出A"_s, u"支出"_s}
        << QStringList{u"1000"_s, u"7"_s, u"0.0001"_s}
        << u"收入：1000 支出：0.0001 收支差额：999.9999"_s << 1;
    // 收入 comes first because its entry is on 03-01 and 支出's is on 03-02, though 收入 was stored
    // later. The 2015 and 2017 rows fall outside kFrom to kTo.
    QTest::newRow("first appearance, not the alphabet; rows outside the range left out")
        << QStringList{u"2015-12-31|工资|9|收入"_s, u"2016-03-02|买菜|10|支出"_s,
                       u"2016-03-01|红包|5|收入"_s, u"2017-01-01|工资|9|收入"_s}
        << QStringList{u"收入"_s, u"支出"_s} << QStringList{u"5"_s, u"10"_s}
        << u"收入：5 支出：10 收支差额：-5"_s << 1;
    // With no expense type the pie chart has no columns at all.
    QTest::newRow("no expense type: the pie is cleared")
        << QStringList{u"2016-05-05|工资|8000|收入"_s} << QStringList{u"收入"_s}
        << QStringList{u"8000"_s} << u"收入：8000 支出：0 收支差额：8000"_s << 0;
}

void AnalyseTest::query()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, types);
    QFETCH(QStringList, sums);
    QFETCH(QString, totals);
    QFETCH(int, pieColumns);
    ProgramFolder folder;
    store(folder, entries(rows));
    Window w(folder);
    w.query(kFrom, kTo);
    QVERIFY(w.host.shown().isEmpty());
    QCOMPARE(w.items(1), types);
    QCOMPARE(w.items(3), sums);
    QVERIFY(w.items(2).isEmpty() && w.items(4).isEmpty());
    QCOMPARE(w.label(30) + u' ' + w.label(33) + u' ' + w.label(5), totals);
    QVERIFY(w.button(u"CmdSave"_s)->isEnabled());
    QVERIFY(w.button(u"CmdPrnt"_s)->isEnabled());
    // The grid shows the rows of the range in date order.
    const QStringList dates = w.gridColumn(0);
    QVERIFY(!dates.isEmpty());
    QVERIFY(std::is_sorted(dates.begin(), dates.end(), [](const QString &a, const QString &b) {
        return QDate::fromString(a, u"yyyy/M/d"_s) < QDate::fromString(b, u"yyyy/M/d"_s);
    }));
    QCOMPARE(w.chart(3)->chartType(), Chart::Type::Pie);
    QCOMPARE(w.chart(3)->columnCount(), pieColumns);
    QVERIFY(w.chart(3)->showLegend());
    // One bar per type, labelled type, carriage return, blank and sum.
    QCOMPARE(w.chart(2)->chartType(), Chart::Type::Bar);
    QCOMPARE(w.chart(2)->rowCount(), 1);
    QStringList bars;
    for (int i = 0; i < types.size(); ++i)
        bars << u"%1\r %2=%2"_s.arg(types[i], sums[i]);
    QCOMPARE(w.chartColumns(2), bars);
}

// A query that finds nothing says so, empties the four lists and the grid, and disables printing.
// It keeps the totals, the bar and pie charts, and the enabled save button from the previous
// query.
void AnalyseTest::emptyResultKeepsTotalsAndCharts()
{
    ProgramFolder folder;
    store(folder, entries({u"2016-01-03|工资|100|收入"_s, u"2016-01-04|房租|-20|支出"_s}));
    Window w(folder);
    w.query(kFrom, kTo);
    const QStringList bars = w.chartColumns(2);
    QCOMPARE(bars, (QStringList{u"收入\r 100=100"_s, u"支出\r-20=-20"_s}));
    const QStringList pie = w.chartColumns(3);
    const QString totals = w.label(30) + w.label(33) + w.label(5);

    // A range without entries, and a start after the end.
    for (const auto &[from, to] :
         {std::pair{QDate(2017, 1, 1), QDate(2017, 12, 31)}, std::pair{kTo, kFrom}}) {
        // Clears earlier messages, so each range is checked against its own message alone.
        w.host.clearShown();
        w.query(from, to);
        QCOMPARE(w.host.shownTexts(), QStringList{u"没有符合条件的记录！"_s});
        QCOMPARE(w.host.shown().first().title, u"青木记账"_s);
        QCOMPARE(w.host.shown().first().buttons, Host::Buttons::Ok);
        for (int n = 1; n <= 4; ++n)
            QVERIFY(w.items(n).isEmpty());
        QCOMPARE(w.label(30) + w.label(33) + w.label(5), totals);
        QCOMPARE(w.chartColumns(2), bars);
        QCOMPARE(w.chartColumns(3), pie);
        QVERIFY(!w.button(u"CmdPrnt"_s)->isEnabled());
        QVERIFY(w.button(u"CmdSave"_s)->isEnabled());
        QCOMPARE(w.gridColumn(0), QStringList());
    }
}

// The pie shows expense types only, each labelled with its share to two decimals.
void AnalyseTest::pieShares_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("columns");
    // Types are listed 支出, 收入, 医疗支出, and the pie takes the expense types in reverse. Shares are 10
    // / 40 = 25.00% and 30 / 40 = 75.00%. 工资 is income and stays out.
    QTest::newRow("30 and 10: the first in the list fills the last column")
        << QStringList{u"2016-01-01|房租|30|支出"_s, u"2016-01-02|工资|99|收入"_s,
                       u"2016-01-03|药|10|医疗支出"_s}
        << QStringList{u"医疗支出 25.00%=10"_s, u"支出 75.00%=30"_s};
    // 0.01 / 8 = 0.125% rounds up to 0.13, and 7.99 / 8 = 99.875% rounds up to 99.88.
    QTest::newRow("shares round half away from zero")
        << QStringList{u"2016-01-01|a|0.01|支出"_s, u"2016-01-02|b|7.99|日常支出"_s}
        << QStringList{u"日常支出 99.88%=7.99"_s, u"支出 0.13%=0.01"_s};
    QTest::newRow("thirds") << QStringList{u"2016-01-01|a|1|支出"_s, u"2016-01-02|b|2|日常支出"_s}
                            << QStringList{u"日常支出 66.67%=2"_s, u"支出 33.33%=1"_s};
    // The expense sum is −10 + 10 = 0. Every share then shows 0.00% instead of a division by zero.
    QTest::newRow("an expense total of 0")
        << QStringList{u"2016-01-01|退款|-10|支出"_s, u"2016-01-02|b|10|日常支出"_s}
        << QStringList{u"日常支出 0.00%=10"_s, u"支出 0.00%=-10"_s};
}

void AnalyseTest::pieShares()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, columns);
    ProgramFolder folder;
    store(folder, entries(rows));
    Window w(folder);
    w.query(kFrom, kTo);
    QCOMPARE(w.chartColumns(3), columns);
    // The pie has one row, and that row has no label.
    QCOMPARE(w.chart(3)->rowCount(), 1);
    QCOMPARE(w.chart(3)->rowLabel(1), QString());
}

// Four types first appear on 2016-01-02, after 支出 on 2016-01-01. Their List1 order must match the
// order in which the grid shows that day's rows, not the alphabet.
void AnalyseTest::groupsOfOneDayFollowTheGrid()
{
    // Several types first appear on the same day: the list takes the grid's order of that day.
    ProgramFolder folder;
    store(folder, entries({u"2016-01-01|早餐|3|支出"_s, u"2016-01-02|z杂项|1|其他"_s,
                           u"2016-01-02|a工资|1|收入"_s, u"2016-01-02|m礼金|1|礼金"_s,
                           u"2016-01-02|b奖金|2|奖金收入"_s}));
    Window w(folder);
    w.query(kFrom, kTo);
    QStringList firstSeen;
    for (const QString &type : w.gridColumn(4))
        if (!firstSeen.contains(type))
            firstSeen << type;
    QCOMPARE(firstSeen.size(), 5);
    QCOMPARE(w.items(1), firstSeen);
    QCOMPARE(w.items(1).first(), u"支出"_s);
}

void AnalyseTest::narrowing()
{
    ProgramFolder folder;
    store(folder, entries({u"2016-01-01|工资|5000|收入"_s, u"2016-01-02|午餐|20|支出"_s,
                           u"2016-01-03|房租|1500|支出"_s, u"2016-01-04|午餐|30|支出"_s,
                           u"2016-01-05|午餐|99|收入"_s, u"2017-01-05|午餐|77|支出"_s}));
    Window w(folder);
    w.query(kFrom, kTo);
    const QString totals = w.label(30) + w.label(33) + w.label(5);
    const QStringList bars = w.chartColumns(2);

    // By type, with a mouse click: the sums row follows, the categories of the type are listed.
    QListWidget *types = w.list(1);
    // A real click on List1's second row, 支出, rather than setCurrentRow, so the path a mouse takes
    // is the one tested.
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
                      types->visualItemRect(types->item(1)).center());
    QCOMPARE(w.list(3)->currentRow(), 1);
    // Only 支出 entries in range are grouped: 午餐 is 20 + 30 = 50 and 房租 is 1500. 午餐 99 is income,
    // and 午餐 77 falls in 2017.
    QCOMPARE(w.items(2), (QStringList{u"午餐"_s, u"房租"_s}));
    QCOMPARE(w.items(4), (QStringList{u"50"_s, u"1500"_s}));
    QCOMPARE(w.gridColumn(2), (QStringList{u"20"_s, u"1500"_s, u"30"_s}));
    // Narrowing changes the grid and the category lists, never the totals or the bar chart.
    QCOMPARE(w.label(30) + w.label(33) + w.label(5), totals);
    QCOMPARE(w.chartColumns(2), bars);

    // By category: every entry of that category in the range, whatever its type.
    w.list(2)->setCurrentRow(0);
    QCOMPARE(w.list(4)->currentRow(), 0);
    // Narrowing by category ignores the type but keeps the date range: 午餐 20, 30 and the income 99
    // appear, while 77 of 2017 does not.
    QCOMPARE(w.gridColumn(2), (QStringList{u"20"_s, u"30"_s, u"99"_s}));
    QCOMPARE(w.gridColumn(4), (QStringList{u"支出"_s, u"支出"_s, u"收入"_s}));
    QCOMPARE(w.items(1), (QStringList{u"收入"_s, u"支出"_s}));
    QVERIFY(w.host.shown().isEmpty());
}

// The note search matches any part of the note, ignores the case of letters, and treats % and _ as
// plain characters. Only entries of 2016 take part, so the 2017 咖啡 entry never shows.
void AnalyseTest::noteSearch_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("type"); // the type then chosen in the list, if any
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("gridNotes");
    // 咖啡 and 买咖啡豆 match, giving 10 + 8 = 18.
    QTest::newRow("plain") << u"咖啡"_s << QString() << QStringList{u"支出=18"_s}
                           << QStringList{u"咖啡"_s, u"买咖啡豆"_s};
    QTest::newRow("letters in either case")
        << u"coffee"_s << QString() << QStringList{u"支出=30"_s, u"收入=1"_s}
        << QStringList{u"Coffee"_s, u"COFFEE退款"_s};
    QTest::newRow("% stands for itself")
        << u"100%"_s << QString() << QStringList{u"支出=50"_s} << QStringList{u"满100%减"_s};
    // aXb does not match, although a _ wildcard would let it.
    QTest::newRow("_ stands for itself")
        << u"a_b"_s << QString() << QStringList{u"其他=2"_s} << QStringList{u"a_b"_s};
    QTest::newRow("an apostrophe")
        << u"it's"_s << QString() << QStringList{u"其他=3"_s} << QStringList{u"it's 张三的"_s};
    QTest::newRow("narrowed to a type: its categories, with the note")
        << u"咖啡"_s << u"支出"_s << QStringList{u"饮料=10"_s, u"买菜=8"_s}
        << QStringList{u"咖啡"_s, u"买咖啡豆"_s};
    // With no search text even the Null note is listed. The sums are 支出 10 + 30 + 50 + 8 = 98, 收入
    // 1 and 其他 2 + 0 + 3 + 4 = 9.
    QTest::newRow("empty: every entry")
        << QString() << QString() << QStringList{u"支出=98"_s, u"收入=1"_s, u"其他=9"_s}
        << QStringList{u"咖啡"_s,     u"Coffee"_s, u"满100%减"_s, u"COFFEE退款"_s,
                       u"买咖啡豆"_s, u"a_b"_s,    u"aXb"_s,      u"it's 张三的"_s};
}

void AnalyseTest::noteSearch()
{
    QFETCH(QString, note);
    QFETCH(QString, type);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, gridNotes);
    ProgramFolder folder;
    store(folder, {{u"2016-01-01"_s, u"饮料"_s, 10.0, u"支出"_s, u"咖啡"_s},
                   {u"2016-01-02"_s, u"饮料"_s, 30.0, u"支出"_s, u"Coffee"_s},
                   {u"2016-01-02"_s, u"超市"_s, 50.0, u"支出"_s, u"满100%减"_s},
                   {u"2016-01-03"_s, u"退款"_s, 1.0, u"收入"_s, u"COFFEE退款"_s},
                   {u"2016-01-04"_s, u"买菜"_s, 8.0, u"支出"_s, u"买咖啡豆"_s},
                   {u"2016-01-05"_s, u"杂项"_s, 2.0, u"其他"_s, u"a_b"_s},
                   {u"2016-01-05"_s, u"杂项"_s, 0.0, u"其他"_s, u"aXb"_s},
                   {u"2016-01-06"_s, u"杂项"_s, 3.0, u"其他"_s, u"it's 张三的"_s},
                   {u"2016-01-07"_s, u"杂项"_s, 4.0, u"其他"_s, QVariant()},
                   {u"2017-01-01"_s, u"饮料"_s, 9.0, u"支出"_s, u"咖啡"_s}});
    Window w(folder);
    w.find<QLineEdit>(u"TextFind"_s)->setText(note);
    w.query(kFrom, kTo);
    // Without a type the groups are read from List1 and List3. After choosing a type they are read
    // from List2 and List4, its categories and their sums; names + 2 gives the paired sums list.
    const int names = type.isEmpty() ? 1 : 2;
    if (!type.isEmpty())
        w.list(1)->setCurrentRow(int(w.items(1).indexOf(type)));
    QStringList shown;
    for (int i = 0; i < w.items(names).size(); ++i)
        shown << w.items(names)[i] + u'=' + w.items(names + 2)[i];
    QCOMPARE(shown, groups);
    QStringList notes = w.gridColumn(3);
    // The Null note shows as empty text, and removeAll drops it before the comparison.
    notes.removeAll(QString()); // the entry without a note
    QCOMPARE(notes, gridNotes);
    QVERIFY(w.host.shown().isEmpty());
}

// Apostrophes in types and categories are stored and matched as ordinary characters. The lists
// stay paired, so choosing a row in either list of a pair selects the same row in the other.
void AnalyseTest::pairedListsAndApostrophes()
{
    ProgramFolder folder;
    store(folder,
          entries({u"2016-01-01|工资|1|收入"_s, u"2016-01-02|a|2|支出"_s,
                   u"2016-01-03|Tom's 书|3|it's支出"_s, u"2016-01-04|x' OR ''='|4|it's支出"_s,
                   u"2016-01-05|Tom's 书|5|支出"_s}));
    Window w(folder);
    w.query(kFrom, kTo);
    // it's支出 ends in 支出 and is listed third, after 收入 and 支出.
    QCOMPARE(w.items(1), (QStringList{u"收入"_s, u"支出"_s, u"it's支出"_s}));

    // The third row of the sums list selects the third type and lists its categories.
    w.list(3)->setCurrentRow(2);
    QCOMPARE(w.list(1)->currentRow(), 2);
    QCOMPARE(w.items(2), (QStringList{u"Tom's 书"_s, u"x' OR ''='"_s}));
    QCOMPARE(w.items(4), (QStringList{u"3"_s, u"4"_s}));
    QCOMPARE(w.gridColumn(2), (QStringList{u"3"_s, u"4"_s}));

    // A quote cannot change the statement: the category is matched as written.
    w.list(4)->setCurrentRow(1);
    QCOMPARE(w.list(2)->currentRow(), 1);
    QCOMPARE(w.gridColumn(1), QStringList{u"x' OR ''='"_s});
    w.list(2)->setCurrentRow(0);
    // Tom's 书 under both 支出 and it's支出 is listed (3 and 5), because category narrowing ignores the
    // type.
    QCOMPARE(w.gridColumn(2), (QStringList{u"3"_s, u"5"_s}));
    QVERIFY(w.host.shown().isEmpty());
}

// Columns are 0 date, 1 category, 2 amount, 3 note, 4 type. Each row types one text into
// kCorrectable[1]'s cell and gives the expected message, the entry afterwards and the totals. The
// untouched totals are expense 20 + 20 + 1500 = 1540 and a difference of 5000 − 1540 = 3460.
void AnalyseTest::editCell_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<QString>("after");   // the edited entry afterwards
    QTest::addColumn<QString>("totals");

    const QString entry = kCorrectable[1];
    const QString totals = u"收入：5000 支出：1540 收支差额：3460"_s;
    // Builds the expected entry by replacing one field of the edited entry.
    const auto with = [&](int column, const QString &value) {
        QStringList fields = entry.split(u'|');
        fields[column] = value;
        return fields.join(u'|');
    };
    QTest::newRow("date: the entry moves to its day")
        << 0 << u"2016.3.5"_s << QString() << with(0, u"2016-03-05"_s) << totals;
    QTest::newRow("no such day") << 0 << u"2016/2/30"_s << u"请输入正确的日期！"_s << entry
                                 << totals;
    // 工资 brings type 收入, so 20 moves from expense to income: 5020, 1520 and a difference of 3500.
    // replace() swaps the type, the only 支出 in the text.
    QTest::newRow("category: the type follows")
        << 1 << u"工资"_s << QString() << with(1, u"工资"_s).replace(u"支出"_s, u"收入"_s)
        << u"收入：5020 支出：1520 收支差额：3500"_s;
    QTest::newRow("unknown category")
        << 1 << u"咖啡店"_s << u"没有该收支分类！"_s << entry << totals;
    // The key filter keeps the letter and the extra point out, so 12.5 is stored. Expense becomes
    // 20 + 12.5 + 1500 = 1532.5, and the difference 3467.5.
    QTest::newRow("amount through the key filter")
        << 2 << u"12a.5.0"_s << QString() << with(2, u"12.5"_s)
        << u"收入：5000 支出：1532.5 收支差额：3467.5"_s;
    QTest::newRow("amount a lone point")
        << 2 << u"."_s << u"请输入正确的金额！"_s << entry << totals;
    QTest::newRow("amount of 1000亿")
        << 2 << u"100000000000"_s << u"金额超出范围"_s << entry << totals;
    QTest::newRow("note with an apostrophe")
        << 3 << u"it's 退款"_s << QString() << with(3, u"it's 退款"_s) << totals;
    QTest::newRow("note cut at 255 characters")
        << 3 << QString(300, u'记') << QString() << with(3, QString(255, u'记')) << totals;
    QTest::newRow("type is not typed") << 4 << u"收入"_s << QString() << entry << totals;
}

// A corrected cell changes that one entry, by its rowid (its equal twin stays); the lists,
// totals and charts follow and the entry stays the grid's current row. A refused text changes
// nothing.
void AnalyseTest::editCell()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, after);
    QFETCH(QString, totals);
    ProgramFolder folder;
    store(folder, kToCorrect);
    Window w(folder);
    w.activate();
    w.query(kFrom, kTo);
    // Counts the window's change signal. A cell that stores nothing must not send it.
    QSignalSpy changed(&w.analyse, &ChildWindow::storedDataChanged); // the overview follows
    typeIntoCell(w.grid(), 1, column, typed);

    QStringList expected = kCorrectable;
    expected[1] = after;
    QCOMPARE(storedEntries(folder), expected);
    // Refused texts and the type column leave the entry unchanged, so no signal is expected for
    // them.
    QCOMPARE(changed.size(), after == kCorrectable[1] ? 0 : 1);
    QCOMPARE(w.host.shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(w.totals(), totals);
    const int current = w.grid()->view()->currentIndex().row();
    // For the other columns, the current row must still hold rowid 2, the edited twin, even when a
    // new date moves it to the end of the grid.
    if (column != 4) // typed into a cell that is not edited, letters search the column instead
        QCOMPARE(w.grid()->model()->recordset().rowidAt(current), std::optional<qint64>(2));
    // After the edit, or after the refusal message, the keyboard is back on the grid.
    QCOMPARE(QApplication::focusWidget(), w.grid()->view());
    checkStoredState(folder);

    // Escape leaves the cell as it was.
    typeIntoCell(w.grid(), current, column, u"2020/1/1"_s, Qt::Key_Escape);
    QCOMPARE(storedEntries(folder), expected);
}

void AnalyseTest::categoryByAPartOfItsName()
{
    ProgramFolder folder;
    store(folder, kToCorrect);
    Window w(folder);
    w.activate();
    w.query(kFrom, kTo);
    // Row 3 is the 住房 entry of 2016-02-01, and column 1 is its category.
    goToCell(w.grid(), 3, 1);
    key(Qt::Key_F2);
    type(u"燃气"_s);
    key(Qt::Key_Down); // the first category that holds it, in the completer's list
    key(Qt::Key_Return);
    settle();
    // The category list in ProgramFolder's database must hold a category containing 燃气 for the
    // completer to offer it.
    QCOMPARE(storedEntries(folder).last(), u"2016-02-01|水电燃气|1500||支出"_s);
    QCOMPARE(w.items(1), (QStringList{u"支出"_s, u"收入"_s}));
    QVERIFY(w.host.shown().isEmpty());
}

// Rows are grid rows in kToCorrect order. byButton chooses the button over the Delete key, answer
// is the reply to the confirmation, and after is storedEntries() afterwards.
void AnalyseTest::deleteEntries_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<Host::Answer>("answer");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("totals");

    // Deleting grid row 1 removes only the second twin: expense 1520 and a difference of 5000 −
    // 1520 = 3480.
    QTest::newRow("one of two equal entries, by the Delete key")
        << QList<int>{1} << false << Host::Answer::Yes
        << QStringList{kCorrectable[0], kCorrectable[2], kCorrectable[3]}
        << u"收入：5000 支出：1520 收支差额：3480"_s;
    // Rows 0 and 2 are the first twin and the wage, so income drops to 0 and the difference to
    // −1520.
    QTest::newRow("several, by the button")
        << QList<int>{0, 2} << true << Host::Answer::Yes
        << QStringList{kCorrectable[1], kCorrectable[3]} << u"收入：0 支出：1520 收支差额：-1520"_s;
    QTest::newRow("answered 否") << QList<int>{0, 2} << false << Host::Answer::No << kCorrectable
                                 << u"收入：5000 支出：1540 收支差额：3460"_s;
    QTest::newRow("every entry") << QList<int>{0, 1, 2, 3} << true << Host::Answer::Yes
                                 << QStringList() << u"收入：0 支出：0 收支差额：0"_s;
}

void AnalyseTest::deleteEntries()
{
    QFETCH(QList<int>, rows);
    QFETCH(bool, byButton);
    QFETCH(Host::Answer, answer);
    QFETCH(QStringList, after);
    QFETCH(QString, totals);
    ProgramFolder folder;
    store(folder, kToCorrect);
    Window w(folder);
    w.activate();
    w.query(kFrom, kTo);
    QPushButton *remove = w.button(u"CmdDelete"_s);
    QCOMPARE(remove->text(), u"删  除"_s);
    QVERIFY(!remove->isEnabled()); // nothing selected
    selectRows(w.grid(), rows);
    QVERIFY(remove->isEnabled());
    QSignalSpy changed(&w.analyse, &ChildWindow::storedDataChanged); // the overview follows
    w.host.answerNext(answer);
    if (byButton) { // back over the four lists to the button, and Space
        // From the grid, five Backtabs pass back over the four lists to CmdDelete, as the QCOMPARE
        // confirms.
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), remove);
        key(Qt::Key_Space);
    } else {
        key(Qt::Key_Delete);
    }

    // The count in the question is the number of selected rows.
    QCOMPARE(w.host.shownTexts(),
             QStringList{u"确定要删除选中的 %1 条收支记录吗？"_s.arg(rows.size())});
    // The question defaults to 否, so a stray Enter deletes nothing.
    QCOMPARE(w.host.shown().first().buttons, Host::Buttons::YesNoDefaultNo);
    QCOMPARE(storedEntries(folder), after);
    QCOMPARE(changed.size(), answer == Host::Answer::Yes ? 1 : 0);
    QCOMPARE(w.gridColumn(2).size(), after.size());
    QCOMPARE(w.totals(), totals);
    // Once the grid is empty there is nothing left to print or delete.
    QCOMPARE(w.button(u"CmdPrnt"_s)->isEnabled(), !after.isEmpty());
    QCOMPARE(remove->isEnabled(), !after.isEmpty());
    checkStoredState(folder);
}

// After a change the grid lists what it listed (the same dates, narrowing and note), and the
// lists, totals and charts are those of the stored entries now; print and export take the
// rows listed anew.
void AnalyseTest::changesKeepTheListing()
{
    ProgramFolder folder;
    store(folder, {{u"2016-01-01"_s, u"工资"_s, 5000.0, u"收入"_s},
                   {u"2016-01-02"_s, u"餐饮"_s, 20.0, u"支出"_s, u"咖啡"_s},
                   {u"2016-01-03"_s, u"住房"_s, 1500.0, u"支出"_s},
                   {u"2016-01-04"_s, u"餐饮"_s, 30.0, u"支出"_s, u"咖啡豆"_s},
                   {u"2016-01-05"_s, u"餐饮"_s, 99.0, u"收入"_s},
                   {u"2017-01-01"_s, u"餐饮"_s, 7.0, u"支出"_s, u"咖啡"_s}});
    Window w(folder);
    w.activate();
    w.query(kFrom, kTo);

    // Narrowed to a type: an amount corrected. A date picked since is not the listing's.
    w.list(1)->setCurrentRow(1);
    // Moving the end date without querying must not let the 2017 entry of 7 into the relisting.
    w.find<DatePicker>(u"DTPicker2"_s)->setValue(QDate(2017, 12, 31));
    // 20 becomes 25. 收入 sums to 5000 + 99 = 5099, 支出 to 25 + 1500 + 30 = 1555, and its categories
    // to 餐饮 55 and 住房 1500.
    typeIntoCell(w.grid(), 0, 2, u"25"_s);
    QCOMPARE(w.items(1), (QStringList{u"收入"_s, u"支出"_s}));
    QCOMPARE(w.items(3), (QStringList{u"5099"_s, u"1555"_s}));
    QCOMPARE(w.list(1)->currentRow(), 1);
    QCOMPARE(w.list(3)->currentRow(), 1);
    QCOMPARE(w.items(2), (QStringList{u"餐饮"_s, u"住房"_s}));
    QCOMPARE(w.items(4), (QStringList{u"55"_s, u"1500"_s}));
    QCOMPARE(w.gridColumn(2), (QStringList{u"25"_s, u"1500"_s, u"30"_s}));
    QCOMPARE(w.totals(), u"收入：5099 支出：1555 收支差额：3544"_s);
    QCOMPARE(w.chartColumns(2), (QStringList{u"收入\r 5099=5099"_s, u"支出\r 1555=1555"_s}));
    // The pie holds 支出 only, since it is the sole expense type.
    QCOMPARE(w.chartColumns(3), QStringList{u"支出 100.00%=1555"_s});
    QCOMPARE(w.grid()->view()->currentIndex().row(), 0);

    // Narrowed to a category: an entry moved to another category leaves the grid.
    w.find<DatePicker>(u"DTPicker2"_s)->setValue(kTo);
    // Category 餐饮 across both types lists 25, 30 and the income 99.
    w.list(2)->setCurrentRow(0);
    QCOMPARE(w.gridColumn(2), (QStringList{u"25"_s, u"30"_s, u"99"_s}));
    // The 30 entry moves to 住房 and leaves the grid. Under 支出, 住房 now sums to 1500 + 30 = 1530 and
    // 餐饮 to 25.
    typeIntoCell(w.grid(), 1, 1, u"住房"_s);
    QCOMPARE(w.gridColumn(2), (QStringList{u"25"_s, u"99"_s}));
    QCOMPARE(w.items(2), (QStringList{u"餐饮"_s, u"住房"_s}));
    QCOMPARE(w.items(4), (QStringList{u"25"_s, u"1530"_s}));
    QCOMPARE(w.list(2)->currentRow(), 0);
    QCOMPARE(w.list(1)->currentRow(), 1);
    QCOMPARE(w.grid()->view()->currentIndex().row(), 1);

    // Searching a note: a deletion keeps the search.
    w.find<QLineEdit>(u"TextFind"_s)->setText(u"咖啡"_s);
    // 咖啡 matches the notes 咖啡 (now 25) and 咖啡豆 (30).
    w.query(kFrom, kTo);
    QCOMPARE(w.gridColumn(2), (QStringList{u"25"_s, u"30"_s}));
    selectRows(w.grid(), {0});
    w.host.answerNext(Host::Answer::Yes);
    key(Qt::Key_Delete);
    QCOMPARE(w.gridColumn(2), QStringList{u"30"_s});
    QCOMPARE(w.items(1), QStringList{u"支出"_s});
    QCOMPARE(w.totals(), u"收入：0 支出：30 收支差额：-30"_s);

    QTemporaryDir out;
    // The save name has no extension, and the file is written as 咖啡.xlsx.
    w.host.saveNameNext(out.filePath(u"咖啡"_s));
    w.button(u"CmdSave"_s)->click();
    const Sheet sheet = XlsxReader::readFirstSheet(out.filePath(u"咖啡.xlsx"_s));
    // One header row and the one entry left in the listing.
    QCOMPARE(sheet.rows.size(), 2);
    QCOMPARE(sheet.rows[1].cell(3).toText(), u"咖啡豆"_s);
    // The export said nothing. The only message is the earlier delete confirmation.
    QCOMPARE(w.host.shownTexts(), QStringList{u"确定要删除选中的 1 条收支记录吗？"_s});
    checkStoredState(folder);
}

// The entry with a Null date falls in no range, so its 9 counts nowhere.
void AnalyseTest::nullValues()
{
    // A Null type or category is listed as empty text and counts in neither total; a Null
    // amount counts as 0.
    ProgramFolder folder;
    store(folder, {{u"2016-01-01"_s, u"工资"_s, 100.0, u"收入"_s},
                   {u"2016-01-02"_s, QVariant(), 7.0, QVariant()},
                   {u"2016-01-03"_s, u"杂项"_s, 3.0, u""_s},
                   {u"2016-01-04"_s, u"午餐"_s, QVariant(), u"支出"_s},
                   {u"2016-01-05"_s, QVariant(), 20.0, u"支出"_s},
                   {QVariant(), u"午餐"_s, 9.0, u"支出"_s}});
    Window w(folder);
    w.query(kFrom, kTo);
    QCOMPARE(w.items(1), (QStringList{u"收入"_s, QString(), u"支出"_s}));
    // The empty type sums 7 + 3 = 10. 支出 sums its Null amount as 0, plus 20.
    QCOMPARE(w.items(3), (QStringList{u"100"_s, u"10"_s, u"20"_s}));
    // 100 − 20 = 80: the empty type's 10 counts in neither total.
    QCOMPARE(w.label(5), u"收支差额：80"_s);

    w.list(1)->setCurrentRow(1); // the empty type: Null and empty types alike
    QCOMPARE(w.gridColumn(2), (QStringList{u"7"_s, u"3"_s}));
    QCOMPARE(w.items(2), (QStringList{QString(), u"杂项"_s}));
    w.list(1)->setCurrentRow(2);
    QCOMPARE(w.items(2), (QStringList{u"午餐"_s, QString()}));
    // The Null amount gives 午餐 a sum of 0.
    QCOMPARE(w.items(4), (QStringList{u"0"_s, u"20"_s}));
    w.list(2)->setCurrentRow(1); // the empty category
    // Both Null categories are listed, 7 with a Null type and 20 under 支出, because category
    // narrowing ignores the type.
    QCOMPARE(w.gridColumn(2), (QStringList{u"7"_s, u"20"_s}));
    QVERIFY(w.host.shown().isEmpty());
}

void AnalyseTest::periodLists()
{
    ProgramFolder folder;
    store(folder, entries({u"2016-01-20|b|20|支出"_s, u"2015-12-30|a|10|收入"_s,
                           u"2016-01-05|c|50|支出"_s, u"2016-01-05|d|1|支出"_s}));
    // A Null-date entry, which must appear in no period list.
    store(folder, {{QVariant(), u"e"_s, 1.0, u"支出"_s}});
    Window w(folder);
    // Although the series is 总支出, the period lists come from every dated entry, so the income of
    // 2015-12-30 still gives 2015.
    w.choose(4, u"总支出"_s);
    const std::pair<QString, QStringList> cases[] = {
        {u"月份"_s, {u"2015-12"_s, u"2016-01"_s}},
        {u"年份"_s, {u"2015"_s, u"2016"_s}},
        {u"日期"_s, {u"2015/12/30"_s, u"2016/1/5"_s, u"2016/1/20"_s}},
    };
    for (const auto &[granularity, keys] : cases) {
        w.choose(5, granularity);
        QCOMPARE(w.comboItems(6), keys);
        QCOMPARE(w.comboItems(7), keys);
        QCOMPARE(w.combo(6)->currentIndex(), -1);
        QCOMPARE(w.combo(7)->currentIndex(), -1);
    }
    // Choosing a series clears the granularity and both lists.
    w.choose(4, u"收入"_s);
    QCOMPARE(w.combo(5)->currentIndex(), -1);
    QCOMPARE(w.combo(6)->count() + w.combo(7)->count(), 0);
    QVERIFY(w.host.shown().isEmpty());
}

void AnalyseTest::lineChart_data()
{
    // Each row gives the series, granularity, start and end periods to choose, and the expected
    // "period=sum" rows of the line chart.
    QTest::addColumn<QString>("series");
    QTest::addColumn<QString>("granularity");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("months: a month without the series is 0")
        << u"总支出"_s << u"月份"_s << u"2015-12"_s << u"2016-01"_s
        << QStringList{u"2015-12=0"_s, u"2016-01=70"_s};
    QTest::newRow("an end in February takes the 29th")
        << u"总收入"_s << u"月份"_s << u"2016-01"_s << u"2016-02"_s
        << QStringList{u"2016-01=0"_s, u"2016-02=1000.75"_s};
    QTest::newRow("years") << u"总收入"_s << u"年份"_s << u"2015"_s << u"2016"_s
                           << QStringList{u"2015=10"_s, u"2016=1005.75"_s};
    QTest::newRow("days") << u"总支出"_s << u"日期"_s << u"2016/1/5"_s << u"2016/1/20"_s
                          << QStringList{u"2016/1/5=50"_s, u"2016/1/20=20"_s};
    QTest::newRow("one period") << u"总支出"_s << u"日期"_s << u"2016/1/20"_s << u"2016/1/20"_s
                                << QStringList{u"2016/1/20=20"_s};
    QTest::newRow("a type from the table: exactly that type")
        << u"收入"_s << u"年份"_s << u"2015"_s << u"2016"_s
        << QStringList{u"2015=10"_s, u"2016=1005"_s};
    QTest::newRow("a user type ending in 收入 counts in 总收入")
        << u"奖金收入"_s << u"年份"_s << u"2015"_s << u"2016"_s
        << QStringList{u"2015=0"_s, u"2016=0.75"_s};
}

void AnalyseTest::lineChart()
{
    QFETCH(QString, series);
    QFETCH(QString, granularity);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, rows);
    ProgramFolder folder;
    // Makes 奖金收入 a choosable series in Combo4.
    folder.execMain(u"INSERT INTO 收支类别 VALUES ('奖金收入')"_s);
    store(folder, entries({u"2015-12-30|工资|10|收入"_s, u"2016-01-05|午餐|50|支出"_s,
                           u"2016-01-20|晚餐|20|支出"_s, u"2016-02-29|工资|1000|收入"_s,
                           u"2016-02-29|奖金|0.75|奖金收入"_s, u"2016-03-01|工资|5|收入"_s}));
    Window w(folder);
    w.choose(4, series);
    w.choose(5, granularity);
    w.choose(6, start);
    QCOMPARE(w.chart(1)->rowCount(), 0); // no end chosen yet: nothing drawn
    w.choose(7, end);
    QCOMPARE(w.chartRows(1), rows);
    QCOMPARE(w.chart(1)->columnCount(), 1);
    QVERIFY(w.host.shown().isEmpty());
}

void AnalyseTest::lineChartRefusals()
{
    ProgramFolder folder;
    store(folder, entries({u"2015-12-30|工资|10|收入"_s, u"2016-01-05|午餐|50|支出"_s}));
    Window w(folder);
    w.choose(4, u"总收入"_s);
    w.choose(5, u"月份"_s);
    // A start without an end, then an end before the start: nothing is drawn.
    w.choose(6, u"2016-01"_s);
    w.choose(7, u"2015-12"_s);
    QCOMPARE(w.chart(1)->rowCount(), 0);
    w.choose(6, u"2015-12"_s);
    const QStringList drawn{u"2015-12=10"_s};
    QCOMPARE(w.chartRows(1), drawn);
    // A start after the end draws nothing new, and the previous drawing stays.
    w.choose(6, u"2016-01"_s);
    QCOMPARE(w.chartRows(1), drawn);

    // The table emptied between filling the lists and drawing: every period is 0.
    folder.execMain(u"DELETE FROM 收支表"_s);
    w.choose(7, u"2016-01"_s);
    QCOMPARE(w.chartRows(1), QStringList{u"2016-01=0"_s});

    // A series chosen anew leaves nothing to draw until a granularity is chosen.
    w.choose(4, u"总支出"_s);
    // A new series clears the period lists but leaves the last drawing.
    QCOMPARE(w.combo(6)->count(), 0);
    QCOMPARE(w.chartRows(1), QStringList{u"2016-01=0"_s});
    QVERIFY(w.host.shown().isEmpty());
}

void AnalyseTest::keyboard()
{
    ProgramFolder folder;
    // These dates fall inside the pickers' starting range of 2026-12-01 to 2026-12-12.
    store(folder, entries({u"2026-12-03|工资|10|收入"_s, u"2026-12-04|午餐|5|支出"_s}));
    Window w(folder);
    w.analyse.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.analyse));
    auto *from = w.find<DatePicker>(u"DTPicker1"_s);
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Return); // Enter runs the query
    QCOMPARE(w.items(1), (QStringList{u"收入"_s, u"支出"_s}));
    // A date typed over the start date counts for the query Enter runs; a day that does not
    // exist runs nothing.
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(from, u"2026/12/4"_s);
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(w.items(1), QStringList{u"支出"_s});
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(from, u"2026/11/31"_s);
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(w.host.shownTexts(), QStringList{u"请输入正确的日期！"_s});
    // The refused date leaves the picker on its last valid value, 2026-12-04.
    QCOMPARE(from->value(), QDate(2026, 12, 4));
    QCOMPARE(w.items(1), QStringList{u"支出"_s});
    from->setValue(QDate(2026, 12, 1));
    QTest::keyClick(from, Qt::Key_Return);
    // Enter keeps the focus on the picker.
    QVERIFY(from->hasFocus());

    // Tab goes from the pickers and the note box over the buttons to the lists.
    QStringList visited;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{u"DTPicker2"_s, u"TextFind"_s, u"CmdQuery"_s, u"CmdSave"_s,
                                   u"CmdPrnt"_s, u"List1"_s, u"List3"_s, u"List2"_s}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), w.list(1));
    // Tabbing into a list selects nothing; the first arrow key narrows to the first row, the
    // next one to the second.
    QCOMPARE(w.items(2), QStringList());
    QTest::keyClick(w.list(1), Qt::Key_Down);
    QCOMPARE(w.list(3)->currentRow(), 0);
    QCOMPARE(w.items(2), QStringList{u"工资"_s});
    QTest::keyClick(w.list(1), Qt::Key_Down);
    QCOMPARE(w.list(3)->currentRow(), 1);
    QCOMPARE(w.items(2), QStringList{u"午餐"_s});

    auto *tabs = w.find<QTabWidget>(u"SSTab1"_s);
    // Ctrl+Tab switches SSTab1 to the second tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    // Ctrl+F: the note box, from either tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"TextFind"_s);
}

void AnalyseTest::reportPages_data()
{
    // Each page holds 80 rows, so 81 rows spill onto a second page and 161 onto a third.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("80") << 80 << 1;
    QTest::newRow("81") << 81 << 2;
    QTest::newRow("160") << 160 << 2;
    QTest::newRow("161") << 161 << 3;
}

void AnalyseTest::reportPages()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    ProgramFolder folder;
    std::vector<Entry> many;
    for (int i = 0; i < rows; ++i)
        many.push_back({u"2016-01-01"_s, u"第%1条"_s.arg(i + 1), 1.0, u"支出"_s});
    store(folder, many);
    // The whole table is opened, so the report sees every stored row.
    auto result = Recordset::open(folder.openMain(), u"收支表"_s);
    RecordingTarget target;
    PrintedReport::print(target, *result, QDate(2026, 12, 12));
    QCOMPARE(target.pageCount(), pages);
    // Printing reads the recordset to its end.
    QVERIFY(result->isEof());
    QStringList pageTexts, lastRows;
    int rules = 0;
    for (const auto &item : target.items()) {
        if (item.kind == RecordingTarget::Item::Kind::Line)
            ++rules;
        else if (item.x == 8700 && item.y == 1000)
            pageTexts << item.text;
        else if (item.x == 3490 && item.y >= 1600)
            lastRows << u"%1@%2:%3"_s.arg(item.text).arg(item.page).arg(item.y);
    }
    QStringList expected;
    for (int p = 1; p <= pages; ++p)
        expected << u"第%1页 共%2页"_s.arg(p).arg(pages);
    QCOMPARE(pageTexts, expected);
    QCOMPARE(rules, pages * 10); // the header rule, eight between rows, the bottom rule
    QCOMPARE(lastRows.size(), rows);
    // Rows are 180 twips apart from 1600 on each page. With 81 rows, the last is place 0 of page 2
    // at y 1600; with 160, it is place 79 at 1600 + 79 × 180 = 15820.
    const int lastPlace = (rows - 1) % 80;
    QCOMPARE(lastRows.last(), u"第%1条@%2:%3"_s.arg(rows).arg(pages).arg(1600 + 180 * lastPlace));
}

void AnalyseTest::reportLayout()
{
    ProgramFolder folder;
    // The empty note of the second entry and the Null note and type of the third must print
    // nothing.
    store(folder, {{u"2016-01-02"_s, u"午餐"_s, 12.5, u"支出"_s, u"食堂"_s},
                   {u"2016-01-03"_s, u"工资"_s, 1000.0, u"收入"_s, u""_s},
                   {QVariant(), u"杂项"_s, 3.0, QVariant()}});
    auto result = Recordset::open(folder.openMain(), u"收支表"_s);
    RecordingTarget target;
    PrintedReport::print(target, *result, QDate(2026, 12, 12));
    QStringList texts, rules;
    for (const auto &item : target.items()) {
        if (item.kind == RecordingTarget::Item::Kind::Line)
            rules << u"%1-%2@%3"_s.arg(item.x).arg(item.x2).arg(item.y);
        else
            texts << u"%1@%2,%3/%4"_s.arg(item.text).arg(item.x).arg(item.y).arg(item.pointSize);
    }
    // The recording target's text is one em (20 twips per point) per character.
    const QStringList expectedTexts{
        u"收支报表@5232.75,700/18"_s, // centred on A4 paper: (11905.5 - 4 × 360) / 2
        u"第1页 共1页@8700,1000/8"_s, u"12-12-2026日打印@8700,1200/8"_s,
        u"收支日期@1990,1400/8"_s,    u"收支分类@3490,1400/8"_s,
        u"收支金额@4990,1400/8"_s,    u"收支类别@6490,1400/8"_s,
        u"备注@7990,1400/8"_s,        u"2016/1/2@1920,1600/8"_s,
        u"午餐@3490,1600/8"_s,
        u"￥12.5@4830,1600/8"_s, // ends at 5630
        u"支出@6490,1600/8"_s,        u"食堂@7990,1600/8"_s,
        u"2016/1/3@1920,1780/8"_s,    u"工资@3490,1780/8"_s,
        u"￥1000@4830,1780/8"_s,      u"收入@6490,1780/8"_s,
        u"杂项@3490,1960/8"_s, // Null date and type print nothing
        u"￥3@5310,1960/8"_s,
    };
    QCOMPARE(texts, expectedTexts);
    QStringList expectedRules;
    // Header rules sit at 1395 and 1595. A rule follows every ten rows (10 × 180 = 1800): 3395 up
    // to 15995 = 1595 + 80 × 180. All ten print even for three rows.
    for (int y : {1395, 1595, 3395, 5195, 6995, 8795, 10595, 12395, 14195, 15995})
        expectedRules << u"1800-10100@%1"_s.arg(y);
    QCOMPARE(rules, expectedRules);
}

void AnalyseTest::exportShownRows()
{
    ProgramFolder folder;
    store(folder, {{u"2016-01-02"_s, u"午餐"_s, 12.5, u"支出"_s, u"食堂"_s},
                   {u"2016-01-03"_s, u"工资"_s, 1000.0, u"收入"_s},
                   {u"2016-01-04"_s, u"晚餐"_s, 30.0, u"支出"_s}});
    Window w(folder);
    w.query(kFrom, kTo);
    // 支出 is the first type listed, because its entry of 01-02 comes first.
    w.list(1)->setCurrentRow(0); // the grid shows the expense rows: they are exported
    QTemporaryDir out;

    // No save name is queued, so the save dialog counts as cancelled.
    w.button(u"CmdSave"_s)->click(); // the save dialog cancelled: nothing written or said
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());

    w.host.saveNameNext(out.filePath(u"支出"_s));
    w.button(u"CmdSave"_s)->click();
    QVERIFY2(w.host.shown().isEmpty(), qPrintable(w.host.shownTexts().join(u"\n"_s)));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{u"支出.xlsx"_s});
    const Sheet sheet = XlsxReader::readFirstSheet(out.filePath(u"支出.xlsx"_s));
    QStringList rows;
    for (const SheetRow &row : sheet.rows) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << row.cell(c).toText();
        rows << cells.join(u'|');
    }
    // The header order (date, category, amount, note, type) follows the table. The Null note of
    // the 晚餐 entry gives an empty cell.
    QCOMPARE(rows, (QStringList{u"收支日期|内容分类|收支金额|备注|收支类别"_s,
                                u"2016/1/2|午餐|12.5|食堂|支出"_s, u"2016/1/4|晚餐|30||支出"_s}));

    // A save that fails is told.
    w.host.saveNameNext(u"/proc/没有这个目录/支出"_s);
    w.button(u"CmdSave"_s)->click();
    QCOMPARE(w.host.shown().size(), 1);
    QVERIFY(w.host.shown().first().text.contains(u"没有这个目录"_s));
}

void AnalyseTest::printToPdf()
{
    ProgramFolder folder;
    store(folder, {{u"2016-01-02"_s, u"午餐"_s, 12.5, u"支出"_s, u"食堂"_s},
                   {u"2016-01-03"_s, u"工资"_s, 1000.0, u"收入"_s},
                   {u"2016-01-04"_s, u"晚餐"_s, 30.0, u"支出"_s}});
    Window w(folder);
    w.query(kFrom, kTo);
    // Row 0 is 支出, so the 工资 income is left out of the print.
    w.list(1)->setCurrentRow(0); // only the expense rows are printed
    QTemporaryDir out;
    const QString pdf = out.filePath(u"收支报表.pdf"_s);

    // Cancelling the printer dialog prints nothing and says nothing.
    w.button(u"CmdPrnt"_s)->click();
    QCOMPARE(w.host.printerDialogs, 1);
    QVERIFY(!QFile::exists(pdf));

    w.host.pdfNext(pdf);
    w.button(u"CmdPrnt"_s)->click();
    QVERIFY(w.host.shown().isEmpty());
    // Hidden files are listed too, so no temporary file may remain beside the report.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"收支报表.pdf"_s});
    const QString text = pdfText(pdf, {u"-layout"_s});
    for (const QString &expected :
         {u"收支报表"_s, u"第1页 共1页"_s, u"12-12-2026日打印"_s, u"收支日期"_s, u"收支分类"_s,
          u"收支金额"_s, u"收支类别"_s, u"备注"_s, u"2016/1/2"_s, u"午餐"_s, u"￥12.5"_s, u"食堂"_s,
          u"￥30"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
    QVERIFY(!text.contains(u"工资"_s));

    // Twips reach the paper unscaled: "￥12.5" ends at x 5630 twips = 281.5 points, its top
    // is at y 1600 twips = 80 points.
    const QString boxes = pdfText(pdf, {u"-bbox"_s});
    // Captures xMin, yMin, xMax and yMax of the word ￥12.5 in the box output, given in points.
    const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">￥12.5</word>)re"_s);
    const QRegularExpressionMatch match = word.match(boxes);
    QVERIFY2(match.hasMatch(), qPrintable(boxes));
    // xMax must lie within 1 point of 281.5, and yMin within 2 points of 80.
    QVERIFY(qAbs(match.captured(3).toDouble() - 281.5) < 1);
    QVERIFY(qAbs(match.captured(2).toDouble() - 80) < 2);
}

void AnalyseTest::printFailures()
{
    ProgramFolder folder;
    std::vector<Entry> many;
    // 1300 entries, five per day from 2016-01-01 (day i / 5), so all fall within 2016.
    for (int i = 0; i < 1300; ++i)
        many.push_back(
            {QDate(2016, 1, 1).addDays(i / 5).toString(Qt::ISODate), u"午餐"_s, 1.0, u"支出"_s});
    store(folder, many);
    Window w(folder);
    w.query(kFrom, kTo);

    // A file that cannot be written.
    w.host.pdfNext(u"/proc/没有这个目录/报表.pdf"_s);
    w.button(u"CmdPrnt"_s)->click();
    QCOMPARE(w.host.shown().size(), 1);
    QVERIFY2(w.host.shown().last().text.startsWith(u"打印失败：不能写入文件"_s),
             qPrintable(w.host.shown().last().text));

    // Rows that go away while the report is printed (beyond those the grid has read): the
    // report stops, and no half-printed file is left.
    folder.execMain(u"DELETE FROM 收支表 WHERE rowid > 1200"_s);
    QTemporaryDir out;
    const QString pdf = out.filePath(u"报表.pdf"_s);
    w.host.pdfNext(pdf);
    w.button(u"CmdPrnt"_s)->click();
    // One message per failure: the earlier write failure and this one.
    QCOMPARE(w.host.shown().size(), 2);
    QVERIFY2(w.host.shown().last().text.startsWith(u"打印失败："_s),
             qPrintable(w.host.shown().last().text));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Creates the application and runs each test slot of AnalyseTest in turn.
QTEST_MAIN(AnalyseTest)
#include "tst_analyse.moc"
