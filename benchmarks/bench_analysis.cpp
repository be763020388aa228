// The start of the program and the analysis window on a main database of 1,000,000 entries over
// ten years: from the login to the main window; the query of one year and of all ten (groups,
// sums, totals, grid and charts; and with the grid's first screen drawn, also searching by
// note), its peak memory, the monthly line chart over ten years and the daily one over a year,
// the printed report of 10,000 entries to PDF, and bringing a file of the first version up to
// date (daily sums of 1,000,000 entries). Each against raw SQLite (and, for
// the report, a bare QPainter) doing the same work in the same run. Prints
//   name: ours=… ms baseline=… ms ratio=…

#include "BenchCommon.h"
#include "BenchHost.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "SchemaVersion.h"
#include "ShownAnalysis.h"
#include "frmAnalyse.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

constexpr int kRows = 1000000;
constexpr int kReportRows = 10000;
constexpr int kRuns = 7;

// The benchmarks' Host, whose printer dialog prints to the next PDF file named, if any.
class PrintingHost : public BenchHost
{
public:
    using BenchHost::BenchHost;
    bool choosePrinter(QWidget *, QPrinter &printer) override
    {
        if (pdf.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    QString pdf;
};

// The analysis window as the user sees it, with what these figures do in it.
struct Window : ShownAnalysis<PrintingHost>
{
    using ShownAnalysis::ShownAnalysis;
    // The query as the button runs it, with the charts drawn.
    double query(const QDate &from, const QDate &to)
    {
        find<DatePicker>(u"DTPicker1"_s)->setValue(from);
        find<DatePicker>(u"DTPicker2"_s)->setValue(to);
        const double ms = timed([&] {
            analyse.CmdQuery_Click();
            QCoreApplication::sendPostedEvents();
        });
        if (find<QListWidget>(u"List1"_s)->count() == 0)
            note("the query found no groups");
        return ms;
    }
    // The same as the user sees it: with a note text, and the grid's first screen drawn.
    double queryShown(const QDate &from, const QDate &to, const QString &remark)
    {
        find<QLineEdit>(u"TextFind"_s)->setText(remark);
        find<DatePicker>(u"DTPicker1"_s)->setValue(from);
        find<DatePicker>(u"DTPicker2"_s)->setValue(to);
        QWidget *grid = find<DataGrid>(u"DataGrid1"_s)->view()->viewport();
        const double ms = timed([&] {
            analyse.CmdQuery_Click();
            QCoreApplication::sendPostedEvents();
            grid->repaint();
        });
        find<QLineEdit>(u"TextFind"_s)->clear();
        if (find<QListWidget>(u"List1"_s)->count() == 0)
            note("the query found no groups");
        return ms;
    }
    void choose(int n, const QString &text) const
    {
        auto *combo = find<QComboBox>(u"Combo%1"_s.arg(n));
        const int index = combo->findText(text);
        if (index < 0)
            note(qPrintable(u"no choice %1"_s.arg(text)));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

// Raw SQLite computing a line chart's sums of the expense types over a range, per period
// (`period`: the SQL of a date's period key); `periods` is how many the range has.
double seriesRaw(const QString &plain, const QDate &from, const QDate &to, const QString &period,
                 int periods)
{
    sqlite3 *db = openPlain(plain);
    const double ms = timed([&] {
        sqlite3_stmt *sums = rawPrepare(
            db, u"SELECT %1, SUM(收支金额) FROM 收支表 WHERE 收支日期 BETWEEN ? AND ? AND "
                u"substr(收支类别, -2) = '支出' GROUP BY 1 ORDER BY 1"_s.arg(period));
        const QByteArray a = from.toString(Qt::ISODate).toUtf8();
        const QByteArray b = to.toString(Qt::ISODate).toUtf8();
        bindText(sums, 1, a);
        bindText(sums, 2, b);
        int found = 0;
        while (sqlite3_step(sums) == SQLITE_ROW)
            ++found;
        sqlite3_finalize(sums);
        if (found != periods)
            note("the raw sums miss periods");
    });
    sqlite3_close_v2(db);
    return ms;
}

// The peak and the present resident memory of this process, in MB; resetPeak() starts a new
// peak from the present.
double statusMb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)))
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() /
                   1024.0;
    return 0;
}

void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        note("cannot reset the peak memory");
}

// The start: the login window shown, the (empty) password taken, the main window shown.
double startOurs(const QString &folder)
{
    BenchHost host(folder);
    return timed([&] {
        frmLogin login(host);
        login.show();
        QCoreApplication::processEvents();
        login.Command1_Click();
        if (!login.mainWindow())
            note("the main window did not open");
        QCoreApplication::processEvents();
    });
}

// Raw SQLite reading the password the login compares.
double startRaw(const QString &plain)
{
    return timed([&] {
        sqlite3 *db = openPlain(plain);
        sqlite3_stmt *password = rawPrepare(db, u"SELECT 密码 FROM 设置表"_s);
        sqlite3_step(password);
        sqlite3_finalize(password);
        sqlite3_close_v2(db);
    });
}

