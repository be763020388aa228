#pragma once

#include "Sheet.h"

#include <QString>

// Reads .xlsx workbooks (the zip of XML parts that spreadsheet programs save) through minizip's
// unzip half and QXmlStreamReader.
namespace XlsxReader {

// The first sheet: shared and inline strings, numbers, booleans, dates (numbers whose style has
// a date format, in 1900 or 1904 date systems), formulas by their saved result (or as
// Uncomputed when saved without one), error values, sparse rows and cells, merged ranges.
// Throws StorageError with a readable message naming the file for a file that is missing, not a
// zip, not a workbook, damaged, or beyond the limits.
Sheet readFirstSheet(const QString &path, const SheetLimits &limits = {});

// Whether a number format shows a date or time: the built-in ids 14-22, 45-47 (and the East
// Asian date ids 27-36, 50-58), or a format code with date letters outside quotes and brackets.
bool isDateFormat(int numFmtId, const QString &formatCode);

} // namespace XlsxReader
