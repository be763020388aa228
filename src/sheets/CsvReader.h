#pragma once

#include "Sheet.h"

#include <QString>

// Reads comma-separated text files as spreadsheet programs and payment apps write them.
namespace CsvReader {

// The records of the file, every field a Text cell (Empty when empty). The bytes are UTF-8
// (with or without a byte order mark) or, when they are not valid UTF-8, GB18030. Fields in
// double quotes may hold commas, doubled quotes and line breaks; a row's number is the line it
// starts on. Throws StorageError naming the file for one that cannot be read, is in neither
// encoding, or ends inside a quoted field.
Sheet read(const QString &path);

// The text of the bytes in the encoding detected as above; `encoding` gets "UTF-8" or
// "GB18030". Throws StorageError (naming `path`) when the bytes are in neither.
QString decode(const QByteArray &bytes, const QString &path, QString *encoding = nullptr);

} // namespace CsvReader
