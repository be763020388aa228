/*
 * Builds the analysis window's entries query from a DaySums::Range, passing every value through
 * the Sql helpers and adding a clause only for each filter the range sets.
 */
#include "AnalysisSql.h"

#include "Sql.h"

using namespace Qt::StringLiterals;

namespace AnalysisSql {

namespace {

// column ='value'; the empty value also takes Null.
QString textEquals(const QString &column, const QString &value)
{
    const QString equals = column + u" ="_s + Sql::text(value);
    return value.isEmpty() ? u"("_s + equals + u" OR "_s + column + u" IS NULL)"_s : equals;
}

} // namespace

QString entries(const DaySums::Range &range)
{
    QString sql = u"SELECT * FROM 收支表 WHERE 收支日期 BETWEEN "_s + Sql::date(range.from) +
                  u" AND "_s + Sql::date(range.to);
    // An unset type or category leaves that column unfiltered, while a set empty one still
    // filters.
    if (range.type)
        sql += u" AND "_s + textEquals(u"收支类别"_s, *range.type);
    if (range.category)
        sql += u" AND "_s + textEquals(u"内容分类"_s, *range.category);
    // An empty note adds no clause.
    if (!range.note.isEmpty())
        sql += u" AND "_s + Sql::contains(u"备注"_s, range.note);
    return sql + u" ORDER BY 收支日期"_s;
}

} // namespace AnalysisSql
