#pragma once

#include "AnalysisSql.h"
#include "Connection.h"
#include "Money.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Recordset;

// One group of a query result: a type or a category with the sum of its amounts.
struct Group
{
    QString name;
    Money sum;
};

// The quickest way to read the entries of a date range. Through the date index every entry costs
// a lookup, about four times a row read in table order: a range of a quarter of the table or more
// is read whole, and a range whose entries lie close together in the table (entries are mostly
// added day by day) is read between its lowest and highest rowid. `rowsInRange` is -1 when not
// known yet.
AnalysisSql::Reading readingFor(const std::shared_ptr<Connection> &connection, const QDate &from,
                                const QDate &to, qint64 rowsInRange);

// A statement over a date range, ready to run as the reading says.
Statement prepareReading(Connection &connection, const QString &sql,
                         const AnalysisSql::Reading &reading);

// The groups of a date-ordered result, in the order in which each first appears in it, with
// their exact sums. `amounts` (AnalysisSql, read as `reading` says) gives each entry's group,
// amount and date; `result` is the date-ordered result itself, whose rows settle the order of
// groups that first appear on the same day, and `column` its grouped column. `tick` is called
// now and then as rows go.
std::vector<Group> groupsInOrder(Connection &connection, const QString &amounts,
                                 const AnalysisSql::Reading &reading, const Recordset &result,
                                 const QString &column, const std::function<void()> &tick);
