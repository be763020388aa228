#pragma once

#include "Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class Recordset;

// The changes the loans tab makes to the current row of a recordset over 借贷表, each saved as
// one UPDATE of that row (or one INSERT), and the repayment log they keep in 清算情况: one
// entry per repayment, "2026/3/15 还款200；", in the order made.
namespace LoanRows {

// A new loan: nothing repaid, the whole amount open, no log.
void add(Recordset &loans, const QDate &date, const QString &name, Money amount,
         const QString &type);

// A repayment: 已还金额 grows by it, 剩余金额 follows, and its entry ends the log.
void repay(Recordset &loan, const QDate &date, Money payment);

// One entry of the log, without its closing "；".
struct Repayment
{
    QString text; // "2026/3/15 还款200"
    Money amount;
    qsizetype start; // where the entry begins in the log
};
// The log's last entry; none when the log does not end with an entry as the program writes it
// (one typed by hand elsewhere, say).
std::optional<Repayment> lastRepayment(const QString &log);

// Takes the log's last repayment back: 已还金额 shrinks by it, 剩余金额 follows, and the entry
// leaves the log (an emptied log is Null again, as before the first repayment).
void undoRepayment(Recordset &loan, const Repayment &last);

// Sets one field the user corrected: a new 借贷金额 moves 剩余金额 along (借贷金额 − 已还金额).
void change(Recordset &loan, const QString &field, const QVariant &value);

} // namespace LoanRows
