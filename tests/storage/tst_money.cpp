/*
 * Checks Money, a fixed-point amount held as a qint64 count of ten-thousandths. The tests cover
 * parsing text under a locale's grouping rules, formatting without trailing zeros, converting to
 * and from double, and addition that throws StorageError on overflow. Each *_data function feeds
 * rows by name to the slot of the same name through QFETCH. QTEST_APPLESS_MAIN runs the slots
 * without creating an application object.
 */
#include "Money.h"
#include "StorageError.h"

#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

class MoneyTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void doubleRoundTrip_data();
    void doubleRoundTrip();
    void arithmeticOverflow();
};

void MoneyTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The expected count of ten-thousandths, e.g. "0.1" gives 1000 and "12.50" gives 125000. It is
    // written as 0 on refused rows because it is only compared when valid is true.
    QTest::addColumn<qint64>("units");

    QTest::newRow("tenth") << u"0.1"_s << true << qint64(1000);
    QTest::newRow("cents, trailing zero") << u"12.50"_s << true << qint64(125000);
    QTest::newRow("negative whole") << u"-3"_s << true << qint64(-30000);
    // qint64's maximum, 9223372036854775807 units, reads as 922337203685477.5807. One unit more
    // cannot be held, so the next row must be refused rather than wrap.
    QTest::newRow("maximum") << u"922337203685477.5807"_s << true
                             << std::numeric_limits<qint64>::max();
    QTest::newRow("one unit over maximum") << u"922337203685477.5808"_s << false << qint64(0);
    QTest::newRow("overflow") << u"99999999999999999999"_s << false << qint64(0);
    // The lowest accepted amount is the negated maximum, not qint64's minimum.
    // "-922337203685477.5808", which equals the minimum, is refused like its positive twin.
    QTest::newRow("negative maximum")
        << u"-922337203685477.5807"_s << true << -std::numeric_limits<qint64>::max();
    QTest::newRow("below minimum") << u"-922337203685477.5808"_s << false << qint64(0);
    // In the Chinese/China locale a comma is only a group separator in groups of exactly three. So
    // "1,5" and "12,50" are refused instead of being read as decimal points.
    QTest::newRow("grouping") << u"1,234.5"_s << true << qint64(12345000);
    QTest::newRow("grouped millions") << u"-1,234,567.5"_s << true << qint64(-12345675000);
    QTest::newRow("a comma as decimal point") << u"1,5"_s << false << qint64(0);
    QTest::newRow("a comma before cents") << u"12,50"_s << false << qint64(0);
    QTest::newRow("commas between single digits") << u"1,2,3"_s << false << qint64(0);
    QTest::newRow("first group of four") << u"1234,567"_s << false << qint64(0);
    QTest::newRow("last group of four") << u"1,234,5678"_s << false << qint64(0);
    QTest::newRow("two commas") << u"1,,234"_s << false << qint64(0);
    QTest::newRow("comma in the fraction") << u"1.234,5"_s << false << qint64(0);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("lone point") << u"."_s << false << qint64(0);
    QTest::newRow("two points") << u"1.2.3"_s << false << qint64(0);
    QTest::newRow("leading point") << u".5"_s << true << qint64(5000);
    QTest::newRow("trailing point") << u"5."_s << true << qint64(50000);
    QTest::newRow("blanks around") << u" 8.25 "_s << true << qint64(82500);
    // Digits past the fourth are rounded half away from zero. 0.00005 is half a unit and becomes
    // 1, 0.000049 becomes 0, and -0.00005 becomes -1.
    QTest::newRow("fifth digit rounds up") << u"0.00005"_s << true << qint64(1);
    QTest::newRow("fifth digit rounds down") << u"0.000049"_s << true << qint64(0);
    QTest::newRow("negative rounds away from zero") << u"-0.00005"_s << true << qint64(-1);
    // The fifth digit rounds this up to 5808 units past the last whole unit, one beyond the
    // maximum. The amount is therefore refused, not clamped.
    QTest::newRow("rounding at maximum overflows")
        << u"922337203685477.58075"_s << false << qint64(0);
    QTest::newRow("separator first") << u",12"_s << false << qint64(0);
    QTest::newRow("separator last") << u"12,"_s << false << qint64(0);
    QTest::newRow("pasted text") << u"12元"_s << false << qint64(0);
    QTest::newRow("sign only") << u"-"_s << false << qint64(0);
    QTest::newRow("exponent") << u"1e3"_s << false << qint64(0);
}

void MoneyTest::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    // parse returns an empty optional for refused text, so has_value() is compared with valid
    // before units are read.
    const auto money = Money::parse(text, QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(money.has_value(), valid);
    if (valid)
        QCOMPARE(money->units(), units);
}

void MoneyTest::format_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << qint64(2000000) << u"200"_s;
    QTest::newRow("trailing zeros dropped") << qint64(125000) << u"12.5"_s;
    QTest::newRow("negative") << qint64(-37500) << u"-3.75"_s;
    QTest::newRow("zero") << qint64(0) << u"0"_s;
    QTest::newRow("one unit") << qint64(1) << u"0.0001"_s;
    QTest::newRow("negative fraction only") << qint64(-5000) << u"-0.5"_s;
    QTest::newRow("maximum") << std::numeric_limits<qint64>::max() << u"922337203685477.5807"_s;
}

void MoneyTest::format()
{
    QFETCH(qint64, units);
    QFETCH(QString, text);
    QCOMPARE(Money::fromUnits(units).toString(), text);
    // The formatted text must parse back under the C locale to the same units. This keeps toString
    // output readable without any particular locale.
    QCOMPARE(Money::parse(text, QLocale::c())->units(), units);
}

void MoneyTest::doubleRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("tenth") << u"0.1"_s;
    QTest::newRow("cents") << u"19.99"_s;
    QTest::newRow("four decimals") << u"-1234.5678"_s;
    QTest::newRow("large") << u"123456789012.3456"_s;
    QTest::newRow("huge") << u"900000000000000.5"_s;
}

// Stored amounts are doubles: the same text must always give the same double and come back.
void MoneyTest::doubleRoundTrip()
{
    QFETCH(QString, text);
    const Money money = *Money::parse(text, QLocale::c());
    QCOMPARE(money.toDouble(), text.toDouble());
    QCOMPARE(Money::fromDouble(money.toDouble())->units(), money.units());
}

void MoneyTest::arithmeticOverflow()
{
    const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
    QCOMPARE((Money::fromUnits(5) + Money::fromUnits(-7)).units(), qint64(-2));
    QVERIFY_THROWS_EXCEPTION(StorageError, max + Money::fromUnits(1));
    // fromDouble returns no value instead of throwing, both for a double far beyond the qint64
    // range and for NaN.
    QVERIFY(!Money::fromDouble(1e300));
    QVERIFY(!Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    // Ten times 0.1 summed as money is exactly 1 (as doubles it is 0.99999999999999989).
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += *Money::parse(u"0.1"_s, QLocale::c());
    QCOMPARE(sum.toString(), u"1"_s);
}

QTEST_APPLESS_MAIN(MoneyTest)
#include "tst_money.moc"
