#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Turns the program's Jet-style SQL texts into SQLite texts.
namespace JetDialect {

struct Translated
{
    QString text;           // the SQLite text
    QVariantList arguments; // values lifted out of the text, to bind in order to its ? marks
};

// Date literals #yyyy/M/d# outside quoted strings become ISO text. In a single data statement
// (SELECT, INSERT, UPDATE, DELETE) the literal strings, dates and numbers are lifted out as
// arguments, so texts that differ only in their values share one compiled statement; numbers
// of ORDER BY and GROUP BY (column positions) and strings after AS stay in the text. A text
// with its own parameters is not lifted. Throws StorageError for an invalid date literal.
// With Values::Keep only the dates are rewritten: for scripts run without binding.
enum class Values { Lift, Keep };
Translated translate(const QString &sql, Values values = Values::Lift);

// The shape of "SELECT * | col, col FROM table [WHERE …] [ORDER BY …]": one table, plain
// columns, no grouping or set operations. Rows of such a select are rows of the table.
struct SingleTableSelect
{
    QString table;     // as written (quotes kept), to splice back into statements
    QString tableName; // the bare name
    QString columns;   // "*" or the column list as written
    QString tail;      // everything after the table name, as written ("" for a bare table)
    QString condition; // what follows WHERE, up to ORDER BY ("" without WHERE)
    QString orderBy;   // the list after ORDER BY, to the end of the text ("" without ORDER BY)
};

// A bare table name is read as "SELECT * FROM name".
std::optional<SingleTableSelect> singleTableSelect(const QString &source);

// True when the record source is a bare table name rather than a statement.
bool isBareTableName(const QString &source);

// "yyyy/M/d" or "yyyy-M-d" (the text between # signs) as a date; invalid gives a null date.
QDate parseDateLiteral(QStringView text);

} // namespace JetDialect
