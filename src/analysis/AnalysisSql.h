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

// How a statement over a date range reaches the rows of 收支表: through the date index, a lookup
// per entry, in date order; or by reading the table in its own order, the whole of it or the
// rows between two rowids (bound to the statement as ?1 and ?2), each row much quicker.
struct Reading
{
    enum class Way { ByDate, InTableOrder };
    Way way = Way::ByDate;
    bool bounded = false; // InTableOrder: only the rows from firstRow to lastRow
    qint64 firstRow = 0;
    qint64 lastRow = 0;

    static Reading byDate() { return {}; }
    static Reading wholeTable() { return {Way::InTableOrder, false, 0, 0}; }
    static Reading rows(qint64 first, qint64 last)
    {
        return {Way::InTableOrder, true, first, last};
    }
};

// The number of entries in a date range and the lowest and highest rowid among them (read from
// the date index alone).
QString rangeExtent(const QDate &from, const QDate &to);

// Per entry of the range (of one type): its type (its category) as text, Null as empty text; its
// amount in ten-thousandths, Null as 0; its date. Read by date, the rows come in date order.
QString typeAmounts(const QDate &from, const QDate &to, const Reading &reading);
QString categoryAmounts(const QDate &from, const QDate &to, const QString &type,
                        const Reading &reading);

// Every date that has an entry, each once, in order.
QString entryDates();
// Per entry of a range that belongs to a chart series, in no particular order: its date and its
// amount in ten-thousandths (Null as 0). A series is its type, and a series "总" + two characters
// also takes every type that ends in those two: "总收入" every income, "总支出" every expense.
QString seriesAmounts(const QDate &from, const QDate &to, const QString &series,
                      const Reading &reading);

} // namespace AnalysisSql
