#pragma once

#include <QDate>
#include <QVariant>

class Statement;

// One income or expense entry as the tables 收支表 and 临时表 hold it: date, category, amount,
// note and type. The text columns may be Null; a stored amount is a Money value (a staged row
// may hold a Null or text amount until it is corrected).
struct Entry
{
    QDate date;
    QVariant category;
    QVariant amount;
    QVariant note;
    QVariant type;

    // Whether the entry can be stored and compared: a date a table may hold and an amount that is
    // money within the limit. Without an amount a row is no entry, and a Null amount would never
    // match an equal row again.
    bool isComplete() const;
};
