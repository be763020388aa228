#pragma once

#include <QDate>
#include <QString>

// The statements of the analysis window. Every value goes in through the Sql helpers.
namespace AnalysisSql {

// The entries of a date range, both days included, in date order.
QString entriesBetween(const QDate &from, const QDate &to);
// … narrowed to one type, or to one category (of whatever type). The empty text also matches
// entries whose type or category is Null: both are listed as the empty text.
QString entriesOfType(const QDate &from, const QDate &to, const QString &type);
QString entriesOfCategory(const QDate &from, const QDate &to, const QString &category);

// Per type of the range (per category of one type): the name (Null as empty text), the exact
// sum in ten-thousandths (a Null amount counts as 0) and the first date, as groupsInOrder()
// reads them.
QString typeSums(const QDate &from, const QDate &to);
QString categorySums(const QDate &from, const QDate &to, const QString &type);

// Every date that has an entry, each once, in order.
QString entryDates();
// Per day and type of a range, in date order: 收支日期, 收支类别 and the sum of the amounts as
// a double (the line chart keeps double sums).
QString dailySums(const QDate &from, const QDate &to);

} // namespace AnalysisSql
