#pragma once

#include <QVariant>

struct sqlite3_stmt;

// How a column's declared type maps to program values:
//   DATE     ISO text yyyy-MM-dd    <-> QDate
//   CURRENCY REAL                   <-> Money
//   TEXT     text                   <-> QString
// Null stays Null both ways; other declared types pass through as the engine holds them.
enum class FieldType { Date, Currency, Text, Other };

namespace FieldCodec {

FieldType fromDeclaredType(const char *declaredType);

// The value of one result column, decoded for its field type.
QVariant read(sqlite3_stmt *stmt, int column, FieldType type);

// Checks and normalises a value the program assigns to a field (a QString typed for a date,
// a double for an amount …). Throws StorageError with a readable message when it does not
// convert or lies outside what a table may hold (isStorableDate, Money::isWithinLimit), so
// nothing half-converted reaches a table.
QVariant normalise(const QVariant &value, FieldType type, const QString &fieldName);

// The engine form of a normalised value: ISO text for dates, the nearest double for money.
// The last guard before a statement: throws StorageError for a date or an amount that no table
// may hold, whoever bound it.
QVariant toEngine(const QVariant &normalised);

// The days a table may hold: 1900-01-01 to 9999-12-31.
bool isStorableDate(const QDate &date);
// What the user reads about a date outside them.
QString dateOutOfRangeMessage();

// yyyy-MM-dd: how the tables hold a date (a valid date of the years 1 to 9999).
QString isoText(const QDate &date);

// Text for grids and lists: dates yyyy/M/d, money in plain decimal, Null as "".
QString display(const QVariant &value);

} // namespace FieldCodec
