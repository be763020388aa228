#pragma once

#include <QDate>
#include <QVariant>

class Statement;

// One income or expense entry as the tables 收支表 and 临时表 hold it: date, category, amount,
// note and type. The text columns and the amount may be Null (a Money value otherwise).
struct Entry
{
    QDate date;
    QVariant category;
    QVariant amount;
    QVariant note;
    QVariant type;

    // Whether the entry can be stored and compared: a date a table may hold and an amount that
    // is Null or money within the limit.
    bool isComplete() const;
};
