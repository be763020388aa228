/*
 * Builds the paths of the program's own files by joining a file name to the host's program folder.
 * The database names come from Schema's constants, read as Latin-1 text, and the readme's name is
 * fixed here.
 */
#pragma once

#include "Host.h"
#include "Schema.h"

#include <QDir>

// The files of the program folder.
namespace ProgramFiles {

inline QString inFolder(const Host &host, const QString &name)
{
    return QDir(host.programFolder()).filePath(name);
}
inline QString mainDb(const Host &host)
{
    return inFolder(host, QString::fromLatin1(Schema::kMainFile));
}
inline QString compactDb(const Host &host)
{
    return inFolder(host, QString::fromLatin1(Schema::kCompactFile));
}
inline QString stagingDb(const Host &host)
{
    return inFolder(host, QString::fromLatin1(Schema::kStagingFile));
}
inline QString readme(const Host &host)
{
    return inFolder(host, QStringLiteral("readme.doc"));
}

} // namespace ProgramFiles
