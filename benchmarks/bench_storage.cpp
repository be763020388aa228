// Storage engine benchmarks on a realistic main database: ten years of entries, a few dozen
// categories and remarks, 1,000,000 rows in 收支表 (and a 10,000-row file for growth). Each
// figure times our code and raw SQLite doing the same work in the same run and prints
//   name: ours=… ms baseline=… ms ratio=…
// Never fails on a slow figure; exits non-zero only when the data cannot be built.

#include "BenchCommon.h"
#include "Connection.h"
#include "DataControl.h"
#include "DbFileHeader.h"
#include "JzdbVfs.h"
#include "Money.h"
#include "Recordset.h"
#include "Schema.h"
#include "Sql.h"
#include "StorageError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLargeRows = 1000000;
constexpr int kSmallRows = 10000;
constexpr int kDupQueries = 10000;
constexpr int kOpenRuns = 7;
constexpr int kDupRuns = 5;
constexpr int kVacuumRuns = 3;
constexpr int kWalkRuns = 3;

// --- recordset_open ------------------------------------------------------------------------

// What a window does to show 收支表: unlock, a data control on the table, its count, lock.
double openRecordset(const QString &path)
{
    auto control = std::make_unique<DataControl>();
    control->setConnectionString(ConnectionText::formA(path));
    control->setRecordSource(u"收支表"_s);
    int count = 0;
    const double ms = timed([&] {
        DbFileHeader::unlock(path);
        control->refresh();
        count = control->recordset().recordCount();
        DbFileHeader::lock(path);
    });
    if (count <= 0)
        note("recordset_open: empty table");
    return ms;
}

// Raw SQLite doing the same: open through the jzdb VFS and count the rows.
double openRaw(const QString &path)
{
    DbFileHeader::unlock(path);
    sqlite3 *db = nullptr;
    sqlite3_stmt *count = nullptr;
    const double ms = timed([&] {
        db = rawOpen(path, jzdb::kVfsName);
        count = rawPrepare(db, u"SELECT COUNT(*) FROM 收支表"_s);
        check(sqlite3_step(count), db, "count");
    });
    sqlite3_finalize(count);
    sqlite3_close_v2(db);
    DbFileHeader::lock(path);
    return ms;
}

// --- dupcheck ------------------------------------------------------------------------------

struct Probe
{
    QDate date;
    QString category;
    Money amount;
    QString remark; // "" stands for Null, as the import's text does
};

// Half are rows of the table, half differ from a row only in the amount (absent).
std::vector<Probe> dupProbes(const QString &path)
{
    DbFileHeader::unlock(path);
    sqlite3 *db = rawOpen(path, jzdb::kVfsName);
    DbFileHeader::lock(path);
    sqlite3_stmt *row =
        rawPrepare(db, u"SELECT 收支日期, 内容分类, 收支金额, 备注 FROM 收支表 WHERE rowid=?"_s);
    std::mt19937 random(7);
    std::vector<Probe> probes;
    while (int(probes.size()) < kDupQueries) {
        sqlite3_bind_int64(row, 1, 1 + random() % kLargeRows);
        if (sqlite3_step(row) == SQLITE_ROW) {
            Probe p;
            p.date = QDate::fromString(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 0))),
                Qt::ISODate);
            p.category =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 1)));
            p.amount = *Money::fromDouble(sqlite3_column_double(row, 2));
            if (sqlite3_column_type(row, 3) != SQLITE_NULL)
                p.remark =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 3)));
            if (probes.size() % 2)
                p.amount += Money::fromUnits(37); // no amount ends in …0037
            probes.push_back(p);
        }
        sqlite3_reset(row);
    }
    sqlite3_finalize(row);
    sqlite3_close_v2(db);
    return probes;
}

