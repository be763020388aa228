#pragma once

#include "Money.h"

#include <QString>

#include <vector>

class Connection;
class Recordset;

// One group of a query result: a type or a category with the sum of its amounts.
struct Group
{
    QString name;
    Money sum;
};

// The groups of a date-ordered result, in the order in which each first appears in it. `sums`
// is a grouping statement (AnalysisSql) giving each group's name, exact sum and first date;
// `result` is the date-ordered result itself, whose rows settle the order of groups that first
// appear on the same day. `column` is the grouped column of `result`.
std::vector<Group> groupsInOrder(Connection &connection, const QString &sums,
                                 const Recordset &result, const QString &column);
