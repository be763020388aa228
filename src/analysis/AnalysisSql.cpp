#include "AnalysisSql.h"

#include "Sql.h"

using namespace Qt::StringLiterals;

namespace AnalysisSql {

namespace {

const QString kEntries = u"SELECT * FROM 收支表 WHERE "_s;
const QString kDateOrder = u" ORDER BY 收支日期"_s;
const QString kUnits = Sql::units(u"收支金额"_s);

QString inRange(const QDate &from, const QDate &to)
{
    return u"收支日期 BETWEEN "_s + Sql::date(from) + u" AND "_s + Sql::date(to);
}

// column ='value'; the empty value also takes Null.
QString textEquals(const QString &column, const QString &value)
{
    const QString equals = column + u" ="_s + Sql::text(value);
    return value.isEmpty() ? u"("_s + equals + u" OR "_s + column + u" IS NULL)"_s : equals;
}

// The range read as asked. In table order the date is compared as stored: the unary plus keeps
// the engine from the date index and from trying every stored date as a number (the column's
// numeric affinity), which would cost more than reading the row.
QString inRange(const QDate &from, const QDate &to, const Reading &reading)
{
    if (reading.way == Reading::Way::ByDate)
        return inRange(from, to);
    return (reading.bounded ? u"rowid BETWEEN ?1 AND ?2 AND +"_s : u"+"_s) + inRange(from, to);
}

// Group name, amount in ten-thousandths and date of each entry a condition keeps; through the
// date index in date order, which costs nothing more.
QString amountsBy(const QString &column, const QString &condition, const Reading &reading)
{
    return u"SELECT coalesce(%1,''), %2, 收支日期 FROM 收支表 WHERE %3"_s.arg(column, kUnits,
                                                                              condition) +
           (reading.way == Reading::Way::ByDate ? kDateOrder : QString());
}

} // namespace

QString entriesBetween(const QDate &from, const QDate &to)
{
    return kEntries + inRange(from, to) + kDateOrder;
}

QString entriesOfType(const QDate &from, const QDate &to, const QString &type)
{
    return kEntries + inRange(from, to) + u" AND "_s + textEquals(u"收支类别"_s, type) + kDateOrder;
}

QString entriesOfCategory(const QDate &from, const QDate &to, const QString &category)
{
    return kEntries + inRange(from, to) + u" AND "_s + textEquals(u"内容分类"_s, category) +
           kDateOrder;
}

QString rangeExtent(const QDate &from, const QDate &to)
{
    return u"SELECT count(*), min(rowid), max(rowid) FROM 收支表 WHERE "_s + inRange(from, to);
}

QString typeAmounts(const QDate &from, const QDate &to, const Reading &reading)
{
    return amountsBy(u"收支类别"_s, inRange(from, to, reading), reading);
}

QString categoryAmounts(const QDate &from, const QDate &to, const QString &type,
                        const Reading &reading)
{
    return amountsBy(u"内容分类"_s,
                     inRange(from, to, reading) + u" AND "_s + textEquals(u"收支类别"_s, type),
                     reading);
}

QString entryDates()
{
    return u"SELECT distinct(收支日期)  FROM 收支表 ORDER BY 收支日期"_s;
}

QString seriesAmounts(const QDate &from, const QDate &to, const QString &series,
                      const Reading &reading)
{
    QString inSeries = u"收支类别 = "_s + Sql::text(series);
    if (series.startsWith(u'总')) // also every type whose last two characters follow the 总
        inSeries += u" OR substr(收支类别, -2) = "_s + Sql::text(series.mid(1));
    return u"SELECT 收支日期, %1 FROM 收支表 WHERE %2 AND (%3)"_s.arg(
        kUnits, inRange(from, to, reading), inSeries);
}

} // namespace AnalysisSql
