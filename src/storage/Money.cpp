#include "Money.h"

#include "StorageError.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kExactDoubleLimit = qint64(1) << 52;

// Appends one decimal digit to a magnitude, failing beyond the range.
bool pushDigit(quint64 &magnitude, int digit)
{
    // Checks magnitude*10+digit <= kMax without overflowing, using integer division: the bound
    // rounds down, so nothing above kMax is ever accepted.
    if (magnitude > (quint64(kMax) - digit) / 10)
        return false;
    magnitude = magnitude * 10 + digit;
    return true;
}

} // namespace

std::optional<Money> Money::parse(const QString &text, const QLocale &locale)
{
    const QString s = text.trimmed();
    // A locale whose separator is more than one character falls back to '.' and ','.
    const QChar point = locale.decimalPoint().size() == 1 ? locale.decimalPoint().at(0) : u'.';
    const QChar group = locale.groupSeparator().size() == 1 ? locale.groupSeparator().at(0) : u',';

    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';

    quint64 magnitude = 0;
    int intDigits = 0;
    int groupDigits = 0; // digits since the last separator, or since the start
    bool grouped = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            if (!pushDigit(magnitude, c.unicode() - u'0'))
                return std::nullopt;
            ++intDigits;
            ++groupDigits;
        } else if (c == group && c != point) {
            // Thousands only: "1,234" and "12,345,678", not "1,5", "12,50", "1234,567" or ",1".
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    // The last group also needs three digits, so "1,23" is refused while "1,234" gives 12340000
    // units.
    if (grouped && groupDigits != 3)
        return std::nullopt;

    int fracDigits = 0;
    bool roundUp = false;
    if (i < s.size() && s[i] == point) {
        for (++i; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
            const int digit = s[i].unicode() - u'0';
            // Only four fractional digits are kept, the fifth decides rounding, and any after it
            // are ignored: "0.00005" gives 0 and then rounds up to 1 unit.
            if (fracDigits < 4) {
                if (!pushDigit(magnitude, digit))
                    return std::nullopt;
            } else if (fracDigits == 4) {
                roundUp = digit >= 5;
            }
            ++fracDigits;
        }
    }
    // Rejects leftover characters as well as a lone sign or point.
    if (i != s.size() || intDigits + fracDigits == 0)
        return std::nullopt;
    // Pads to exactly four fractional digits: "1.5" has one, so three zeros follow, giving 15000
    // units.
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        if (!pushDigit(magnitude, 0))
            return std::nullopt;
    if (roundUp) {
        // Incrementing kMax would overflow qint64.
        if (magnitude == quint64(kMax))
            return std::nullopt;
        ++magnitude;
    }
    const qint64 units = qint64(magnitude);
    // Negating after rounding makes halves round away from zero: "-0.00005" gives -1.
    return Money(negative ? -units : units);
}

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = value * kScale;
    // Below 2^52 the product is exact enough for llround, so 1.23456 gives 12345.6 and rounds to
    // 12346.
    if (std::fabs(scaled) < double(kExactDoubleLimit))
        return Money(std::llround(scaled));
    // Beyond 2^52 units the product is no longer exact: go through the decimal expansion.
    return parse(QString::number(value, 'f', 12), QLocale::c());
}

double Money::toDouble() const
{
    if (units_ > -kExactDoubleLimit && units_ < kExactDoubleLimit)
        return double(units_) / kScale; // exact operands: the division rounds correctly
    return toString().toDouble();
}

QString Money::toString() const
{
    // Written digit by digit from the end: amounts become text in every statement and grid cell.
    quint64 whole = units_ < 0 ? quint64(0) - quint64(units_) : quint64(units_);
    // -12500 units splits into a whole part of 1 and a fraction of 2500. Trailing zeros are
    // stripped down to 25 with two digits, which gives "-1.25".
    quint64 fraction = whole % kScale;
    whole /= kScale;
    int fractionDigits = 4;
    while (fractionDigits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --fractionDigits;
    }
    char16_t text[32];
    int start = std::size(text);
    for (int i = 0; i < fractionDigits; ++i, fraction /= 10)
        text[--start] = char16_t(u'0' + fraction % 10);
    if (fractionDigits > 0)
        text[--start] = u'.';
    do {
        text[--start] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (units_ < 0)
        text[--start] = u'-';
    return QString::fromUtf16(text + start, std::size(text) - start);
}

QString Money::outOfRangeMessage()
{
    return u"金额超出范围"_s;
}

Money Money::operator+(Money other) const
{
    qint64 sum = 0;
    // The minimum is refused as well, so every result can still be negated and unary minus stays
    // total.
    if (__builtin_add_overflow(units_, other.units_, &sum) ||
        sum == std::numeric_limits<qint64>::min())
        throw StorageError(outOfRangeMessage());
    return Money(sum);
}

Money Money::operator-(Money other) const
{
    return *this + (-other);
}

Money Money::operator-() const
{
    if (units_ == std::numeric_limits<qint64>::min())
        throw StorageError(outOfRangeMessage());
    return Money(-units_);
}

void registerMoneyMetaType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<Money, QString>(&Money::toString);
        QMetaType::registerConverter<Money, double>(&Money::toDouble);
    });
}
