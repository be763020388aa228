// The loan query of the bookkeeping window over 100,000 loans: "查  询" on a range that holds
// every loan (the listing, the four totals and the grid), against raw SQLite running the same
// select (every row and column read) and the same sums. Prints
//   loan_query_100k: ours=… ms baseline=… ms ratio=…

#include "BenchCommon.h"
#include "BenchHost.h"
#include "JzdbVfs.h"
#include "frmRecord.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>

namespace {

constexpr int kLoans = 100000;
constexpr int kRuns = 5;
const QDate kFrom(2015, 1, 1);
const QDate kTo(2024, 12, 31);

// Ours: the query button with the whole ten years picked; returns the 借出 total shown.
double queryOurs(frmRecord &record, QString &lent)
{
    const double ms = timed([&] { record.Command4_Click(); });
    lent = record.findChild<QLineEdit *>(u"Text5"_s)->text();
    return ms;
}

// Raw SQLite: the same select read row by row, and the same exact sums per type.
double queryRaw(sqlite3 *db, QString &lent)
{
    const QString range = u"借贷日期 BETWEEN '%1' AND '%2'"_s.arg(kFrom.toString(Qt::ISODate),
                                                                  kTo.toString(Qt::ISODate));
    return timed([&] {
        sqlite3_stmt *rows =
            rawPrepare(db, u"SELECT * FROM 借贷表 WHERE %1 ORDER BY 借贷日期"_s.arg(range));
        qint64 bytes = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int c = 0; c < 7; ++c) {
                if (c >= 2 && c <= 4)
                    bytes += qint64(sqlite3_column_double(rows, c));
                else
                    bytes +=
                        sqlite3_column_bytes(rows, c) + (sqlite3_column_text(rows, c) != nullptr);
            }
        }
        sqlite3_finalize(rows);
        sqlite3_stmt *sums = rawPrepare(
            db, u"SELECT 借贷类别, SUM(CAST(round(coalesce(借贷金额, 0) * 10000) AS INTEGER)), "
                u"SUM(CAST(round(coalesce(已还金额, 0) * 10000) AS INTEGER)) FROM 借贷表 WHERE %1 "
                u"AND 借贷类别 IN ('借出', '借入') GROUP BY 借贷类别"_s.arg(range));
        while (sqlite3_step(sums) == SQLITE_ROW)
            if (QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sums, 0))) ==
                u"借出"_s)
                lent = Money::fromUnits(sqlite3_column_int64(sums, 1)).toString();
        sqlite3_finalize(sums);
        if (bytes == 0)
            note("raw: no rows read");
    });
}

} // namespace

int main(int argc, char **argv)
{
    return runWithWindows(argc, argv, [](const QDir &folder) {
        const QString db = folder.filePath(u"QMDB.MDB"_s);
        buildLoanDatabase(db, kLoans);
        Schema::createStagingDatabase(folder.filePath(u"XLSDB.MDB"_s));

        BenchHost host(folder.path());
        frmRecord record(host);
        record.Form_Load();
        record.findChild<QDateEdit *>(u"DTPicker3"_s)->setDate(kFrom);
        record.findChild<QDateEdit *>(u"DTPicker4"_s)->setDate(kTo);
        DbFileHeader::unlock(db);
        sqlite3 *raw = rawOpen(db, jzdb::kVfsName);
        DbFileHeader::lock(db);

        std::vector<double> ours, baseline;
        for (int run = 0; run < kRuns; ++run) {
            QString lentOurs, lentRaw;
            ours.push_back(queryOurs(record, lentOurs));
            baseline.push_back(queryRaw(raw, lentRaw));
            if (lentOurs != lentRaw || host.messages)
                note("ours and the baseline disagree on the totals");
        }
        sqlite3_close_v2(raw);
        print("loan_query_100k", median(ours), median(baseline));
        return 0;
    });
}
