#include "Compaction.h"

#include "Connection.h"
#include "DbFileHeader.h"
#include "FileOps.h"
#include "Sql.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Compaction {

void writeCompactCopy(Connection &source, const QString &compactPath)
{
    FileOps::removeIfExists(compactPath);
    FileOps::removeIfExists(compactPath + u"-journal"_s);
    source.execute(u"VACUUM INTO "_s + Sql::text(compactPath));
    FileOps::syncFile(compactPath);
}

void verifyCompactCopy(const QString &compactPath)
{
    const auto copy = Connection::openFile(compactPath);
    Statement check = copy->prepare(u"PRAGMA quick_check"_s);
    if (!check.step() || check.text(0) != u"ok"_s)
        throw StorageError(
            u"压缩后的数据库未通过检查：%1"_s.arg(QDir::toNativeSeparators(compactPath)));
}

void putInPlace(const QString &compactPath, const QString &mainPath)
{
    DbFileHeader::lock(compactPath);
    FileOps::syncFile(compactPath);
    FileOps::replace(compactPath, mainPath);
}

void compactAndReplace(Connection &source, const QString &mainPath, const QString &compactPath)
{
    try {
        writeCompactCopy(source, compactPath);
        verifyCompactCopy(compactPath);
        putInPlace(compactPath, mainPath);
    } catch (...) {
        QFile::remove(compactPath);
        throw;
    }
}

void recover(const QString &mainPath, const QString &compactPath)
{
    const bool mainThere = QFileInfo::exists(mainPath);
    if (QFileInfo::exists(compactPath)) {
        if (mainThere)
            FileOps::removeIfExists(compactPath);
        else
            FileOps::replace(compactPath, mainPath);
    }
    FileOps::removeIfExists(compactPath + u"-journal"_s);
}

} // namespace Compaction
