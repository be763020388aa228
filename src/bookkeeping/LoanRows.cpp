/*
 * Performs the loans tab's row changes on the current row of a recordset over 借贷表, each wrapped in
 * one saveRow. It also reads the repayment log kept in 清算情况. repay appends one log entry and
 * undoRepayment removes the last one found by lastRepayment, using its start offset; both
 * recompute 已还金额 and 剩余金额 from the row's stored values.
 */
#include "LoanRows.h"

#include "FieldCodec.h"
#include "Recordset.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace LoanRows {

namespace {

// The full-width semicolon closes each log entry; lastRepayment finds entries by it.
const QString kRepaymentEnd = u"；"_s;

// A money field's value; Null counts as 0 (a row written outside the program may hold one).
Money amountOrZero(const Recordset &loan, const QString &field)
{
    const QVariant value = FieldCodec::normalise(loan.value(field), FieldType::Currency, field);
    return value.isNull() ? Money() : value.value<Money>();
}

QVariant money(Money amount)
{
    return QVariant::fromValue(amount);
}

} // namespace

void add(Recordset &loans, const QDate &date, const QString &name, Money amount,
         const QString &type)
{
    loans.addNew();
    saveRow(loans, [&] {
        loans.setValue(u"借贷日期"_s, date);
        loans.setValue(u"借贷姓名"_s, name);
        loans.setValue(u"借贷金额"_s, money(amount));
        loans.setValue(u"已还金额"_s, money(Money()));
        loans.setValue(u"剩余金额"_s, money(amount));
        loans.setValue(u"借贷类别"_s, type);
    });
}

void repay(Recordset &loan, const QDate &date, Money payment)
{
    // For a loan of 1000 with 300 repaid, a payment of 200 gives 已还金额 500 and 剩余金额 500. The new
    // entry is appended after any earlier log text.
    const Money repaid = amountOrZero(loan, u"已还金额"_s) + payment;
    const Money open = amountOrZero(loan, u"借贷金额"_s) - repaid;
    const QString log = loan.value(u"清算情况"_s).toString() + FieldCodec::display(date) +
                        u" 还款"_s + payment.toString() + kRepaymentEnd;
    saveRow(loan, [&] {
        loan.setValue(u"已还金额"_s, money(repaid));
        loan.setValue(u"剩余金额"_s, money(open));
        loan.setValue(u"清算情况"_s, log);
    });
}

std::optional<Repayment> lastRepayment(const QString &log)
{
    static const QRegularExpression entry(
        u"^(\\d{4})/(\\d{1,2})/(\\d{1,2}) 还款(\\d+(?:\\.\\d+)?)$"_s);
    // The log must end in the separator. end is that final separator's index, and start is just
    // past the separator before it; lastIndexOf gives -1 when there is none, so start becomes 0.
    // For "A；B；" the text taken is "B".
    if (!log.endsWith(kRepaymentEnd))
        return std::nullopt;
    const qsizetype end = log.size() - kRepaymentEnd.size();
    const qsizetype start = end > 0 ? log.lastIndexOf(kRepaymentEnd, end - 1) + 1 : 0;
    const QString text = log.mid(start, end - start);
    const QRegularExpressionMatch parts = entry.match(text);
    // Besides the pattern, the captured numbers must form a real date, so a day that does not
    // exist in its month is refused.
    if (!parts.hasMatch() ||
        !QDate(parts.captured(1).toInt(), parts.captured(2).toInt(), parts.captured(3).toInt())
             .isValid())
        return std::nullopt;
    // The amount is parsed in the C locale, so "." is read as the decimal point whatever the
    // default locale is.
    const std::optional<Money> amount = Money::parse(parts.captured(4), QLocale::c());
    if (!amount)
        return std::nullopt;
    return Repayment{text, *amount, start};
}

void undoRepayment(Recordset &loan, const Repayment &last)
{
    const Money repaid = amountOrZero(loan, u"已还金额"_s) - last.amount;
    const Money open = amountOrZero(loan, u"借贷金额"_s) - repaid;
    // Cutting at start drops the last entry and its separator, and leaves the earlier entries each
    // still closed by "；".
    const QString log = loan.value(u"清算情况"_s).toString().left(last.start);
    saveRow(loan, [&] {
        loan.setValue(u"已还金额"_s, money(repaid));
        loan.setValue(u"剩余金额"_s, money(open));
        loan.setValue(u"清算情况"_s, log.isEmpty() ? QVariant() : QVariant(log));
    });
}

void change(Recordset &loan, const QString &field, const QVariant &value)
{
    saveRow(loan, [&] {
        loan.setValue(field, value);
        // Only a new 借贷金额 moves 剩余金额; any other field is set alone.
        if (field == u"借贷金额"_s)
            loan.setValue(u"剩余金额"_s,
                          money(value.value<Money>() - amountOrZero(loan, u"已还金额"_s)));
    });
}

} // namespace LoanRows
