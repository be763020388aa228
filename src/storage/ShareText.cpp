/*
 * Formats a part's share of a total as a percentage with two decimals, in exact 128-bit integer
 * arithmetic.
 */
#include "ShareText.h"

using namespace Qt::StringLiterals;

QString shareText(Money part, Money total)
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
    // Half the divisor is added before dividing. Part 1 of total 3 gives (20000 + 3) / 6 = 3333,
    // so "33.33%".
    const auto hundredths = qint64((2 * magnitude + denominator) / (2 * denominator));
    const QString fraction = QString::number(hundredths % 100).rightJustified(2, u'0');
    // A share that rounds to 0 gets no minus sign.
    return (negative && hundredths ? u"-"_s : QString()) + QString::number(hundredths / 100) +
           u'.' + fraction + u'%';
}
