#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;

// The versions of the main database's layout, kept in PRAGMA user_version. Version 0 is the six
// tables with their row counters and indexes; each later version only adds (tables, triggers,
// indexes) and never changes a column of the six, so what they hold moves freely between
// versions. A file is brought up to date by running the missing steps in order, in one
// transaction; a new file is made by running every step on an empty version 0, so a new file and
// an upgraded one are the same by construction.
namespace SchemaVersion {

// 1: jz_daysum, the daily sums of 收支表 kept by triggers. 2: 预算表 and 定期表 (a category's
// budget goes with the category).
inline constexpr int kNewest = 2;

// The message for a file written by a newer program.
QString newerFileMessage();

int of(Connection &db);

struct Table
{
    QString name;
    QStringList columns;
};
// The tables a file of a version holds with the columns the program reads and writes: the six of
// version 0 and those each later step adds.
QList<Table> tablesOf(int version);

// Brings the file to the newest version in one transaction (nothing when it is there already).
// A file newer than the program is refused with newerFileMessage() and left as it is.
// `progress` is called now and then while a step works through many rows.
void upgrade(Connection &db, const std::function<void()> &progress = {});

} // namespace SchemaVersion
