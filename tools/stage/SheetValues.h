#pragma once

#include "Money.h"
#include "Sheet.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Reading spreadsheet cells as staging values, with refusals that name the file row and column.
namespace SheetValues {

// The workbook's first sheet (.xlsx: a zip file) or the records of a CSV file (anything else).
Sheet readFile(const QString &path);

// A header name as written, without padding blanks or tabs, full-width brackets as ASCII.
QString headerName(const SheetCell &cell);

// Columns of a header row by name: for each wanted name its column index, or -1. Throws
// StorageError when a wanted name stands in two columns.
std::vector<int> locate(const SheetRow &header, const QStringList &names);

// Refuses merged cells from `fromRow` (a file row) on: one value would stand for several cells.
void refuseMerges(const Sheet &sheet, int fromRow);

// A refusal of one cell: "第 5 行 C 列（收支金额）：<reason>".
[[noreturn]] void refuse(const SheetRow &row, int column, const QString &columnName,
                         const QString &reason);

// Dates: a date cell, or text yyyy/M/d, yyyy-M-d, yyyy.M.d or yyyy年M月d日, optionally followed
// by a time of day (H:mm or H:mm:ss), which is dropped.
QDate parseDate(const QString &text);
// Amounts: a number, or text with optional sign, grouping commas, blanks and currency signs
// (¥ ￥ $ 元).
std::optional<Money> parseMoney(const QString &text);

// The cell as a value of the kind, Null when the cell is blank. Throws (via refuse) when the
// cell does not convert, naming the row, the column and what was found: a date must be a day
// from 1900-01-01 to 9999-12-31, an amount below 10^11 (1000亿) either way.
QVariant dateValue(const SheetRow &row, int column, const QString &columnName);
QVariant moneyValue(const SheetRow &row, int column, const QString &columnName);
QVariant textValue(const SheetRow &row, int column, const QString &columnName);

} // namespace SheetValues
