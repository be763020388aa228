#pragma once

#include <QString>

// A check before reading a file the user named.
namespace FileCheck {

// Throws StorageError ("无法读取文件“…”：<reason>") unless `path` is a readable file.
void requireReadable(const QString &path);

} // namespace FileCheck
