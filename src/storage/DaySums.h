#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class Connection;
class Statement;

// The daily sums of 收支表: one row of jz_daysum per day, type and category that has entries,
// with their number, their exact sum in ten-thousandths and the smallest rowid among them. Kept
// by triggers in the same transaction as every change of 收支表, so a query over ten years costs
// days × groups rows instead of one read per entry. Null dates, types and categories form groups
// of their own, as a GROUP BY of 收支表 makes them; a Null amount counts as 0.
//
//   jz_daysum (日期 DATE, 收支类别 TEXT, 内容分类 TEXT, 笔数, 金额, 首行)
//
// The key columns take the declared types of 收支表's, so a date range compares the same way on
// both tables.
namespace DaySums {

// The table, its index and the triggers (a schema script).
QString createScript();
// Fills the table from 收支表 (the table must be empty); `progress` is called now and then.
void fill(Connection &db, const std::function<void()> &progress = {});

// A sum read from jz_daysum (or summed from it by a query) as money. A group whose sum passed
// the 64-bit range (only amounts far beyond any the program takes in) is stored inexactly and
// is refused with "金额超出范围".
Money amount(const Statement &row, int column);

// --- Reading the sums ---
// Each query walks the index over the days asked for, never 收支表. A stretch of days is read as
// "from the first day, before the day after the last", so a date stored with a time of day
// still counts on its day.

// The income and expense of a stretch of days, summed exactly; types count by their last two
// characters (EntryType), a type ending in neither (or Null) in neither total.
struct IncomeExpense
{
    Money income;
    Money expense;
    Money balance() const { return income - expense; }
};

// The income and expense of each of `months` months, the first being the month of `first`.
std::vector<IncomeExpense> incomeExpenseByMonth(Connection &db, const QDate &first, int months);

// The expense of one category (a Null category as empty text) over the days from..to.
struct CategorySum
{
    QString category;
    Money sum;
};

// The expense of every category over from..to, the largest first (equal sums by name).
std::vector<CategorySum> expenseByCategory(Connection &db, const QDate &from, const QDate &to);
// The expense of one category over from..to.
Money expenseOf(Connection &db, const QString &category, const QDate &from, const QDate &to);

} // namespace DaySums