// A copy of the main database as the first version left it: no daily sums, version 0.
QString firstVersionCopy(const QString &main, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(main, to))
        throw StorageError(u"cannot copy %1"_s.arg(main));
    DbFileHeader::unlock(to);
    const auto db = Connection::openFile(to);
    db->executeScript(
        u"DROP TRIGGER jz_daysum_add; DROP TRIGGER jz_daysum_remove; "
        u"DROP TRIGGER jz_daysum_change; DROP TABLE jz_daysum; DROP TABLE 预算表; "
        u"DROP TRIGGER jz_budget_category_removed; DROP TRIGGER jz_budget_category_renamed; "
        u"DROP TABLE 定期表; DELETE FROM jz_rowcount WHERE tbl IN ('预算表', '定期表'); "
        u"PRAGMA user_version = 0"_s);
    return to;
}

// Bringing it up to date as the login does.
double migrateOurs(const QString &file)
{
    const auto db = Connection::openFile(file);
    return timed([&] { SchemaVersion::upgrade(*db, [] {}); });
}

// Raw SQLite doing the same sums into a table of a plain copy, in one transaction.
double migrateRaw(const QString &plain)
{
    sqlite3 *db = rawOpen(plain, nullptr);
    rawExec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-8192");
    const double ms = timed([&] {
        rawExec(db, "BEGIN");
        rawExec(db, "CREATE TABLE sums (日期 DATE, 收支类别 TEXT, 内容分类 TEXT, 笔数 INTEGER, "
                    "金额 INTEGER, 首行 INTEGER)");
        rawExec(db, "INSERT INTO sums SELECT 收支日期, 收支类别, 内容分类, count(*), "
                    "sum(CAST(round(coalesce(收支金额, 0) * 10000) AS INTEGER)), min(rowid) "
                    "FROM 收支表 GROUP BY 收支日期, 收支类别, 内容分类");
        rawExec(db, "CREATE INDEX sums_key ON sums (日期, 收支类别, 内容分类)");
        rawExec(db, "COMMIT");
    });
    rawExec(db, "DROP TABLE sums");
    sqlite3_close_v2(db);
    return ms;
}

// A bare QPainter printing the same pages from raw SQLite rows: title, page line, date line,
// header and rules, and the five columns of each row in the report font.
double reportRaw(const QString &plain, const QString &pdf)
{
    sqlite3 *db = openPlain(plain);
    const double ms = timed([&] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter painter(&printer);
        const double scale = printer.resolution() / 1440.0;
        QFont font(u"WenQuanYi Micro Hei"_s);
        font.setPointSize(8);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &printer);
        auto text = [&](double x, double y, const QString &s) {
            painter.drawText(QPointF(x * scale, y * scale + metrics.ascent()), s);
        };
        auto rule = [&](double y) {
            painter.drawLine(QPointF(1800 * scale, y * scale), QPointF(10100 * scale, y * scale));
        };
        sqlite3_stmt *rows = rawPrepare(db, u"SELECT * FROM 收支表 ORDER BY 收支日期"_s);
        int r = 80, page = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            if (r == 80) {
                if (page++)
                    printer.newPage();
                r = 0;
                text(5000, 700, u"收支报表"_s);
                text(8700, 1000, u"第%1页 共%2页"_s.arg(page).arg(kReportRows / 80));
                text(8700, 1200, u"12-12-2026日打印"_s);
                for (int y = 1395; y < 16000; y += 1800)
                    rule(y);
                for (int x : {1990, 3490, 4990, 6490, 7990})
                    text(x, 1400, u"表头"_s);
            }
            const double y = 1600 + 180 * r++;
            auto column = [&](int c) {
                return QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(rows, c)));
            };
            text(1920, y, QDate::fromString(column(0), Qt::ISODate).toString(u"yyyy/M/d"_s));
            text(3490, y, column(1));
            const QString amount =
                u"￥"_s + Money::fromDouble(sqlite3_column_double(rows, 2))->toString();
            text(5630 - metrics.horizontalAdvance(amount) / scale, y, amount);
            text(6490, y, column(4));
            if (sqlite3_column_type(rows, 3) != SQLITE_NULL)
                text(7990, y, column(3));
        }
        sqlite3_finalize(rows);
        painter.end();
    });
    sqlite3_close_v2(db);
    return ms;
}

void printFigure(const char *name, const std::vector<double> &ours,
                 const std::vector<double> &baseline)
{
    print(name, median(ours), median(baseline));
}

} // namespace

