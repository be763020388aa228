/*
 * Shared helpers for the benchmark programs: timing on a steady clock with the median of repeated
 * runs, one figure line per measurement on stdout and notes on stderr. Raw SQLite helpers open,
 * prepare and bind for the baselines and turn any failing result code into a StorageError. The
 * builders fill a main or loan database through our Connection in one transaction, between
 * unlocking and locking the file header. plainCopy then gives the raw baselines a file the default
 * VFS can open, so a program builds a database, makes its plain copy, and times both sides.
 */
#pragma once

// What the benchmark programs share: timing and printing, raw SQLite for the baselines, and a
// realistic main database (ten years of entries, a few dozen categories, remarks).

#include "Connection.h"
#include "DbFileHeader.h"
#include "Money.h"
#include "Schema.h"
#include "Sql.h"
#include "StorageError.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    // A double-valued millisecond duration keeps fractions, so 1500 µs reads as 1.5.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double timed(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return msSince(start);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // The vector is taken by value, so sorting leaves the caller's runs alone. An even count
    // averages the middle two, so {1, 3, 5, 9} gives 4; an odd count takes the middle, so {2, 7,
    // 4} gives 4.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline void print(const char *name, double ours, double baseline)
{
    // A baseline of zero or less prints ratio 0 instead of dividing by it; ours 30 against 12
    // prints 2.50.
    const double ratio = baseline > 0 ? ours / baseline : 0;
    std::printf("%s: ours=%.1f ms baseline=%.1f ms ratio=%.2f\n", name, ours, baseline, ratio);
    // Flushing sends each figure line out at once even when stdout is a pipe.
    std::fflush(stdout);
}

inline void note(const char *text)
{
    // Notes go to stderr with the program's name, leaving stdout to the figure lines.
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), text);
}

// --- raw SQLite helpers (the baselines) ------------------------------------------------------

inline void check(int rc, sqlite3 *db, const char *what)
{
    // SQLITE_ROW and SQLITE_DONE also count as success, so step results pass through the same
    // check; with a null handle the message part is empty.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw StorageError(u"%1: %2"_s.arg(QString::fromUtf8(what),
                                           QString::fromUtf8(db ? sqlite3_errmsg(db) : "")));
}

inline sqlite3 *rawOpen(const QString &path, const char *vfs)
{
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, vfs);
    // sqlite3_open_v2 can hand back a handle even on failure, so its message is read before that
    // handle is closed.
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw StorageError(u"cannot open %1: %2"_s.arg(path, message));
    }
    return db;
}

inline void rawExec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

inline sqlite3_stmt *rawPrepare(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // Passing the byte length spares SQLite a scan for the terminator; the SQL text itself names
    // the failure.
    check(sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr), db,
          utf8.constData());
    return stmt;
}

