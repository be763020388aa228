#pragma once

#include "AnalysisSql.h"
#include "Money.h"

#include <QString>

#include <functional>
#include <vector>

class Connection;
class Recordset;

// One group of a query result: a type or a category with the sum of its amounts.
struct Group
{
    QString name;
    Money sum;
};

// How to read a date range holding `part` of `whole` entries (or periods). Through the date
// index every row costs a lookup, about four times a row read in table order, so a range of a
// quarter of the table or more is read whole.
AnalysisSql::Reading readingFor(qint64 part, qint64 whole);

// The groups of a date-ordered result, in the order in which each first appears in it, with
// their exact sums. `amounts` (AnalysisSql, read as `reading` says) gives each entry's group,
// amount and date; `result` is the date-ordered result itself, whose rows settle the order of
// groups that first appear on the same day, and `column` its grouped column. `tick` is called
// now and then as rows go.
std::vector<Group> groupsInOrder(Connection &connection, const QString &amounts,
                                 AnalysisSql::Reading reading, const Recordset &result,
                                 const QString &column, const std::function<void()> &tick);