int main(int argc, char **argv)
{
    return runWithWindows(argc, argv, [](const QDir &folder) {
        QTemporaryDir small;
        if (!small.isValid())
            return 1;
        const QString main = folder.filePath(u"QMDB.MDB"_s);
        buildMainDatabase(main, kRows);
        const QString plain = plainCopy(main, folder.filePath(u"plain.db"_s));
        // start_1m: from the login window to the main window.
        std::vector<double> oursStart, rawStart;
        for (int run = 0; run < kRuns; ++run) {
            rawStart.push_back(startRaw(plain));
            oursStart.push_back(startOurs(folder.path()));
        }
        printFigure("start_1m", oursStart, rawStart);

        Window window(folder.path());

        // analysis_query_1y, analysis_query_10y
        const QDate year(2019, 1, 1), first(2015, 1, 1), last(2024, 12, 31);
        std::vector<double> ours1, raw1, ours10, raw10;
        for (int run = 0; run < kRuns; ++run) {
            raw1.push_back(queryRaw(plain, year, year.addYears(1).addDays(-1)));
            ours1.push_back(window.query(year, year.addYears(1).addDays(-1)));
            raw10.push_back(queryRaw(plain, first, last));
            ours10.push_back(window.query(first, last));
        }
        printFigure("analysis_query_1y", ours1, raw1);
        printFigure("analysis_query_10y", ours10, raw10);

        // analysis_query_10y_1m, note_search_10y_1m: as the user sees them, grid drawn.
        std::vector<double> oursShown, rawShown, oursNote, rawNote;
        const QString coffee = u"咖啡"_s;
        for (int run = 0; run < kRuns; ++run) {
            rawShown.push_back(queryRaw(plain, first, last));
            oursShown.push_back(window.queryShown(first, last, QString()));
            rawNote.push_back(queryRaw(plain, first, last, coffee));
            oursNote.push_back(window.queryShown(first, last, coffee));
        }
        printFigure("analysis_query_10y_1m", oursShown, rawShown);
        printFigure("note_search_10y_1m", oursNote, rawNote);

        // analysis_rss_1m: the peak resident memory of the ten-year query (MB), against the
        // memory before it.
        const double before = statusMb("VmRSS:");
        resetPeak();
        window.queryShown(first, last, QString());
        std::printf("analysis_rss_1m: ours=%.1f ms baseline=%.1f ms ratio=%.2f\n",
                    statusMb("VmHWM:"), before, before > 0 ? statusMb("VmHWM:") / before : 0);

        // line_chart_monthly_10y: the drawing that choosing the end month starts.
        std::vector<double> oursLine, rawLine, fill;
        for (int run = 0; run < kRuns; ++run) {
            rawLine.push_back(seriesRaw(plain, first, last, u"substr(收支日期, 1, 7)"_s, 120));
            window.choose(4, u"总支出"_s);
            fill.push_back(timed([&] { window.choose(5, u"月份"_s); }));
            window.choose(6, u"2015-01"_s);
            oursLine.push_back(timed([&] {
                window.choose(7, u"2024-12"_s);
                QCoreApplication::sendPostedEvents();
            }));
        }
        printFigure("line_chart_monthly_10y", oursLine, rawLine);
        std::fprintf(stderr, "bench_analysis: filling the month lists took %.1f ms (median)\n",
                     median(fill));

        // line_chart_daily_1y: the days of 2019.
        std::vector<double> oursDaily, rawDaily;
        const QDate end2019(2019, 12, 31);
        for (int run = 0; run < kRuns; ++run) {
            rawDaily.push_back(seriesRaw(plain, year, end2019, u"收支日期"_s, 365));
            window.choose(4, u"总支出"_s);
            window.choose(5, u"日期"_s);
            window.choose(6, u"2019/1/1"_s);
            oursDaily.push_back(timed([&] {
                window.choose(7, u"2019/12/31"_s);
                QCoreApplication::sendPostedEvents();
            }));
        }
        printFigure("line_chart_daily_1y", oursDaily, rawDaily);

        // daysum_migrate_1m: a file of the first version brought up to date.
        std::vector<double> oursMigrate, rawMigrate;
        const QString old = folder.filePath(u"old.MDB"_s);
        const QString oldPlain = folder.filePath(u"oldplain.db"_s);
        for (int run = 0; run < 3; ++run) {
            firstVersionCopy(main, old);
            plainCopy(old, oldPlain);
            rawMigrate.push_back(migrateRaw(oldPlain));
            oursMigrate.push_back(migrateOurs(old));
        }
        QFile::remove(old);
        QFile::remove(oldPlain);
        printFigure("daysum_migrate_1m", oursMigrate, rawMigrate);

        // print_pdf_10k: ten years of 10,000 entries, queried and printed.
        const QString smallMain = QDir(small.path()).filePath(u"QMDB.MDB"_s);
        buildMainDatabase(smallMain, kReportRows);
        const QString smallPlain = plainCopy(smallMain, QDir(small.path()).filePath(u"plain.db"_s));
        Window report(small.path());
        report.query(first, last);
        std::vector<double> oursPrint, rawPrint;
        for (int run = 0; run < 3; ++run) {
            rawPrint.push_back(reportRaw(smallPlain, QDir(small.path()).filePath(u"raw.pdf"_s)));
            report.host.pdf = QDir(small.path()).filePath(u"报表.pdf"_s);
            oursPrint.push_back(timed([&] { report.analyse.CmdPrnt_Click(); }));
            if (!QFile::exists(report.host.pdf))
                note("the report was not printed");
        }
        printFigure("print_pdf_10k", oursPrint, rawPrint);
        return 0;
    });
}
