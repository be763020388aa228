#pragma once

#include "Sheet.h"

#include <QString>

// Reads comma-separated text files as spreadsheet programs and payment apps write them.
namespace CsvReader {

// The records of the file, every field that is not empty a Text cell. The bytes are UTF-8
// (with or without byte order marks) or, when they are not valid UTF-8, GB18030. Fields in
// double quotes may hold commas, doubled quotes and line breaks; a row's number is the line it
// starts on. Throws StorageError naming the file for one that cannot be read, is in neither
// encoding, ends inside a quoted field, or passes the limits.
Sheet read(const QString &path, const SheetLimits &limits = {});

// The text of the bytes in the encoding detected as above, without the byte order marks at its
// start; `encoding` gets "UTF-8" or "GB18030". Throws StorageError (naming `path`) when the
// bytes are in neither.
QString decode(const QByteArray &bytes, const QString &path, QString *encoding = nullptr);

} // namespace CsvReader
