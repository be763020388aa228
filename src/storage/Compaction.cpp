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

void compactAndReplace(Connection &source, const QString &mainPath, const QString &compactPath)
{
    FileOps::removeIfExists(compactPath);
    FileOps::removeIfExists(compactPath + u"-journal"_s);
    try {
        source.execute(u"VACUUM INTO "_s + Sql::text(compactPath));
        FileOps::syncFile(compactPath);
        {
            const auto copy = Connection::openFile(compactPath);
            Statement check = copy->prepare(u"PRAGMA quick_check"_s);
            if (!check.step() || check.text(0) != u"ok"_s)
                throw StorageError(
                    u"压缩后的数据库未通过检查：%1"_s.arg(QDir::toNativeSeparators(compactPath)));
        }
        DbFileHeader::lock(compactPath);
        FileOps::syncFile(compactPath);
        FileOps::replace(compactPath, mainPath);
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
