#include "DaySums.h"

#include "Connection.h"
#include "EntryType.h"
#include "JetDialect.h"
#include "Sql.h"
#include "StorageError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace DaySums {

namespace {

struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>()(text);
    }
};

// The group of a row of 收支表 (`row` is new or old), as a condition on the rows of jz_daysum or,
// with the date column 收支日期, of 收支表: Null matches Null.
QString sameGroup(const QString &row, const QString &dateColumn = u"日期"_s)
{
    return u"%2 IS %1.收支日期 AND 收支类别 IS %1.收支类别 AND 内容分类 IS %1.内容分类"_s.arg(
        row, dateColumn);
}

QString addRow(const QString &row)
{
    const QString units = Sql::units(row + u".收支金额"_s);
    return u"INSERT INTO jz_daysum (日期, 收支类别, 内容分类, 笔数, 金额, 首行) "
           u"SELECT %1.收支日期, %1.收支类别, %1.内容分类, 0, 0, %1.rowid "
           u"WHERE NOT EXISTS (SELECT 1 FROM jz_daysum WHERE %2);\n"
           u"UPDATE jz_daysum SET 笔数 = 笔数 + 1, 金额 = 金额 + %3, 首行 = min(首行, %1.rowid) "
           u"WHERE %2;\n"_s.arg(row, sameGroup(row), units);
}

// Takes a row out of its group; the group's first row is looked up again when it was this one,
// and a group left without rows goes.
QString removeRow(const QString &row)
{
    const QString units = Sql::units(row + u".收支金额"_s);
    return u"UPDATE jz_daysum SET 笔数 = 笔数 - 1, 金额 = 金额 - %3, 首行 = CASE WHEN 首行 = "
           u"%1.rowid THEN coalesce((SELECT min(rowid) FROM 收支表 WHERE %4), 0) ELSE 首行 END "
           u"WHERE %2;\n"
           u"DELETE FROM jz_daysum WHERE %2 AND 笔数 = 0;\n"_s.arg(row, sameGroup(row), units,
                                                                   sameGroup(row, u"收支日期"_s));
}

} // namespace

QString createScript()
{
    const QString changed =
        u"old.rowid IS NOT new.rowid OR old.收支日期 IS NOT new.收支日期 OR old.收支类别 IS NOT "
        u"new.收支类别 OR old.内容分类 IS NOT new.内容分类 OR %1 IS NOT %2"_s.arg(
            Sql::units(u"old.收支金额"_s), Sql::units(u"new.收支金额"_s));
    return u"CREATE TABLE jz_daysum (日期 DATE, 收支类别 TEXT, 内容分类 TEXT, "
           u"笔数 INTEGER NOT NULL, 金额 INTEGER NOT NULL, 首行 INTEGER NOT NULL);\n"
           u"CREATE INDEX jz_daysum_key ON jz_daysum (日期, 收支类别, 内容分类);\n"
           u"CREATE TRIGGER jz_daysum_add AFTER INSERT ON 收支表 BEGIN\n"_s +
           addRow(u"new"_s) +
           u"END;\n"
           u"CREATE TRIGGER jz_daysum_remove AFTER DELETE ON 收支表 BEGIN\n"_s +
           removeRow(u"old"_s) +
           u"END;\n"
           u"CREATE TRIGGER jz_daysum_change AFTER UPDATE ON 收支表 WHEN "_s +
           changed + u" BEGIN\n"_s + removeRow(u"old"_s) + addRow(u"new"_s) + u"END;\n"_s;
}

namespace {

// A key column's value as a key text: its storage class, then its bytes (Null, 1 and '1' are
// three groups, as for a GROUP BY of the table).
void appendKey(std::string &key, sqlite3_stmt *stmt, int column)
{
    const int type = sqlite3_column_type(stmt, column);
    key += char(type);
    switch (type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(stmt, column);
        key.append(reinterpret_cast<const char *>(&number), sizeof number);
        break;
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(stmt, column);
        key.append(reinterpret_cast<const char *>(&number), sizeof number);
        break;
    }
    case SQLITE_NULL:
        break;
    default: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        const int size = sqlite3_column_bytes(stmt, column);
        key.append(reinterpret_cast<const char *>(&size), sizeof size);
        key.append(bytes ? bytes : "", size_t(size));
    }
    }
}

