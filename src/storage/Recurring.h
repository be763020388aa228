#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <vector>

class Connection;

// Recurring entries, kept in 定期表 (内容分类, 收支金额, 备注, 每月日, 起始日期, 已记到): an
// amount that falls due once a month on a day (a day past the month's end means its last
// day), from a start date on. 已记到 is the last date already put into 临时表; the months up to
// and including its month are done, so changing the day of an entry never puts a month in twice.
namespace Recurring {

struct Entry
{
    qint64 id = 0; // the row's rowid
    QString category;
    Money amount;
    QString note;
    int day = 1; // 1–31
    QDate start;
    QDate recordedUpTo; // null: nothing put in yet
};

// Every recurring entry in the order they were added. A row whose day, start date or amount is
// missing or out of range is left out.
std::vector<Entry> all(Connection &db);
// Adds an entry (its id and recordedUpTo are ignored) and returns its id.
qint64 add(Connection &db, const Entry &entry);
// Stores an entry's category, amount, note, day and start date; what is already put in stays.
void change(Connection &db, const Entry &entry);
void remove(Connection &db, qint64 id);

// The day of a month on which an entry falls: `day`, or the month's last day when it has fewer.
QDate dayInMonth(int year, int month, int day);
// The dates on which the entry falls due up to `today` and that are not put in yet, in order.
std::vector<QDate> dueDates(const Entry &entry, const QDate &today);
// The first date after `today` on which the entry falls due.
QDate nextDate(const Entry &entry, const QDate &today);

struct Occurrence
{
    QDate date;
    Entry entry;
};
// Every occurrence due up to `today`, by date (entries of one date in the order they were added).
std::vector<Occurrence> due(Connection &db, const QDate &today);
// Puts every occurrence due up to `today` into 临时表, each with its own date and the type of its
// category, and moves each entry's 已记到 to its last date put in: all in one transaction.
// Returns how many were put in.
int stageDue(Connection &db, const QDate &today);

// "有 2 笔定期收支到期（房租 3000 元、工资 8000 元），要放入“我要记账”的临时表吗？"; a long list is
// cut short with "…".
QString question(const std::vector<Occurrence> &due);

} // namespace Recurring
