#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <variant>

class Connection;

// The statements of the loans tab, built from the one quoting helper (Sql::), and the totals a
// loan query shows.
namespace LoanSql {

// The two types of loan (借贷类别): lent out by the user, borrowed by the user.
inline const QString kLent = QStringLiteral("借出");
inline const QString kBorrowed = QStringLiteral("借入");

// Every loan, oldest first: what the loans grid shows after a save.
QString allLoans();

// The loans with exactly this date, name, amount and type: the duplicate check of a new loan
// and the loan a repayment belongs to.
QString loanMatch(const QDate &date, const QString &name, Money amount, const QString &type);

// The distinct values of one column of 借贷表 (Null included), in the order the engine gives.
QString distinctValues(const QString &column);

// A column whose name ends in 金额 holds amounts and is compared as one.
bool isMoneyColumn(const QString &column);

// The loans of a date range (both days included), optionally narrowed to the loans whose column
// equals a value: an amount for a money column, a text for any other.
struct LoanQuery
{
    QDate from;
    QDate to;
    QString column; // empty: every loan of the range
    std::variant<QString, Money> value;

    // The loans, oldest first.
    QString select() const;
    // Per type (借出, 借入): the exact sums of 借贷金额 and 已还金额 in ten-thousandths.
    QString totals() const;

private:
    QString condition() const;
};

struct Totals
{
    Money lent;           // 借贷金额 of the 借出 loans
    Money lentRepaid;     // 已还金额 of the 借出 loans
    Money borrowed;       // 借贷金额 of the 借入 loans
    Money borrowedRepaid; // 已还金额 of the 借入 loans
};

// The totals over the loans of the query, summed exactly; a Null amount counts as 0 and a type
// other than 借出 and 借入 in neither.
Totals totals(Connection &db, const LoanQuery &query);

} // namespace LoanSql