// Binds the value a key text begins with at `at`; returns where the next one begins.
size_t bindKey(sqlite3_stmt *stmt, int index, std::string_view key, size_t at)
{
    const int type = key[at++];
    switch (type) {
    case SQLITE_INTEGER: {
        sqlite3_int64 number;
        std::memcpy(&number, key.data() + at, sizeof number);
        sqlite3_bind_int64(stmt, index, number);
        return at + sizeof number;
    }
    case SQLITE_FLOAT: {
        double number;
        std::memcpy(&number, key.data() + at, sizeof number);
        sqlite3_bind_double(stmt, index, number);
        return at + sizeof number;
    }
    case SQLITE_NULL:
        sqlite3_bind_null(stmt, index);
        return at;
    default: {
        int size;
        std::memcpy(&size, key.data() + at, sizeof size);
        at += sizeof size;
        const char *bytes = key.data() + at;
        if (type == SQLITE_TEXT)
            sqlite3_bind_text(stmt, index, bytes, size, SQLITE_STATIC);
        else
            sqlite3_bind_blob(stmt, index, bytes, size, SQLITE_STATIC);
        return at + size_t(size);
    }
    }
}

// One day's group while the table is read.
struct Filling
{
    qint64 entries = 0;
    qint64 units = 0;
    double approximate = 0; // the sum once it has passed the 64-bit range
    bool exact = true;
    qint64 firstRow = 0;

    void add(qint64 amount)
    {
        if (exact && __builtin_add_overflow(units, amount, &units)) {
            // As the engine's arithmetic goes over to floating point.
            exact = false;
            approximate = double(units) + double(amount);
        } else if (!exact) {
            approximate += double(amount);
        }
    }
};

} // namespace

void fill(Connection &db, const std::function<void()> &progress)
{
    // One reading of 收支表 in table order (the quickest), summing in memory; then the groups
    // in key order into the table.
    std::unordered_map<std::string, Filling, TextHash, std::equal_to<>> groups;
    {
        Statement rows = db.prepare(JetDialect::Translated{
            u"SELECT 收支日期, 收支类别, 内容分类, %1, rowid FROM 收支表"_s.arg(
                Sql::units(u"收支金额"_s)),
            {}});
        sqlite3_stmt *stmt = rows.handle();
        std::string key;
        for (qint64 row = 0; rows.step(); ++row) {
            if (progress && row % 65536 == 0)
                progress();
            key.clear();
            for (int c = 0; c < 3; ++c)
                appendKey(key, stmt, c);
            auto at = groups.find(std::string_view(key));
            const qint64 rowid = sqlite3_column_int64(stmt, 4);
            if (at == groups.end())
                at = groups.emplace(key, Filling{.firstRow = rowid}).first;
            // Whatever order the engine reads the table in.
            at->second.firstRow = std::min(at->second.firstRow, rowid);
            ++at->second.entries;
            at->second.add(sqlite3_column_int64(stmt, 3));
        }
    }
    std::vector<const std::pair<const std::string, Filling> *> order;
    order.reserve(groups.size());
    for (const auto &group : groups)
        order.push_back(&group);
    std::sort(order.begin(), order.end(),
              [](const auto *a, const auto *b) { return a->first < b->first; });
    Statement insert = db.prepare(JetDialect::Translated{
        u"INSERT INTO jz_daysum (日期, 收支类别, 内容分类, 笔数, 金额, 首行) "
        u"VALUES (?, ?, ?, ?, ?, ?)"_s,
        {}});
    sqlite3_stmt *stmt = insert.handle();
    for (size_t i = 0; i < order.size(); ++i) {
        if (progress && i % 65536 == 0)
            progress();
        const auto &[key, group] = *order[i];
        size_t at = 0;
        for (int c = 0; c < 3; ++c)
            at = bindKey(stmt, c + 1, key, at);
        sqlite3_bind_int64(stmt, 4, group.entries);
        if (group.exact)
            sqlite3_bind_int64(stmt, 5, group.units);
        else
            sqlite3_bind_double(stmt, 5, group.approximate);
        sqlite3_bind_int64(stmt, 6, group.firstRow);
        insert.run();
        insert.reset();
    }
}

Money amount(const Statement &row, int column)
{
    sqlite3_stmt *stmt = row.handle();
    if (sqlite3_column_type(stmt, column) == SQLITE_INTEGER)
        return Money::fromUnits(sqlite3_column_int64(stmt, column));
    // Past the 64-bit range the engine's arithmetic goes over to floating point.
    const double units = sqlite3_column_double(stmt, column);
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (std::abs(units) < kExact && units == std::floor(units))
        return Money::fromUnits(qint64(units));
    throw StorageError(u"金额超出范围"_s);
}

// --- reading ---------------------------------------------------------------------------------

namespace {

constexpr int kRowsPerTick = 4096; // entries read between two calls of the tick

std::string_view textOf(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(stmt, column)))
                : std::string_view();
}

