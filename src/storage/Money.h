#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>

#include <compare>
#include <optional>

// An amount of money: a signed 64-bit count of ten-thousandths (four fractional digits), the
// range of ±922,337,203,685,477.5807. Every amount the program stores or compares goes through
// this type so that equal decimal texts always give equal stored values.
class Money
{
public:
    static constexpr qint64 kScale = 10000;
    // Amounts the program takes in stay below 10^11 (1000亿) either way: tables hold the double
    // nearest the value, which is exact to four decimals only below about 9×10^11, and sums of
    // many such amounts must still fit in 64 bits.
    static constexpr qint64 kLimitUnits = 100'000'000'000LL * kScale;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }

    // User text in the given locale: optional sign, digits optionally grouped by thousands
    // ("1,234,567": a first group of one to three digits, then groups of exactly three), an
    // optional decimal point and fraction. A fifth fractional digit rounds half
    // away from zero. Empty text, a lone point, several points and out-of-range values give none.
    static std::optional<Money> parse(const QString &text, const QLocale &locale = QLocale());
    // The amount nearest a stored double, rounded to four decimals; none when out of range.
    static std::optional<Money> fromDouble(double value);

    constexpr qint64 units() const { return units_; }
    constexpr bool isWithinLimit() const { return units_ > -kLimitUnits && units_ < kLimitUnits; }
    // What the user reads when an amount is beyond that limit or a sum beyond the range.
    static QString outOfRangeMessage();
    // The double nearest the decimal value: what every table stores.
    double toDouble() const;
    // Plain decimal text: no grouping, no currency sign, no trailing fractional zeros.
    QString toString() const;

    // Overflow-checked arithmetic (throws StorageError beyond the range).
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money operator-() const;

    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(qint64 units) : units_(units) {}
    qint64 units_ = 0;
};

Q_DECLARE_METATYPE(Money)

// Registers the QVariant conversions Money <-> QString/double (idempotent).
void registerMoneyMetaType();
