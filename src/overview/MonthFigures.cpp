/*
 * Turns the daily sums into the figures of one month: its caption and axis label, the expense
 * pie's slices and labels, how much of each budget is used, and the totals of the twelve months
 * charted. read is the entry point. It moves the day to the first of its month and gets the twelve
 * months' totals through a MonthTotals that the caller keeps between calls, so months already read
 * are not read again. It then reads the month's expense by category and pairs every budget with
 * what that category spent.
 */
#include "MonthFigures.h"

#include "Connection.h"
#include "ShareText.h"

#include <QHash>

#include <limits>

using namespace Qt::StringLiterals;

namespace MonthFigures {

namespace {

const QString kRest = u"其他"_s;

} // namespace

QString monthCaption(const QDate &month)
{
    return u"%1年%2月"_s.arg(month.year()).arg(month.month());
}

QString axisLabel(const QDate &month)
{
    return u"%1月"_s.arg(month.month());
}

std::vector<DaySums::CategorySum> pieSlices(const std::vector<DaySums::CategorySum> &byCategory)
{
    std::vector<DaySums::CategorySum> slices;
    std::vector<DaySums::CategorySum> rest;
    for (const DaySums::CategorySum &category : byCategory) {
        // A category already named like the rest slice never gets a slice of its own, so it joins
        // the rest; once eight slices are named, every later category goes to the rest as well.
        const bool named = category.category != kRest && int(slices.size()) < kLargestSlices;
        (named ? slices : rest).push_back(category);
    }
    // A single leftover category keeps its own name; two or more are summed into one rest slice.
    // For example, ten categories give eight named slices and one rest made of the last two.
    if (rest.size() == 1) {
        slices.push_back(rest.front());
    } else if (!rest.empty()) {
        Money sum;
        for (const DaySums::CategorySum &category : rest)
            sum += category.sum;
        slices.push_back({kRest, sum});
    }
    return slices;
}

QString sliceLabel(const DaySums::CategorySum &slice, Money expense)
{
    return slice.category + u' ' + slice.sum.toString() + u' ' + shareText(slice.sum, expense);
}

int BudgetUse::percent() const
{
    if (budget.units() <= 0)
        return spent.units() > 0 ? std::numeric_limits<int>::max() : 0;
    // The product spent × 100 is taken in 128 bits so large sums cannot overflow before the
    // division. For example, 1234 units spent of a 1000-unit budget gives 123400 / 1000 = 123,
    // rounded down.
    const __int128 hundredfold = __int128(spent.units()) * 100 / budget.units();
    // Negative spending clamps to 0, and a share beyond the range of int clamps to its maximum.
    return int(std::clamp<__int128>(hundredfold, 0, std::numeric_limits<int>::max()));
}

std::vector<DaySums::IncomeExpense> MonthTotals::of(const std::shared_ptr<Connection> &db,
                                                    const QDate &first, int months)
{
    Statement version = db->prepare(u"PRAGMA data_version"_s);
    version.step();
    // The kept totals are dropped when a different connection is passed or the engine's data
    // version has moved since the last call, so sums are never served from an older state of the
    // file.
    if (db_.lock() != db || version.int64(0) != version_) {
        known_.clear();
        db_ = db;
        version_ = version.int64(0);
    }
    // The months not known yet lie in one run: read them with one query.
    QDate from, to;
    for (int m = 0; m < months; ++m) {
        if (const QDate month = first.addMonths(m); !known_.contains(month)) {
            from = from.isValid() ? from : month;
            to = month;
        }
    }
    if (from.isValid()) {
        // The query covers the whole span from the first to the last unknown month, so known
        // months between them are read again. For example, unknown March and May give run = 3,
        // which rereads April. The result is indexed by its offset from `from`.
        const int run = (to.year() - from.year()) * 12 + to.month() - from.month() + 1;
        const auto read = DaySums::incomeExpenseByMonth(*db, from, run);
        for (int m = 0; m < run; ++m)
            known_[from.addMonths(m)] = read[m];
    }
    std::vector<DaySums::IncomeExpense> totals;
    for (int m = 0; m < months; ++m)
        totals.push_back(known_.at(first.addMonths(m)));
    return totals;
}

Month read(const std::shared_ptr<Connection> &db, const QDate &day, MonthTotals &totals)
{
    Month figures;
    figures.month = QDate(day.year(), day.month(), 1);
    // The first day of the next month minus one day; for February 2024 that is 1 March − 1 day =
    // 29 February.
    const QDate last = figures.month.addMonths(1).addDays(-1);
    // The span starts eleven months back, so December 2026 gives January to December 2026,
    // earliest first, and its last entry is the month itself.
    figures.lastMonths = totals.of(db, figures.month.addMonths(1 - kMonthsCharted), kMonthsCharted);
    figures.totals = figures.lastMonths.back();
    figures.expenseByCategory = DaySums::expenseByCategory(*db, figures.month, last);

    QHash<QString, Money> spent;
    for (const DaySums::CategorySum &category : figures.expenseByCategory)
        spent.insert(category.category, category.sum);
    for (const Budgets::Budget &budget : Budgets::all(*db))
        figures.budgets.push_back({budget.category, budget.monthly, spent.value(budget.category)});
    return figures;
}

} // namespace MonthFigures
