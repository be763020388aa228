#include "AnalysisSql.h"

#include "Sql.h"

using namespace Qt::StringLiterals;

namespace AnalysisSql {

namespace {

const QString kEntries = u"SELECT * FROM 收支表 WHERE "_s;
const QString kDateOrder = u" ORDER BY 收支日期"_s;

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

// Name, exact sum and first date of each value of a column among the rows a condition keeps.
QString sumsBy(const QString &column, const QString &condition)
{
    return u"SELECT coalesce(%1,''), coalesce(SUM(CAST(round(收支金额*10000) AS INTEGER)),0), "
           u"MIN(收支日期) FROM 收支表 WHERE %2 GROUP BY 1"_s.arg(column, condition);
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

QString typeSums(const QDate &from, const QDate &to)
{
    return sumsBy(u"收支类别"_s, inRange(from, to));
}

QString categorySums(const QDate &from, const QDate &to, const QString &type)
{
    return sumsBy(u"内容分类"_s, inRange(from, to) + u" AND "_s + textEquals(u"收支类别"_s, type));
}

QString entryDates()
{
    return u"SELECT distinct(收支日期)  FROM 收支表 ORDER BY 收支日期"_s;
}

QString dailySums(const QDate &from, const QDate &to)
{
    return u"SELECT 收支日期, 收支类别, SUM(收支金额) FROM 收支表 Where 收支日期 Between "_s +
           Sql::date(from) + u" and "_s + Sql::date(to) +
           u" GROUP BY 收支日期, 收支类别 ORDER BY 收支日期"_s;
}

} // namespace AnalysisSql
