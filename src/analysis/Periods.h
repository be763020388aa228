#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// The periods of the line chart: months ("月份", keys yyyy-MM), years ("年份", keys 2016) or
// days ("日期", keys in the short date form).
namespace Periods {

enum class Granularity { Month, Year, Day };

// The granularity a choice names; none for any other text.
std::optional<Granularity> granularity(const QString &choice);

// The key of the period a date falls in.
QString key(const QDate &date, Granularity granularity);

// The days from the first of the start period to the last of the end period (both keys);
// none when a key does not name a period.
std::optional<std::pair<QDate, QDate>> range(Granularity granularity, const QString &startKey,
                                             const QString &endKey);

} // namespace Periods
