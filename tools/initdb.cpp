// jizhang-initdb [--keep-existing] FOLDER
// Creates the empty database files of a new installation in FOLDER: QMDB.MDB (locked) and
// XLSDB.MDB. An existing file is never overwritten: without --keep-existing the tool then
// creates nothing and exits with status 1; with it, existing files are left as they are.
// Either every missing file is made or none: a failure removes what this run created.

#include "Schema.h"
#include "StorageError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

// Why the argument cannot be the program folder; empty when it can.
QString folderProblem(const QString &argument)
{
    const QFileInfo folder(argument);
    const QString where = QDir::toNativeSeparators(argument);
    if (!folder.exists())
        return u"文件夹不存在：%1"_s.arg(where);
    if (!folder.isDir())
        return u"不是文件夹：%1"_s.arg(where);
    return QString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool keepExisting = args.removeAll(u"--keep-existing"_s) > 0;
    if (args.size() == 1 && args.first().isEmpty())
        say(stderr, u"程序文件夹不能为空。"_s);
    if (args.size() != 1 || args.first().isEmpty() || args.first().startsWith(u'-')) {
        say(stderr, u"用法：jizhang-initdb [--keep-existing] 程序文件夹"_s);
        return 2;
    }
    if (const QString problem = folderProblem(args.first()); !problem.isEmpty()) {
        say(stderr, problem);
        return 1;
    }
    const QDir folder(args.first());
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

    const std::pair<QString, void (*)(const QString &)> files[] = {
        {main, Schema::createMainDatabase}, {staging, Schema::createStagingDatabase}};
    QStringList created;
    try {
        for (const auto &[path, create] : files) {
            if (QFileInfo::exists(path))
                continue;
            create(path);
            created << path;
        }
    } catch (const StorageError &error) {
        for (const QString &path : std::as_const(created))
            QFile::remove(path);
        say(stderr, error.message());
        return 1;
    }
    for (const QString &path : std::as_const(created))
        say(stdout, u"已创建 %1"_s.arg(QDir::toNativeSeparators(path)));
    return 0;
}