// The duplicate check's statement, built as a caller builds a text of many pieces.
QString dupSource(const Probe &p)
{
    QString sql;
    sql.reserve(160);
    sql += u"SELECT * FROM 收支表 WHERE 收支日期="_s;
    sql += Sql::date(p.date);
    sql += u" AND 内容分类="_s;
    sql += Sql::text(p.category);
    sql += u" AND 收支金额="_s;
    sql += Sql::money(p.amount);
    sql += u" AND (备注="_s;
    sql += Sql::text(p.remark);
    sql += u" OR 备注 is null)"_s;
    return sql;
}

// The import's duplicate check: one data control, its record source set to each probe's text.
// With lockEach the file is unlocked and locked around every refresh, as the close transfer
// does; without, the bracket is taken once around the whole loop (the control's connection
// stays open, so the engine's work is the same and only the two header writes per query go).
double dupcheckOurs(const QString &path, const std::vector<Probe> &probes, bool lockEach,
                    qint64 &found)
{
    DataControl control;
    control.setConnectionString(ConnectionText::formA(path));
    found = 0;
    return timed([&] {
        if (!lockEach)
            DbFileHeader::unlock(path);
        for (const Probe &p : probes) {
            control.setRecordSource(dupSource(p));
            if (lockEach)
                DbFileHeader::unlock(path);
            control.refresh();
            if (lockEach)
                DbFileHeader::lock(path);
            found += control.recordset().recordCount() > 0;
        }
        if (!lockEach)
            DbFileHeader::lock(path);
    });
}

// One prepared statement with parameters: bind, step through the matches, reset.
double dupcheckRaw(const QString &path, const std::vector<Probe> &probes, qint64 &found)
{
    DbFileHeader::unlock(path);
    sqlite3 *db = rawOpen(path, jzdb::kVfsName);
    DbFileHeader::lock(path);
    sqlite3_stmt *query =
        rawPrepare(db, u"SELECT * FROM 收支表 WHERE 收支日期=? AND 内容分类=? AND 收支金额=? "
                       u"AND (备注=? OR 备注 is null)"_s);
    found = 0;
    const double ms = timed([&] {
        for (const Probe &p : probes) {
            const QByteArray date = p.date.toString(Qt::ISODate).toUtf8();
            const QByteArray category = p.category.toUtf8();
            const QByteArray remark = p.remark.toUtf8();
            bindText(query, 1, date);
            bindText(query, 2, category);
            sqlite3_bind_double(query, 3, p.amount.toDouble());
            bindText(query, 4, remark);
            int rows = 0;
            while (sqlite3_step(query) == SQLITE_ROW)
                ++rows;
            sqlite3_reset(query);
            found += rows > 0;
        }
    });
    sqlite3_finalize(query);
    sqlite3_close_v2(db);
    return ms;
}

// --- vacuum_into ---------------------------------------------------------------------------

// The exit compaction's copy through our Connection (the jzdb VFS).
double vacuumOurs(const QString &path, const QString &out)
{
    QFile::remove(out);
    DbFileHeader::unlock(path);
    const double ms = timed([&] {
        const auto db = Connection::openFile(path);
        db->execute(u"VACUUM INTO "_s + Sql::text(out));
    });
    DbFileHeader::lock(path);
    QFile::remove(out);
    return ms;
}

// --- recordset memory and walk -------------------------------------------------------------

double residentMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Walks every row of 收支表 through a data control's recordset, reading a field of each.
double walkOurs(const QString &path, double *rssGrowthMb)
{
    const double before = residentMb();
    DataControl control;
    control.setConnectionString(ConnectionText::formA(path));
    control.setRecordSource(u"收支表"_s);
    qint64 units = 0;
    const double ms = timed([&] {
        DbFileHeader::unlock(path);
        control.refresh();
        DbFileHeader::lock(path);
        Recordset &rs = control.recordset();
        const int amount = rs.fieldIndex(u"收支金额"_s);
        for (rs.moveFirst(); !rs.isEof(); rs.moveNext())
            units += rs.value(amount).value<Money>().units();
    });
    if (rssGrowthMb)
        *rssGrowthMb = residentMb() - before;
    if (units == 0)
        note("walk: no amounts");
    return ms;
}

