#pragma once

#include "Budgets.h"
#include "DaySums.h"
#include "Money.h"

#include <QDate>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class Connection;

// What the overview shows of one month, read from the daily sums, and the rules by which it
// is written.
namespace MonthFigures {

inline constexpr int kLargestSlices = 8; // categories the expense pie shows by name
inline constexpr int kMonthsCharted = 12;

// "2026年12月"
QString monthCaption(const QDate &month);
// "12月": a month along the axis of the twelve months' chart.
QString axisLabel(const QDate &month);

// The slices of the expense pie: the eight largest categories, the rest together as "其他" (a
// category of that name among them), a rest of a single category under its own name.
// `byCategory` comes largest first.
std::vector<DaySums::CategorySum> pieSlices(const std::vector<DaySums::CategorySum> &byCategory);
// "餐饮 1234.5 32.10%": the slice's category, sum and share of the month's expense.
QString sliceLabel(const DaySums::CategorySum &slice, Money expense);

// A budget against the month's expense of its category.
struct BudgetUse
{
    QString category;
    Money budget;
    Money spent;
    Money remaining() const { return budget - spent; }
    bool isOver() const { return Budgets::isOver(spent, budget); }
    // How much of the budget is spent, in whole percent (rounded down); a budget of 0 that has
    // spending counts as beyond any.
    int percent() const;
};

struct Month
{
    QDate month; // its first day
    DaySums::IncomeExpense totals;
    std::vector<DaySums::CategorySum> expenseByCategory; // largest first
    // The twelve months ending with this one, the earliest first.
    std::vector<DaySums::IncomeExpense> lastMonths;
    std::vector<BudgetUse> budgets;
};

// The income and expense of months, kept between reads for as long as nothing has changed the
// file (the engine's data version says so), so that stepping to the next month reads one
// month's sums instead of twelve.
class MonthTotals
{
public:
    std::vector<DaySums::IncomeExpense> of(const std::shared_ptr<Connection> &db,
                                           const QDate &first, int months);

private:
    std::weak_ptr<Connection> db_;
    qint64 version_ = -1;
    std::map<QDate, DaySums::IncomeExpense> known_; // by the first day of the month
};

// The figures of the month of `day`.
Month read(const std::shared_ptr<Connection> &db, const QDate &day, MonthTotals &totals);

} // namespace MonthFigures
