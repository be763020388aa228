#pragma once

#include <QDate>
#include <QString>

// The record sources of the analysis window. Every value goes in through the Sql helpers.
namespace AnalysisSql {

// The entries of a date range, both days included, in date order (within a day, in the order
// they were added); with a note text, only those whose 备注 contains it.
QString entriesBetween(const QDate &from, const QDate &to, const QString &note = {});
// … narrowed to one type, or to one category (of whatever type). The empty text also matches
// entries whose type or category is Null: both are listed as the empty text.
QString entriesOfType(const QDate &from, const QDate &to, const QString &type,
                      const QString &note = {});
QString entriesOfCategory(const QDate &from, const QDate &to, const QString &category,
                          const QString &note = {});

} // namespace AnalysisSql
