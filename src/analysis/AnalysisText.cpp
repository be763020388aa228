/*
 * Routes the analysis window's type tests, shares, dates and chart values to EntryType, shareText,
 * FieldCodec and JetDialect, and formats two chart labels itself.
 */
#include "AnalysisText.h"

#include "EntryType.h"
#include "FieldCodec.h"
#include "JetDialect.h"
#include "ShareText.h"

using namespace Qt::StringLiterals;

namespace AnalysisText {

bool isIncome(const QString &type)
{
    return EntryType::isIncome(type);
}

bool isExpense(const QString &type)
{
    return EntryType::isExpense(type);
}

QString share(Money part, Money total)
{
    return shareText(part, total);
}

QString pieLabel(const QString &type, Money sum, Money expenseTotal)
{
    return type + u' ' + share(sum, expenseTotal);
}

QString barLabel(const QString &type, Money sum)
{
    return type + u'\r' + (sum.units() < 0 ? QString() : u" "_s) + sum.toString();
}

QString shortDate(const QDate &date)
{
    return FieldCodec::display(date);
}

QDate dateFromText(const QString &text)
{
    // Only the text before the first blank is parsed, so "2024-03-05 00:00:00" reads as
    // 2024-03-05.
    return JetDialect::parseDateLiteral(QStringView(text).trimmed().split(u' ').first());
}

double chartValue(double sum)
{
    // Printing with 15 significant digits and reading back drops binary noise: 0.1 + 0.2 comes
    // back as 0.3.
    return QString::number(sum, 'g', 15).toDouble();
}

} // namespace AnalysisText