// Groups with their sums and where each first appears: its first day (as stored) and the
// smallest rowid among its entries of that day. Rows may come in any order.
class Tally
{
public:
    void add(std::string_view name, std::string_view day, Money sum, qint64 entries,
             qint64 firstRow)
    {
        // Rows of one group mostly come one after another: the last group is tried first.
        if (found_.empty() || name != lastName_) {
            auto at = index_.find(name);
            if (at == index_.end()) {
                at = index_.emplace(std::string(name), found_.size()).first;
                found_.push_back(
                    {{QString::fromUtf8(name.data(), qsizetype(name.size())), Money(), 0},
                     std::string(day),
                     firstRow});
            }
            last_ = at->second;
            lastName_ = name;
        }
        Found &group = found_[last_];
        group.group.sum += sum;
        group.group.entries += entries;
        entries_ += entries;
        if (const int order = day.compare(group.firstDay); order < 0) {
            group.firstDay = day;
            group.firstRow = firstRow;
        } else if (order == 0) {
            group.firstRow = std::min(group.firstRow, firstRow);
        }
    }

    Groups groups()
    {
        std::stable_sort(found_.begin(), found_.end(), [](const Found &a, const Found &b) {
            return std::tie(a.firstDay, a.firstRow) < std::tie(b.firstDay, b.firstRow);
        });
        Groups out;
        out.entries = entries_;
        for (Found &f : found_)
            out.groups.push_back(std::move(f.group));
        return out;
    }

private:
    struct Found
    {
        Group group;
        std::string firstDay;
        qint64 firstRow;
    };
    std::vector<Found> found_;
    std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> index_;
    std::string lastName_;
    size_t last_ = 0;
    qint64 entries_ = 0;
};

// Whether a range holds so large a share of a table's days that reading the whole table in its
// own order is quicker than a lookup through the date index per row (about four times a row
// read in order; rows are mostly added day by day).
bool readWhole(Connection &db, const QString &table, const QString &column, const QDate &from,
               const QDate &to)
{
    Statement span = db.prepare(
        u"SELECT (SELECT min(%1) FROM %2), (SELECT max(%1) FROM %2)"_s.arg(column, table));
    span.step();
    const QDate first = QDate::fromString(span.text(0), Qt::ISODate);
    const QDate last = QDate::fromString(span.text(1), Qt::ISODate);
    if (!first.isValid() || !last.isValid())
        return false;
    const qint64 shared = std::min(to, last).toJulianDay() - std::max(from, first).toJulianDay();
    return shared * 4 >= last.toJulianDay() - first.toJulianDay();
}

QString nameColumn(By by)
{
    return by == By::Type ? u"收支类别"_s : u"内容分类"_s;
}

// The conditions of a range beyond its dates, with their values in order.
QString narrowing(const Range &range, QVariantList &values)
{
    QString sql;
    if (range.type) {
        sql += u" AND coalesce(收支类别, '') = ?"_s;
        values << *range.type;
    }
    if (range.category) {
        sql += u" AND coalesce(内容分类, '') = ?"_s;
        values << *range.category;
    }
    if (!range.note.isEmpty()) {
        sql += u" AND 备注 LIKE ? ESCAPE '\\'"_s;
        values << Sql::likePattern(range.note);
    }
    return sql;
}

// Calls visit(name, day, sum, entries, first rowid) for the range's groups of each day (from
// the sums) or, with a note, for each of its entries.
template <typename Visit>
void scan(Connection &db, const Range &range, By by, const std::function<void()> &tick,
          Visit &&visit)
{
    const bool entries = !range.note.isEmpty();
    const QString table = entries ? u"收支表"_s : u"jz_daysum"_s;
    const QString day = entries ? u"收支日期"_s : u"日期"_s;
    // In table order the date is compared as stored: the unary plus keeps the engine from the
    // date index.
    const QString inRange = (readWhole(db, table, day, range.from, range.to) ? u"+"_s : QString()) +
                            day + u" BETWEEN ? AND ?"_s;
    QVariantList values{range.from, range.to};
    const QString rest = narrowing(range, values);
    const QString columns =
        entries ? u"%1, 1, rowid"_s.arg(Sql::units(u"收支金额"_s)) : u"金额, 笔数, 首行"_s;
    Statement rows = db.prepare(
        JetDialect::Translated{u"SELECT coalesce(%1, ''), %2, %3 FROM %4 WHERE %5%6"_s.arg(
                                   nameColumn(by), day, columns, table, inRange, rest),
                               {}});
    for (int i = 0; i < values.size(); ++i)
        rows.bind(i + 1, values[i]);
    sqlite3_stmt *stmt = rows.handle();
    for (int row = 0; rows.step(); ++row) {
        if (tick && row % kRowsPerTick == 0)
            tick();
        visit(textOf(stmt, 0), textOf(stmt, 1), amount(rows, 2), sqlite3_column_int64(stmt, 3),
              sqlite3_column_int64(stmt, 4));
    }
}

} // namespace

