/*
 * Turns values into SQL literal text: strings, dates, money, identifiers and LIKE patterns, each
 * quoted or escaped by hand.
 */
#include "Sql.h"

using namespace Qt::StringLiterals;

namespace Sql {

QString text(const QString &value)
{
    QString quoted = value;
    // Doubling every apostrophe is the whole escape: O'Neil becomes 'O''Neil'.
    quoted.replace(u'\'', u"''"_s);
    return u'\'' + quoted + u'\'';
}

QString date(const QDate &value)
{
    // #yyyy/M/d#, written digit by digit: every statement with a date passes here.
    int parts[3] = {0, 0, 0};
    value.getDate(&parts[0], &parts[1], &parts[2]);
    QChar text[12];
    qsizetype n = 0;
    text[n++] = u'#';
    // The year is always four digits, while month and day have no leading zero: 2024-03-05 gives
    // #2024/3/5#.
    for (int scale = 1000; scale > 0; scale /= 10)
        text[n++] = QChar(u'0' + parts[0] / scale % 10);
    for (int part = 1; part < 3; ++part) {
        text[n++] = u'/';
        if (parts[part] >= 10)
            text[n++] = QChar(u'0' + parts[part] / 10);
        text[n++] = QChar(u'0' + parts[part] % 10);
    }
    text[n++] = u'#';
    return QString(text, n);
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

QString units(const QString &column)
{
    // Null becomes 0 before scaling and the product is rounded to a whole number. At
    // ten-thousandths, 12.5 gives 125000.
    return u"CAST(round(coalesce(%1, 0) * %2) AS INTEGER)"_s.arg(column).arg(Money::kScale);
}

QString likePattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'%';
    for (const QChar c : text) {
        // Together with ESCAPE '\' in contains, the text 50% is found literally: its pattern is
        // %50\%%.
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return escaped + u'%';
}

QString contains(const QString &column, const QString &text)
{
    return column + u" LIKE "_s + Sql::text(likePattern(text)) + u" ESCAPE '\\'"_s;
}

QString selectAll(const QString &table)
{
    return u"Select * from "_s + table;
}

} // namespace Sql
