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

// The entries of the range that meet a further condition (none when empty), in date order.
QString entries(const QDate &from, const QDate &to, const QString &condition, const QString &note)
{
    QString sql = u"SELECT * FROM 收支表 WHERE 收支日期 BETWEEN "_s + Sql::date(from) + u" AND "_s +
                  Sql::date(to);
    if (!condition.isEmpty())
        sql += u" AND "_s + condition;
    if (!note.isEmpty())
        sql += u" AND "_s + Sql::contains(u"备注"_s, note);
    return sql + u" ORDER BY 收支日期"_s;
}

} // namespace

QString entriesBetween(const QDate &from, const QDate &to, const QString &note)
{
    return entries(from, to, QString(), note);
}

QString entriesOfType(const QDate &from, const QDate &to, const QString &type, const QString &note)
{
    return entries(from, to, textEquals(u"收支类别"_s, type), note);
}

QString entriesOfCategory(const QDate &from, const QDate &to, const QString &category,
                          const QString &note)
{
    return entries(from, to, textEquals(u"内容分类"_s, category), note);
}

} // namespace AnalysisSql
