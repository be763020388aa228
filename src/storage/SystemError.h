#pragma once

#include <QString>

// Readable Chinese reasons for the operating system's error numbers, for messages that name a
// file and say why it could not be read or written.
namespace SystemError {

// "没有写入权限", "磁盘空间不足", "已有同名的文件夹" … ; the system's own text for the rest.
QString reason(int error);

// Throws StorageError ("无法读取文件“…”：…") unless `path` is a readable file.
void requireReadableFile(const QString &path);

} // namespace SystemError
