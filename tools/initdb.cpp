// jizhang-initdb [--keep-existing] FOLDER
// Creates the empty database files of a new installation in FOLDER: QMDB.MDB (locked) and
// XLSDB.MDB. An existing file is never overwritten: without --keep-existing the tool then
// creates nothing and exits with status 1; with it, existing files are left as they are.

#include "Schema.h"
#include "StorageError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool keepExisting = args.removeAll(u"--keep-existing"_s) > 0;
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        say(stderr, u"用法：jizhang-initdb [--keep-existing] 程序文件夹"_s);
        return 2;
    }
    const QDir folder(args.first());
    if (!folder.exists()) {
        say(stderr, u"文件夹不存在：%1"_s.arg(QDir::toNativeSeparators(folder.path())));
        return 1;
    }
    const QString main = folder.filePath(QString::fromLatin1(Schema::kMainFile));
    const QString staging = folder.filePath(QString::fromLatin1(Schema::kStagingFile));

    bool refused = false;
    for (const QString &path : {main, staging})
        if (QFileInfo::exists(path) && !keepExisting) {
            say(stderr, u"数据库文件已存在，不会覆盖：%1"_s.arg(QDir::toNativeSeparators(path)));
            refused = true;
        }
    if (refused)
        return 1;

    try {
        if (!QFileInfo::exists(main)) {
            Schema::createMainDatabase(main);
            say(stdout, u"已创建 %1"_s.arg(QDir::toNativeSeparators(main)));
        }
        if (!QFileInfo::exists(staging)) {
            Schema::createStagingDatabase(staging);
            say(stdout, u"已创建 %1"_s.arg(QDir::toNativeSeparators(staging)));
        }
    } catch (const StorageError &error) {
        say(stderr, error.message());
        return 1;
    }
    return 0;
}