Groups groups(Connection &db, const Range &range, By by, const std::function<void()> &tick)
{
    Tally tally;
    scan(db, range, by, tick,
         [&](std::string_view name, std::string_view day, Money sum, qint64 entries,
             qint64 firstRow) { tally.add(name, day, sum, entries, firstRow); });
    return tally.groups();
}

std::vector<DaySum> daily(Connection &db, const QDate &from, const QDate &to,
                          const std::function<bool(const QString &type)> &takes)
{
    std::unordered_map<std::string, bool, TextHash, std::equal_to<>> taken;
    std::vector<DaySum> days;
    std::string lastDay;
    scan(db, Range{from, to, {}, {}, {}}, By::Type, {},
         [&](std::string_view type, std::string_view day, Money sum, qint64, qint64) {
             auto known = taken.find(type);
             if (known == taken.end())
                 known = taken
                             .emplace(std::string(type),
                                      takes(QString::fromUtf8(type.data(), qsizetype(type.size()))))
                             .first;
             if (!known->second)
                 return;
             // Rows come mostly day by day: a day's sums are added up while it lasts.
             if (days.empty() || day != lastDay) {
                 lastDay = day;
                 days.push_back(
                     {QDate::fromString(QString::fromLatin1(day.data(), qsizetype(day.size())),
                                        Qt::ISODate),
                      Money()});
             }
             days.back().sum += sum;
         });
    return days;
}

std::vector<MonthGroups> months(Connection &db, const Range &range, By by)
{
    std::map<std::string, Tally, std::less<>> tallies;
    scan(db, range, by, {},
         [&](std::string_view name, std::string_view day, Money sum, qint64 entries,
             qint64 firstRow) {
             const std::string_view month = day.substr(0, 7);
             auto at = tallies.find(month);
             if (at == tallies.end())
                 at = tallies.emplace(std::string(month), Tally()).first;
             at->second.add(name, day, sum, entries, firstRow);
         });
    std::vector<MonthGroups> out;
    for (auto &[month, tally] : tallies)
        out.push_back(
            {QString::fromLatin1(month.data(), qsizetype(month.size())), tally.groups().groups});
    return out;
}

QString datesSql()
{
    return u"SELECT DISTINCT 日期 FROM jz_daysum ORDER BY 日期"_s;
}

namespace {

// The first day of the month `months` after the month of `day`.
QDate monthStart(const QDate &day, int months = 0)
{
    return QDate(day.year(), day.month(), 1).addMonths(months);
}

const QString kExpense = u"%1 = '支出'"_s.arg(EntryType::kindOf(u"收支类别"_s));

} // namespace

std::vector<IncomeExpense> incomeExpenseByMonth(Connection &db, const QDate &first, int months)
{
    const QDate start = monthStart(first);
    Statement sums = db.prepare(
        u"SELECT substr(日期, 1, 7), %1, sum(金额) FROM jz_daysum WHERE 日期 >= ? AND 日期 < ? "
        u"AND %1 IN ('收入', '支出') GROUP BY 1, 2"_s.arg(EntryType::kindOf(u"收支类别"_s)));
    sums.bind(1, start).bind(2, monthStart(first, months));
    std::vector<IncomeExpense> result(std::max(months, 0));
    while (sums.step()) {
        const QDate month = QDate::fromString(sums.text(0) + u"-01"_s, Qt::ISODate);
        const int index = (month.year() - start.year()) * 12 + month.month() - start.month();
        if (index < 0 || index >= months)
            continue; // a date written in another form
        IncomeExpense &sum = result[index];
        (sums.text(1) == u"收入"_s ? sum.income : sum.expense) += amount(sums, 2);
    }
    return result;
}

std::vector<CategorySum> expenseByCategory(Connection &db, const QDate &from, const QDate &to)
{
    Statement sums = db.prepare(u"SELECT coalesce(内容分类, ''), sum(金额) FROM jz_daysum "
                                u"WHERE 日期 >= ? AND 日期 < ? AND %1 GROUP BY 1"_s.arg(kExpense));
    sums.bind(1, from).bind(2, to.addDays(1));
    std::vector<CategorySum> result;
    while (sums.step())
        result.push_back({sums.text(0), amount(sums, 1)});
    std::sort(result.begin(), result.end(), [](const CategorySum &a, const CategorySum &b) {
        return a.sum != b.sum ? a.sum > b.sum : a.category < b.category;
    });
    return result;
}

Money expenseOf(Connection &db, const QString &category, const QDate &from, const QDate &to)
{
    Statement sum = db.prepare(u"SELECT sum(金额) FROM jz_daysum WHERE 日期 >= ? AND 日期 < ? "
                               u"AND 内容分类 = ? AND %1"_s.arg(kExpense));
    sum.bind(1, from).bind(2, to.addDays(1)).bind(3, category);
    return sum.step() && !sum.isNull(0) ? amount(sum, 0) : Money();
}

} // namespace DaySums
