// The overview on a main database of 1,000,000 entries over ten years: opening it on a month
// (the month's totals, its expense pie, the twelve months' bars, the budgets and the recurring
// entries, drawn) and stepping to the next month. Each against raw SQLite computing the same
// sums from the entries through the date index in the same run. Prints
//   name: ours=… ms baseline=… ms ratio=…

#include "BenchCommon.h"
#include "BenchHost.h"
#include "frmOverview.h"

#include <QDir>
#include <QLabel>

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 7;
const QDate kToday(2024, 12, 15); // the last month of the data

class OverviewHost : public BenchHost
{
public:
    using BenchHost::BenchHost;
    QDateTime now() const override { return QDateTime(kToday, QTime(20, 0)); }
};

// A few budgets and recurring entries, as a household keeps them.
void addBudgetsAndRecurring(const QString &path)
{
    DbFileHeader::unlock(path);
    Connection::openFile(path)->executeScript(
        u"INSERT INTO 预算表 VALUES ('餐饮', 1500), ('交通', 400), ('娱乐', 600), ('服饰', 800), "
        u"('水电燃气', 500);\n"
        u"INSERT INTO 定期表 VALUES ('住房', 3000, '房租', 1, '2015-01-01', '2024-12-01'), "
        u"('工资', 12000, NULL, 10, '2015-01-01', '2024-12-10');"_s);
    DbFileHeader::lock(path);
}

// Raw SQLite reading the month's sums from the entries: income and expense of the twelve
// months up to it, and its expense by category (the pie and the budgets), plus the budgets.
double monthRaw(sqlite3 *db, const QDate &month)
{
    return timed([&] {
        const QDate first = month.addMonths(-11);
        const QDate after = month.addMonths(1);
        const QString units = Sql::units(u"收支金额"_s);
        sqlite3_stmt *months = rawPrepare(
            db, u"SELECT substr(收支日期, 1, 7), substr(收支类别, -2), sum(%1) FROM 收支表 "
                u"WHERE 收支日期 >= ? AND 收支日期 < ? AND substr(收支类别, -2) IN ('收入', "
                u"'支出') GROUP BY 1, 2"_s.arg(units));
        const QByteArray from = first.toString(Qt::ISODate).toUtf8();
        const QByteArray to = after.toString(Qt::ISODate).toUtf8();
        bindText(months, 1, from);
        bindText(months, 2, to);
        int groups = 0;
        while (sqlite3_step(months) == SQLITE_ROW)
            ++groups;
        sqlite3_finalize(months);
        sqlite3_stmt *categories = rawPrepare(
            db, u"SELECT 内容分类, sum(%1) FROM 收支表 WHERE 收支日期 >= ? AND 收支日期 < ? AND "
                u"substr(收支类别, -2) = '支出' GROUP BY 1"_s.arg(units));
        const QByteArray start = month.toString(Qt::ISODate).toUtf8();
        bindText(categories, 1, start);
        bindText(categories, 2, to);
        while (sqlite3_step(categories) == SQLITE_ROW)
            ++groups;
        sqlite3_finalize(categories);
        sqlite3_stmt *budgets = rawPrepare(db, u"SELECT 内容分类, 月预算 FROM 预算表"_s);
        while (sqlite3_step(budgets) == SQLITE_ROW)
            ++groups;
        sqlite3_finalize(budgets);
        if (groups < 24)
            note("the raw sums found too few groups");
    });
}

// The same sums read raw from the daily sums the overview reads (printed as a note).
double daySumsRaw(sqlite3 *db, const QDate &month)
{
    return timed([&] {
        const QByteArray from = month.addMonths(-11).toString(Qt::ISODate).toUtf8();
        const QByteArray start = month.toString(Qt::ISODate).toUtf8();
        const QByteArray to = month.addMonths(1).toString(Qt::ISODate).toUtf8();
        sqlite3_stmt *months =
            rawPrepare(db, u"SELECT substr(日期, 1, 7), substr(收支类别, -2), sum(金额) FROM "
                           u"jz_daysum WHERE 日期 >= ? AND 日期 < ? AND substr(收支类别, -2) IN "
                           u"('收入', '支出') GROUP BY 1, 2"_s);
        bindText(months, 1, from);
        bindText(months, 2, to);
        while (sqlite3_step(months) == SQLITE_ROW) {
        }
        sqlite3_finalize(months);
        sqlite3_stmt *categories =
            rawPrepare(db, u"SELECT 内容分类, sum(金额) FROM jz_daysum WHERE 日期 >= ? AND 日期 "
                           u"< ? AND substr(收支类别, -2) = '支出' GROUP BY 1"_s);
        bindText(categories, 1, start);
        bindText(categories, 2, to);
        while (sqlite3_step(categories) == SQLITE_ROW) {
        }
        sqlite3_finalize(categories);
    });
}

// The overview opened and painted as the login opens it.
double openOverview(OverviewHost &host)
{
    const double ms = timed([&] {
        frmOverview overview(host);
        overview.resize(1000, 640);
        overview.Form_Load();
        overview.show();
        QCoreApplication::sendPostedEvents();
        overview.grab(); // painted, as the user sees it
        if (overview.findChild<QLabel *>(u"Label3"_s)->text() == u"支出：0 元"_s)
            note("the overview found no expense");
    });
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    return runWithWindows(argc, argv, [](const QDir &folder) {
        const QString main = folder.filePath(u"QMDB.MDB"_s);
        buildMainDatabase(main, kRows);
        addBudgetsAndRecurring(main);
        const QString plain = plainCopy(main, folder.filePath(u"plain.db"_s));
        sqlite3 *raw = rawOpen(plain, nullptr);
        rawExec(raw, "PRAGMA cache_size=-8192");
        OverviewHost host(folder.path());
        const QDate month(kToday.year(), kToday.month(), 1);

        // overview_open_1m
        std::vector<double> oursOpen, baseOpen, daySums;
        for (int run = 0; run < kRuns; ++run) {
            baseOpen.push_back(monthRaw(raw, month));
            oursOpen.push_back(openOverview(host));
            daySums.push_back(daySumsRaw(raw, month));
        }
        print("overview_open_1m", median(oursOpen), median(baseOpen));
        std::fprintf(stderr,
                     "bench_overview: the same sums read raw from the daily sums: %.1f ms\n",
                     median(daySums));

        // overview_month_step_1m: PageUp to the month before, in turn through the year before.
        frmOverview overview(host);
        overview.resize(1000, 640);
        overview.Form_Load();
        overview.show();
        QCoreApplication::processEvents();
        std::vector<double> oursStep, baseStep;
        for (int run = 0; run < kRuns; ++run) {
            baseStep.push_back(monthRaw(raw, overview.month().addMonths(-1)));
            oursStep.push_back(timed([&] {
                overview.Command1_Click();
                QCoreApplication::sendPostedEvents();
                overview.grab();
            }));
            QCoreApplication::processEvents();
        }
        print("overview_month_step_1m", median(oursStep), median(baseStep));
        sqlite3_close_v2(raw);
        if (host.messages > 0)
            return 1;
        return 0;
    });
}
