#include "DaySums.h"

#include "Connection.h"
#include "EntryType.h"
#include "Sql.h"
#include "StorageError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace DaySums {

namespace {

// The group of a row of 收支表 (`row` is new or old): Null matches Null.
QString sameGroup(const QString &row)
{
    return u"日期 IS %1.收支日期 AND 收支类别 IS %1.收支类别 AND 内容分类 IS %1.内容分类"_s.arg(
        row);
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
           u"%1.rowid THEN coalesce((SELECT min(rowid) FROM 收支表 WHERE 收支日期 IS %1.收支日期 "
           u"AND 收支类别 IS %1.收支类别 AND 内容分类 IS %1.内容分类), 0) ELSE 首行 END "
           u"WHERE %2;\n"
           u"DELETE FROM jz_daysum WHERE %2 AND 笔数 = 0;\n"_s.arg(row, sameGroup(row), units);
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

void fill(Connection &db, const std::function<void()> &progress)
{
    // The engine calls back every so many steps of the one statement that reads 收支表.
    struct Ticker
    {
        const std::function<void()> *progress;
        static int tick(void *self)
        {
            (*static_cast<Ticker *>(self)->progress)();
            return 0;
        }
    } ticker{&progress};
    if (progress)
        sqlite3_progress_handler(db.handle(), 100000, &Ticker::tick, &ticker);
    const auto fillWith = [&](const QString &sum) {
        db.execute(u"INSERT INTO jz_daysum (日期, 收支类别, 内容分类, 笔数, 金额, 首行) "
                   u"SELECT 收支日期, 收支类别, 内容分类, count(*), %1(%2), min(rowid) "
                   u"FROM 收支表 GROUP BY 收支日期, 收支类别, 内容分类"_s.arg(
                       sum, Sql::units(u"收支金额"_s)));
    };
    try {
        fillWith(u"sum"_s);
    } catch (const StorageError &) {
        // A group beyond the 64-bit range (amounts written by other tools): approximate sums,
        // which amount() refuses where they are not exact, as the triggers' arithmetic would.
        try {
            fillWith(u"total"_s);
        } catch (...) {
            sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
            throw;
        }
    }
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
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
