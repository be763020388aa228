#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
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

// --- reading ---------------------------------------------------------------------------------

// The entries a reading takes: a date range, both days included, and when set only one type,
// only one category (the empty text also takes Null) and only the entries whose 备注 contains
// a text (Latin letters in either case; every character stands for itself). The sums know
// nothing of notes: a range with a note reads the entries themselves.
struct Range
{
    QDate from;
    QDate to;
    std::optional<QString> type;
    std::optional<QString> category;
    QString note;
};

enum class By { Type, Category };

// A group of entries: its type or category (Null as the empty text), the exact sum of their
// amounts and their number.
struct Group
{
    QString name;
    Money sum;
    qint64 entries = 0;
};

struct Groups
{
    // In the order of first appearance among the range's entries read by date and, within a
    // day, in the order they were added.
    std::vector<Group> groups;
    qint64 entries = 0; // of every group
};

// The groups of a range's entries. `tick` is called now and then while entries are read.
Groups groups(Connection &db, const Range &range, By by, const std::function<void()> &tick = {});

// The sum of each day of a range that has entries of the types `takes` accepts (asked once per
// type, Null as the empty text), in no particular order; a day may come more than once.
struct DaySum
{
    QDate day;
    Money sum;
};
std::vector<DaySum> daily(Connection &db, const QDate &from, const QDate &to,
                          const std::function<bool(const QString &type)> &takes);

// The groups of each month (yyyy-MM) of a range that has entries, months in order.
struct MonthGroups
{
    QString month;
    std::vector<Group> groups;
};
std::vector<MonthGroups> months(Connection &db, const Range &range, By by);

// Every day that has an entry, each once, in order (one column, a Null date first when some
// entry has none).
QString datesSql();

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
