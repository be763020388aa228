// jizhang-stage [--folder DIR] [--dry-run] entries|loans FILE
// Fills EXCEL收支临时表 (entries) or EXCEL借贷临时表 (loans) of XLSDB.MDB from an .xlsx or .csv
// file, replacing the rows the table held. XLSDB.MDB is looked for in the folder of this program
// unless --folder names another. Exit status: 0 loaded, 1 refused (message on stderr), 2 usage.

#include "StageLoader.h"
#include "StorageError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The text with control characters a value may hold (a NUL, a carriage return …) shown as
// visible marks (␀, ␍ …), so that a message is never cut short or garbled on the terminal.
QString visible(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\n' && u != u'\t')
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
    }
    return shown;
}

void say(FILE *stream, const QString &text)
{
    const QByteArray bytes = visible(text).toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

const char16_t kUsage[] =
    u"用法：jizhang-stage [--folder 程序文件夹] [--dry-run] entries|loans 文件\n"
    u"  entries  把 .xlsx 或 .csv 文件载入 EXCEL收支临时表\n"
    u"  loans    把 .xlsx 或 .csv 文件载入 EXCEL借贷临时表\n"
    u"  --folder 暂存数据库 XLSDB.MDB 所在的文件夹（默认为本程序所在的文件夹）\n"
    u"  --dry-run 只检查并报告，不写入";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Stage::Request request;
    request.folder = QCoreApplication::applicationDirPath();
    QStringList positional;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--dry-run") {
            request.dryRun = true;
        } else if (args[i] == u"--folder" && i + 1 < args.size()) {
            request.folder = args[++i];
        } else if (args[i] == u"--help" || args[i] == u"-h") {
            say(stdout, QString::fromUtf16(kUsage));
            return 0;
        } else if (args[i].startsWith(u'-')) {
            say(stderr, QString::fromUtf16(kUsage));
            return 2;
        } else {
            positional << args[i];
        }
    }
    if (positional.size() != 2 || (positional[0] != u"entries" && positional[0] != u"loans")) {
        say(stderr, QString::fromUtf16(kUsage));
        return 2;
    }
    request.target = positional[0] == u"entries" ? Stage::Target::Entries : Stage::Target::Loans;
    request.file = positional[1];

    try {
        for (const QString &line : Stage::run(request))
            say(stdout, line);
    } catch (const StorageError &error) {
        say(stderr, error.message());
        say(stderr, u"没有载入任何数据。"_s);
        return 1;
    }
    return 0;
}
