/*
 * Reads and writes per-category monthly budgets in 预算表 and reports a month's expense against them.
 * Queries order categories by the first rowid at which each appears in 内容分类, through
 * kCategoryOrder joined into their SQL. Budget values are decoded as currency by FieldCodec.
 * spentInMonth adds the daily sums to the rows still staged in 临时表, and spentLine turns that total
 * and a budget into the message text.
 */
#include "Budgets.h"

#include "Connection.h"
#include "DaySums.h"
#include "EntryType.h"
#include "FieldCodec.h"
#include "Sql.h"

using namespace Qt::StringLiterals;

namespace Budgets {

namespace {

// Each category once, at the place of its first row in 内容分类.
const QString kCategoryOrder =
    u"(SELECT 内容分类 AS name, min(rowid) AS place, min(收支类别) AS type FROM 内容分类 "
    u"GROUP BY 内容分类)"_s;

// A NULL budget becomes none rather than zero Money.
std::optional<Money> budgetIn(const Statement &row, int column)
{
    const QVariant value = FieldCodec::read(row.handle(), column, FieldType::Currency);
    if (value.isNull())
        return std::nullopt;
    return value.value<Money>();
}

} // namespace

std::vector<Budget> all(Connection &db)
{
    // The LEFT JOIN keeps budgets whose category is gone from 内容分类; "c.place IS NULL" sorts them
    // after all others, ordered by name.
    Statement rows =
        db.prepare(u"SELECT b.内容分类, b.月预算 FROM 预算表 b LEFT JOIN %1 c "
                   u"ON c.name = b.内容分类 WHERE b.月预算 IS NOT NULL "
                   u"ORDER BY c.place IS NULL, c.place, b.内容分类"_s.arg(kCategoryOrder));
    std::vector<Budget> budgets;
    // Dereferencing the optional holds because the WHERE clause drops NULL budgets.
    while (rows.step())
        budgets.push_back({rows.text(0), *budgetIn(rows, 1)});
    return budgets;
}

std::vector<CategoryBudget> ofExpenseCategories(Connection &db)
{
    // Only categories whose type, passed through EntryType::kindOf, equals 支出 are kept; a category
    // without a budget row still appears, with none.
    Statement rows = db.prepare(u"SELECT c.name, b.月预算 FROM %1 c LEFT JOIN 预算表 b "
                                u"ON b.内容分类 = c.name WHERE %2 = ? ORDER BY c.place"_s.arg(
                                    kCategoryOrder, EntryType::kindOf(u"c.type"_s)));
    rows.bind(1, u"支出"_s);
    std::vector<CategoryBudget> categories;
    while (rows.step())
        categories.push_back({rows.text(0), budgetIn(rows, 1)});
    return categories;
}

std::optional<Money> of(Connection &db, const QString &category)
{
    Statement row = db.prepare(u"SELECT 月预算 FROM 预算表 WHERE 内容分类 = ?"_s);
    row.bind(1, category);
    return row.step() ? budgetIn(row, 0) : std::nullopt;
}

void set(Connection &db, const QString &category, std::optional<Money> monthly)
{
    // An empty optional deletes the row, so of() then answers none.
    Statement change =
        monthly ? db.prepare(u"INSERT OR REPLACE INTO 预算表 (内容分类, 月预算) VALUES (?, ?)"_s)
                : db.prepare(u"DELETE FROM 预算表 WHERE 内容分类 = ?"_s);
    change.bind(1, category);
    if (monthly)
        change.bind(2, QVariant::fromValue(*monthly));
    change.run();
}

Money spentInMonth(Connection &db, const QString &category, const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    // For a day of 2026-02-17: first is 2026-02-01 and last 2026-02-28; the staged query uses the
    // half-open range up to 2026-03-01, while DaySums gets both ends.
    const QDate last = first.addMonths(1).addDays(-1);
    Statement staged = db.prepare(u"SELECT sum(%1) FROM 临时表 WHERE 内容分类 = ? AND "
                                  u"收支日期 >= ? AND 收支日期 < ? AND %2 = ?"_s.arg(
                                      Sql::units(u"收支金额"_s), EntryType::kindOf(u"收支类别"_s)));
    staged.bind(1, category).bind(2, first).bind(3, last.addDays(1)).bind(4, u"支出"_s);
    // sum() is NULL when no staged row matches, so that case counts as zero.
    const Money stagedSum =
        staged.step() && !staged.isNull(0) ? Money::fromUnits(staged.int64(0)) : Money();
    return DaySums::expenseOf(db, category, first, last) + stagedSum;
}

QString spentLine(const QString &category, const QDate &day, const QDate &today, Money spent,
                  Money budget)
{
    // Both year and month must match; the same month of another year names its month.
    const bool thisMonth = day.year() == today.year() && day.month() == today.month();
    const QString month = thisMonth ? u"本月"_s : u"%1年%2月"_s.arg(day.year()).arg(day.month());
    const QString head = category + month + u"已支出 "_s + spent.toString() + u" 元，"_s;
    if (isOver(spent, budget))
        return head + u"超出预算 "_s + (spent - budget).toString() + u" 元"_s;
    return head + u"预算 "_s + budget.toString() + u" 元"_s;
}

} // namespace Budgets
