#include "Sql.h"

using namespace Qt::StringLiterals;

namespace Sql {

QString text(const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

QString date(const QDate &value)
{
    return u'#' + value.toString(u"yyyy/M/d"_s) + u'#';
}

QString money(Money value)
{
    return value.toString();
}

QString identifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

QString selectAll(const QString &table)
{
    return u"Select * from "_s + table;
}

} // namespace Sql
