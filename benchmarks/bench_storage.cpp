// Storage engine benchmarks on a realistic main database: ten years of entries, a few dozen
// categories and remarks, 1,000,000 rows in 收支表 (and a 10,000-row file for growth). Each
// figure times our code and raw SQLite doing the same work in the same run and prints
//   name: ours=… ms baseline=… ms ratio=…
// Never fails on a slow figure; exits non-zero only when the data cannot be built.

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

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double timed(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return msSince(start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print(const char *name, double ours, double baseline)
{
    const double ratio = baseline > 0 ? ours / baseline : 0;
    std::printf("%s: ours=%.1f ms baseline=%.1f ms ratio=%.2f\n", name, ours, baseline, ratio);
    std::fflush(stdout);
}

void note(const char *text)
{
    std::fprintf(stderr, "bench_storage: %s\n", text);
}

// --- raw SQLite helpers (the baselines) ------------------------------------------------------

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw StorageError(u"%1: %2"_s.arg(QString::fromUtf8(what),
                                           QString::fromUtf8(db ? sqlite3_errmsg(db) : "")));
}

sqlite3 *rawOpen(const QString &path, const char *vfs)
{
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, vfs);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw StorageError(u"cannot open %1: %2"_s.arg(path, message));
    }
    return db;
}

void rawExec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

sqlite3_stmt *rawPrepare(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr), db,
          utf8.constData());
    return stmt;
}

void bindText(sqlite3_stmt *stmt, int index, const QByteArray &utf8)
{
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

// --- realistic data ------------------------------------------------------------------------

const char16_t *const kIncomeCategories[] = {u"工资",     u"奖金", u"投资收益", u"兼职",
                                             u"其他收入", u"报销", u"红包收入", u"租金收入"};
const char16_t *const kExpenseCategories[] = {
    u"餐饮", u"日用品",   u"交通",     u"住房",   u"水电燃气", u"通讯", u"服饰", u"医疗", u"教育",
    u"娱乐", u"人情往来", u"其他支出", u"早餐",   u"午餐",     u"晚餐", u"水果", u"零食", u"买菜",
    u"打车", u"加油",     u"停车",     u"物业费", u"宽带",     u"话费", u"书籍", u"运动", u"旅游",
    u"家电", u"数码",     u"保险",     u"宠物",   u"美容美发", u"孩子", u"父母", u"捐赠"};
const char16_t *const kRemarks[] = {
    u"超市",     u"楼下便利店", u"公司食堂", u"地铁",     u"网购",   u"朋友聚餐",
    u"生日礼物", u"季度奖",     u"年终奖",   u"药店",     u"体检",   u"学费",
    u"电影",     u"周末出游",   u"换季衣服", u"修车",     u"充值",   u"还信用卡",
    u"菜市场",   u"外卖",       u"咖啡",     u"水费",     u"电费",   u"燃气费",
    u"房租",     u"理发",       u"快递",     u"同事结婚", u"压岁钱", u"it's 张三的"};

struct Entry
{
    QDate date;
    QString category;
    Money amount;
    QVariant remark; // Null for most entries
    QString type;
};

class EntryGenerator
{
public:
    explicit EntryGenerator(int rows) : rows_(rows), random_(20240229) {}

    // Entry i of `rows`, in date order over ten years.
    Entry next(int i)
    {
        Entry e;
        e.date = kFirstDay.addDays(qint64(i) * kDays / rows_);
        const bool income = random_() % 12 == 0;
        if (income) {
            e.category =
                QString::fromUtf16(kIncomeCategories[random_() % std::size(kIncomeCategories)]);
            e.amount = Money::fromUnits(qint64(100 + random_() % 2000000) * 100);
            e.type = u"收入"_s;
        } else {
            e.category =
                QString::fromUtf16(kExpenseCategories[random_() % std::size(kExpenseCategories)]);
            e.amount = Money::fromUnits(qint64(1 + random_() % 200000) * 100);
            e.type = u"支出"_s;
        }
        if (random_() % 5 < 2) {
            QString remark = QString::fromUtf16(kRemarks[random_() % std::size(kRemarks)]);
            if (random_() % 3 == 0)
                remark += u" %1"_s.arg(random_() % 1000);
            e.remark = remark;
        }
        return e;
    }

private:
    static inline const QDate kFirstDay{2015, 1, 1};
    static constexpr int kDays = 3653; // 2015-01-01 … 2024-12-31
    int rows_;
    std::mt19937 random_;
};

// A main database made like jizhang-initdb's, filled with `rows` entries in one transaction
// through our Connection; left locked as the program leaves it.
void buildMainDatabase(const QString &path, int rows)
{
    Schema::createMainDatabase(path);
    DbFileHeader::unlock(path);
    {
        const auto db = Connection::openFile(path);
        Connection::Transaction transaction(*db);
        Statement category =
            db->prepare(u"INSERT INTO 内容分类 (内容分类, 收支类别) SELECT ?, ? WHERE NOT EXISTS "
                        u"(SELECT 1 FROM 内容分类 WHERE 内容分类=?)"_s);
        auto addCategories = [&](const auto &names, const QString &type) {
            for (const char16_t *name : names) {
                const QString text = QString::fromUtf16(name);
                category.bind(1, text).bind(2, type).bind(3, text);
                category.run();
                category.reset();
            }
        };
        addCategories(kIncomeCategories, u"收入"_s);
        addCategories(kExpenseCategories, u"支出"_s);

        Statement insert = db->prepare(u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, 备注, "
                                       u"收支类别) VALUES (?, ?, ?, ?, ?)"_s);
        EntryGenerator generator(rows);
        for (int i = 0; i < rows; ++i) {
            const Entry e = generator.next(i);
            insert.bind(1, e.date).bind(2, e.category).bind(3, QVariant::fromValue(e.amount));
            insert.bind(4, e.remark).bind(5, e.type);
            insert.run();
            insert.reset();
        }
        transaction.commit();
    }
    DbFileHeader::lock(path);
}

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

QString dupSource(const Probe &p)
{
    return u"SELECT * FROM 收支表 WHERE 收支日期="_s + Sql::date(p.date) + u" AND 内容分类="_s +
           Sql::text(p.category) + u" AND 收支金额="_s + Sql::money(p.amount) + u" AND (备注="_s +
           Sql::text(p.remark) + u" OR 备注 is null)"_s;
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

// The same through the default VFS on a plain SQLite copy, with the pragmas Connection sets.
double vacuumRaw(const QString &plain, const QString &out)
{
    QFile::remove(out);
    const double ms = timed([&] {
        sqlite3 *db = rawOpen(plain, nullptr);
        rawExec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                    "PRAGMA cache_size=-8192; SELECT count(*) FROM sqlite_master");
        const QByteArray sql = (u"VACUUM INTO "_s + Sql::text(out)).toUtf8();
        rawExec(db, sql.constData());
        sqlite3_close_v2(db);
    });
    QFile::remove(out);
    return ms;
}

// A byte copy of our file with SQLite's own magic in place of our header.
QString plainCopy(const QString &path, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(path, to))
        throw StorageError(u"cannot copy %1"_s.arg(path));
    QFile file(to);
    if (!file.open(QIODevice::ReadWrite) || file.write("SQLite format 3", 16) != 16)
        throw StorageError(u"cannot write %1"_s.arg(to));
    return to;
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
