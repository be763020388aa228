#include "AnalysisText.h"

#include "FieldCodec.h"
#include "JetDialect.h"

using namespace Qt::StringLiterals;

namespace AnalysisText {

bool isIncome(const QString &type)
{
    return type.endsWith(u"收入"_s);
}

bool isExpense(const QString &type)
{
    return type.endsWith(u"支出"_s);
}

QString share(Money part, Money total)
{
    if (total.units() == 0)
        return u"0.00%"_s;
    // Hundredths of a percent, rounded half away from zero, exactly (no double in between).
    __int128 numerator = __int128(part.units()) * 10000;
    __int128 denominator = total.units();
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const bool negative = numerator < 0;
    const __int128 magnitude = negative ? -numerator : numerator;
    const auto hundredths = qint64((2 * magnitude + denominator) / (2 * denominator));
    const QString fraction = QString::number(hundredths % 100).rightJustified(2, u'0');
    return (negative && hundredths ? u"-"_s : QString()) + QString::number(hundredths / 100) +
           u'.' + fraction + u'%';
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
    return JetDialect::parseDateLiteral(QStringView(text).trimmed().split(u' ').first());
}

double chartValue(double sum)
{
    return QString::number(sum, 'g', 15).toDouble();
}

} // namespace AnalysisText
