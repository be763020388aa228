/*
 * Converts between dates and the keys of the chart's periods at a chosen granularity. granularity
 * maps a choice text to its enum value, and key names the period a date falls in. range turns a
 * start key and an end key back into the span of days they cover, and gives none when either key
 * cannot be parsed into a valid date.
 */
#include "Periods.h"

#include "AnalysisText.h"

using namespace Qt::StringLiterals;

namespace Periods {

namespace {

// The first day of the month a yyyy-MM key names: the year from its first four characters, the
// month from its last two.
QDate firstOfMonth(const QString &key)
{
    bool yearOk = false, monthOk = false;
    const int year = key.left(4).toInt(&yearOk);
    // For "2016-03" this gives year 2016 and month 3. A month out of range, such as 13, makes
    // QDate invalid, which range turns into none.
    const int month = key.right(2).toInt(&monthOk);
    return yearOk && monthOk ? QDate(year, month, 1) : QDate();
}

QDate dayOfYear(const QString &key, int month, int day)
{
    bool ok = false;
    const int year = key.toInt(&ok);
    return ok ? QDate(year, month, day) : QDate();
}

} // namespace

std::optional<Granularity> granularity(const QString &choice)
{
    if (choice == u"月份"_s)
        return Granularity::Month;
    if (choice == u"年份"_s)
        return Granularity::Year;
    if (choice == u"日期"_s)
        return Granularity::Day;
    return std::nullopt;
}

QString key(const QDate &date, Granularity granularity)
{
    switch (granularity) {
    case Granularity::Month:
        return date.toString(u"yyyy-MM"_s);
    case Granularity::Year:
        return QString::number(date.year());
    case Granularity::Day:
        // Day keys share the short date form with the rest of the analysis, so dateFromText in
        // range can read them back.
        break;
    }
    return AnalysisText::shortDate(date);
}

std::optional<std::pair<QDate, QDate>> range(Granularity granularity, const QString &startKey,
                                             const QString &endKey)
{
    QDate start, end;
    switch (granularity) {
    case Granularity::Month:
        start = firstOfMonth(startKey);
        // The last day of the end month: for "2016-02", 2016-03-01 less one day gives 2016-02-29.
        end = firstOfMonth(endKey).addMonths(1).addDays(-1);
        break;
    case Granularity::Year:
        start = dayOfYear(startKey, 1, 1);
        end = dayOfYear(endKey, 12, 31);
        break;
    case Granularity::Day:
        start = AnalysisText::dateFromText(startKey);
        end = AnalysisText::dateFromText(endKey);
        break;
    }
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return std::pair{start, end};
}

} // namespace Periods
