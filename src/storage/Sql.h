#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

// The one place where values become SQL text. Every statement that carries a value is built
// from these pieces, so no value can change a statement's meaning.
namespace Sql {

// 'text' with every apostrophe doubled.
QString text(const QString &value);
// #yyyy/M/d#, the short date form the dialect reads back as the same date.
QString date(const QDate &value);
// Plain decimal: 200, 12.5, -3.75.
QString money(Money value);
// "name" for identifiers taken from the engine (field names), quotes doubled.
QString identifier(const QString &name);

// A money column's value as a whole number of ten-thousandths (Null as 0), the form in which
// amounts are summed exactly: SUM(Sql::units(u"收支金额"_s)).
QString units(const QString &column);

// A LIKE pattern that finds the text anywhere, every character taken as itself (%, _ and the
// backslash escaped with a backslash): for `column LIKE pattern ESCAPE '\'`.
QString likePattern(const QString &text);
// column LIKE '%text%' ESCAPE '\': the column contains the text, Latin letters in either case.
QString contains(const QString &column, const QString &text);

// "Select * from " + table: the record source of a whole table.
QString selectAll(const QString &table);

} // namespace Sql
