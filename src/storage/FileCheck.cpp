/*
 * Checks that a path the user named exists, is no folder and is readable, turning the first
 * failing condition into an errno code so that StorageError can carry the system's reason text.
 */
#include "FileCheck.h"

#include "StorageError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace FileCheck {

void requireReadable(const QString &path)
{
    const QFileInfo info(path);
    const int error = !info.exists()       ? ENOENT
                      : info.isDir()       ? EISDIR
                      : !info.isReadable() ? EACCES
                                           : 0;
    if (error)
        throw StorageError(u"无法读取文件“%1”：%2"_s.arg(QDir::toNativeSeparators(path),
                                                         StorageError::systemReason(error)));
}

} // namespace FileCheck