inline void bindText(sqlite3_stmt *stmt, int index, const QByteArray &utf8)
{
    // SQLITE_STATIC means SQLite keeps the pointer without copying, so the QByteArray must live
    // until the statement is stepped; callers keep theirs in the enclosing scope.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

// A plain SQLite copy opened with the cache our connections use.
inline sqlite3 *openPlain(const QString &plain)
{
    sqlite3 *db = rawOpen(plain, nullptr);
    // A negative cache_size is in KiB: -8192 asks for 8 MiB.
    rawExec(db, "PRAGMA cache_size=-8192");
    return db;
}

// Raw SQLite computing the query's groups: the rows of the range in date order (with a note
// text, those whose note holds it), each type's exact sum in the order of its first appearance.
inline double queryRaw(const QString &plain, const QDate &from, const QDate &to,
                       const QString &remark = QString())
{
    sqlite3 *db = openPlain(plain);
    // Only preparing, binding, stepping and grouping are timed; opening and closing are not.
    const double ms = timed([&] {
        sqlite3_stmt *rows = rawPrepare(
            db, u"SELECT 收支类别, 收支金额 FROM 收支表 WHERE 收支日期 BETWEEN ? AND ? %1"
                u"ORDER BY 收支日期"_s.arg(remark.isEmpty() ? QString() : u"AND 备注 LIKE ? "_s));
        const QByteArray a = from.toString(Qt::ISODate).toUtf8();
        const QByteArray b = to.toString(Qt::ISODate).toUtf8();
        // The pattern is built even without a remark, but it is bound only when there is a third
        // parameter.
        const QByteArray pattern = (u'%' + remark + u'%').toUtf8();
        bindText(rows, 1, a);
        bindText(rows, 2, b);
        if (!remark.isEmpty())
            bindText(rows, 3, pattern);
        std::vector<std::pair<QByteArray, qint64>> groups;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char *>(sqlite3_column_text(rows, 0)),
                                  sqlite3_column_bytes(rows, 0));
            // Amounts become integer units of 1/10000 so sums stay exact: 12.34 gives 123400, and
            // llround keeps 12.339999… from dropping to 123399.
            const auto units = qint64(std::llround(sqlite3_column_double(rows, 1) * 10000));
            // A linear search keeps the groups in order of first appearance; its cost grows with
            // the number of distinct types.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const auto &g) { return g.first == type; });
            if (group == groups.end())
                groups.emplace_back(type, units);
            else
                group->second += units;
        }
        sqlite3_finalize(rows);
        // An empty result is only reported, and the time still counts.
        if (groups.empty())
            note("the raw query found no groups");
    });
    sqlite3_close_v2(db);
    return ms;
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
    // The fixed seed gives every run the same entries; each call's draws depend on all earlier
    // calls, so changing their number or order changes every later entry.
    explicit EntryGenerator(int rows) : rows_(rows), random_(20240229) {}

    // Entry i of `rows`, in date order over ten years.
    Entry next(int i)
    {
        Entry e;
        // Dates are spread evenly: with 1,000,000 rows, entry 500000 lands on day 1826, which is
        // 2020-01-01. The qint64 keeps 999999 × 3653 from overflowing an int.
        e.date = kFirstDay.addDays(qint64(i) * kDays / rows_);
        // About one entry in twelve is income.
        const bool income = random_() % 12 == 0;
        if (income) {
            e.category =
                QString::fromUtf16(kIncomeCategories[random_() % std::size(kIncomeCategories)]);
            // Income draws 100 to 2,000,099 and expense 1 to 200,000, each times 100 units, so
            // every amount is a multiple of 100 units.
            e.amount = Money::fromUnits(qint64(100 + random_() % 2000000) * 100);
            e.type = u"收入"_s;
        } else {
            e.category =
                QString::fromUtf16(kExpenseCategories[random_() % std::size(kExpenseCategories)]);
            e.amount = Money::fromUnits(qint64(1 + random_() % 200000) * 100);
            e.type = u"支出"_s;
        }
        // Two entries in five get a remark, and a third of those get a space and a number from 0
        // to 999 after it.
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
inline void buildMainDatabase(const QString &path, int rows)
{
    Schema::createMainDatabase(path);
    // The header is unlocked so that Connection can open the file. The inner scope closes the
    // connection before the header is locked again.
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
                // Resetting after each run lets the same statement take the next bindings.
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

const char16_t *const kLoanNames[] = {
    u"张三", u"李四", u"王五", u"赵六", u"孙七",   u"周八", u"吴九",   u"郑十",   u"陈静", u"刘洋",
    u"杨帆", u"黄磊", u"何敏", u"林峰", u"O'Neil", u"高远", u"罗佳琪", u"梁晓明", u"宋雨", u"谢婷"};

// A fresh main database whose 借贷表 holds `loans` loans over ten years (2015-2024): a third
// repaid in part (with a repayment log), a few with Null repaid amounts, lent and borrowed.
inline void buildLoanDatabase(const QString &path, int loans)
{
    Schema::createMainDatabase(path);
    DbFileHeader::unlock(path);
    {
        const auto db = Connection::openFile(path);
        Connection::Transaction transaction(*db);
        Statement insert = db->prepare(u"INSERT INTO 借贷表 VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
        std::mt19937 random(11);
        for (int i = 0; i < loans; ++i) {
            // Loans are spread over the same ten years as the entries, with the same qint64 guard.
            const QDate day = QDate(2015, 1, 1).addDays(qint64(i) * 3653 / loans);
            const Money amount = Money::fromUnits(qint64(100 + random() % 500000) * 100);
            const int kind = random() % 10;
            // Kinds 0 to 2, three in ten, repay half: 10000 units gives 5000 repaid and 5000 owed.
            // Kind 9 binds Null for the repaid amount, but column 5 is still computed from the
            // default Money.
            const Money repaid = kind < 3 ? Money::fromUnits(amount.units() / 2) : Money();
            insert.bind(1, day).bind(
                2, QString::fromUtf16(kLoanNames[random() % std::size(kLoanNames)]));
            insert.bind(3, QVariant::fromValue(amount));
            insert.bind(4, kind == 9 ? QVariant() : QVariant::fromValue(repaid));
            insert.bind(5, QVariant::fromValue(amount - repaid));
            insert.bind(6, random() % 2 ? u"借出"_s : u"借入"_s);
            // Only partly repaid loans get a log: the day 30 days later in yyyy/M/d form, the
            // character 还, then the repaid amount.
            insert.bind(7, kind < 3
                               ? QVariant(u"%1还%2"_s.arg(day.addDays(30).toString(u"yyyy/M/d"_s),
                                                          repaid.toString()))
                               : QVariant());
            insert.run();
            insert.reset();
        }
        transaction.commit();
    }
    DbFileHeader::lock(path);
}

// The same through the default VFS on a plain SQLite copy, with the pragmas Connection sets.
inline double vacuumRaw(const QString &plain, const QString &out)
{
    // VACUUM INTO needs its target absent or empty, so any earlier output is removed first.
    QFile::remove(out);
    const double ms = timed([&] {
        sqlite3 *db = rawOpen(plain, nullptr);
        rawExec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                    "PRAGMA cache_size=-8192; SELECT count(*) FROM sqlite_master");
        const QByteArray sql = (u"VACUUM INTO "_s + Sql::text(out)).toUtf8();
        rawExec(db, sql.constData());
        sqlite3_close_v2(db);
    });
    // The vacuumed file is removed again so that only the time remains.
    QFile::remove(out);
    return ms;
}

// A byte copy of our file with SQLite's own magic in place of our header.
inline QString plainCopy(const QString &path, const QString &to)
{
    QFile::remove(to);
    // QFile::copy fails when the target exists, hence the removal first.
    if (!QFile::copy(path, to))
        throw StorageError(u"cannot copy %1"_s.arg(path));
    QFile file(to);
    // Sixteen bytes cover the fifteen characters and their terminating NUL, which is SQLite's full
    // header magic; every later byte of the file is left as it was.
    if (!file.open(QIODevice::ReadWrite) || file.write("SQLite format 3", 16) != 16)
        throw StorageError(u"cannot write %1"_s.arg(to));
    return to;
}
