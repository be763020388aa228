/*
 * Builds the loans tab's SQL texts from the Sql:: quoting helpers and reads a query's totals per
 * loan type. LoanQuery's select and totals share one condition: the inclusive date range,
 * optionally narrowed by one column.
 */
#include "LoanSql.h"

#include "Connection.h"
#include "Sql.h"

using namespace Qt::StringLiterals;

namespace LoanSql {

namespace {

// The exact sum of a money column in ten-thousandths, Null counting as 0.
QString exactSum(const QString &column)
{
    return u"SUM(%1)"_s.arg(Sql::units(column));
}

} // namespace

QString allLoans()
{
    return u"SELECT * FROM 借贷表 ORDER BY 借贷日期"_s;
}

QString loanMatch(const QDate &date, const QString &name, Money amount, const QString &type)
{
    // Every part is compared with =, so the date, name, amount and type must all match exactly.
    return u"SELECT * FROM 借贷表 WHERE 借贷日期="_s + Sql::date(date) + u" AND 借贷姓名="_s +
           Sql::text(name) + u" AND 借贷金额="_s + Sql::money(amount) + u" AND 借贷类别="_s +
           Sql::text(type);
}

QString distinctValues(const QString &column)
{
    return u"SELECT distinct("_s + Sql::identifier(column) + u")  FROM 借贷表"_s;
}

bool isMoneyColumn(const QString &column)
{
    // Matches 借贷金额, 已还金额 and 剩余金额.
    return column.endsWith(u"金额"_s);
}

QString LoanQuery::condition() const
{
    // BETWEEN includes both end days.
    QString where = u"借贷日期 BETWEEN "_s + Sql::date(from) + u" AND "_s + Sql::date(to);
    if (!column.isEmpty()) {
        // The value is compared as money when it holds Money; otherwise it holds the variant's
        // only other alternative, text.
        const auto *amount = std::get_if<Money>(&value);
        where += u" AND "_s + Sql::identifier(column) + u" = "_s +
                 (amount ? Sql::money(*amount) : Sql::text(std::get<QString>(value)));
    }
    return where;
}

QString LoanQuery::select() const
{
    return u"SELECT * FROM 借贷表 WHERE "_s + condition() + u" ORDER BY 借贷日期"_s;
}

QString LoanQuery::totals() const
{
    // Only the two loan types are summed, one result row for each type present.
    return u"SELECT 借贷类别, "_s + exactSum(u"借贷金额"_s) + u", "_s + exactSum(u"已还金额"_s) +
           u" FROM 借贷表 WHERE "_s + condition() + u" AND 借贷类别 IN ("_s + Sql::text(kLent) +
           u", "_s + Sql::text(kBorrowed) + u") GROUP BY 借贷类别"_s;
}

Totals totals(Connection &db, const LoanQuery &query)
{
    Statement sums = db.prepare(query.totals());
    Totals result;
    // A type with no loans gives no row, and its two sums keep the default Money that Totals
    // starts with.
    while (sums.step()) {
        const Money amount = Money::fromUnits(sums.int64(1));
        const Money repaid = Money::fromUnits(sums.int64(2));
        if (sums.text(0) == kLent) {
            result.lent = amount;
            result.lentRepaid = repaid;
        } else {
            result.borrowed = amount;
            result.borrowedRepaid = repaid;
        }
    }
    return result;
}

} // namespace LoanSql