double walkRaw(const QString &path)
{
    DbFileHeader::unlock(path);
    sqlite3 *db = rawOpen(path, jzdb::kVfsName);
    DbFileHeader::lock(path);
    qint64 units = 0;
    const double ms = timed([&] {
        sqlite3_stmt *rows = rawPrepare(db, u"SELECT * FROM 收支表"_s);
        while (sqlite3_step(rows) == SQLITE_ROW)
            units += Money::fromDouble(sqlite3_column_double(rows, 2))->units();
        sqlite3_finalize(rows);
    });
    sqlite3_close_v2(db);
    if (units == 0)
        note("walk: no amounts");
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        note("no temporary folder");
        return 1;
    }
    jzdb::registerVfs();
    const QString large = folder.filePath(u"QMDB.MDB"_s);
    const QString small = folder.filePath(u"small/QMDB.MDB"_s);
    try {
        QDir(folder.path()).mkdir(u"small"_s);
        const auto build = Clock::now();
        buildMainDatabase(large, kLargeRows);
        buildMainDatabase(small, kSmallRows);
        std::fprintf(stderr, "bench_storage: built %d + %d rows in %.1f s (%.0f MB)\n", kLargeRows,
                     kSmallRows, msSince(build) / 1000,
                     double(QFileInfo(large).size()) / (1 << 20));

        // Memory first, while the process holds nothing else of the large file.
        double rssGrowth = 0;
        std::vector<double> walk{walkOurs(large, &rssGrowth)}, walkBase{walkRaw(large)};

        std::vector<double> openLarge, openSmall, openBase;
        for (int run = 0; run < kOpenRuns; ++run) {
            openLarge.push_back(openRecordset(large));
            openBase.push_back(openRaw(large));
            openSmall.push_back(openRecordset(small));
        }
        print("recordset_open_1m", median(openLarge), median(openBase));
        print("recordset_open_growth", median(openLarge), median(openSmall));

        const std::vector<Probe> probes = dupProbes(large);
        std::vector<double> dup, dupBracket, dupBase;
        qint64 foundOurs = 0, foundBracket = 0, foundRaw = 0;
        for (int run = 0; run < kDupRuns; ++run) {
            dup.push_back(dupcheckOurs(large, probes, false, foundOurs));
            dupBase.push_back(dupcheckRaw(large, probes, foundRaw));
            dupBracket.push_back(dupcheckOurs(large, probes, true, foundBracket));
        }
        if (foundOurs != foundRaw || foundBracket != foundRaw)
            note("dupcheck: ours and the baseline found different rows");
        print("dupcheck_10k", median(dup), median(dupBase));
        print("dupcheck_10k_with_lock_bracket", median(dupBracket), median(dupBase));

        // The best of a few alternating runs: the copy ends in an fsync whose time varies.
        const QString plain = plainCopy(large, folder.filePath(u"plain.db"_s));
        const QString out = folder.filePath(u"QMBB.MDB"_s);
        std::vector<double> vacuum, vacuumBase;
        for (int run = 0; run < kVacuumRuns; ++run) {
            vacuum.push_back(vacuumOurs(large, out));
            vacuumBase.push_back(vacuumRaw(plain, out));
        }
        QFile::remove(plain);
        print("vacuum_into_vfs", *std::min_element(vacuum.begin(), vacuum.end()),
              *std::min_element(vacuumBase.begin(), vacuumBase.end()));

        for (int run = 1; run < kWalkRuns; ++run) {
            walk.push_back(walkOurs(large, nullptr));
            walkBase.push_back(walkRaw(large));
        }
        // Resident memory growth in MB (the line keeps the common shape; the unit is MB).
        std::printf("recordset_rss_1m: ours=%.1f ms baseline=0 ms ratio=0\n", rssGrowth);
        print("recordset_walk_1m", median(walk), median(walkBase));
    } catch (const StorageError &e) {
        note(e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
