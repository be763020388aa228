// The staging loader on 100,000 rows. Prints
//   stage_xlsx_100k: ours=… ms baseline=… ms ratio=…
// ours: jizhang-stage's work on a 100,000-row entries workbook written by the program's own
// export (read, check every row, replace the rows of EXCEL收支临时表 in one transaction);
// baseline: raw SQLite inserting the same rows, already in memory, with one prepared statement
// in one transaction.

#include "BenchCommon.h"
#include "JzdbVfs.h"
#include "StageLoader.h"
#include "Workbook.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;

std::vector<Entry> entries()
{
    EntryGenerator generator(kRows);
    std::vector<Entry> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back(generator.next(i));
    return rows;
}

void writeWorkbook(const std::vector<Entry> &rows, const QString &path)
{
    Workbook book;
    const QStringList header = {u"收支日期"_s, u"内容分类"_s, u"收支金额"_s, u"备注"_s,
                                u"收支类别"_s};
    for (int c = 0; c < header.size(); ++c)
        book.write(0, c, header[c]);
    for (int r = 0; r < int(rows.size()); ++r) {
        const Entry &e = rows[r];
        book.write(r + 1, 0, e.date);
        book.write(r + 1, 1, e.category);
        book.write(r + 1, 2, QVariant::fromValue(e.amount));
        book.write(r + 1, 3, e.remark);
        book.write(r + 1, 4, e.type);
    }
    book.saveAs(path);
}

double stageOurs(const QString &folder, const QString &file)
{
    return timed([&] { Stage::run({Stage::Target::Entries, file, folder, false}); });
}

double stageRaw(const QString &staging, const std::vector<Entry> &rows)
{
    return timed([&] {
        sqlite3 *db = rawOpen(staging, jzdb::kVfsName);
        rawExec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE");
        rawExec(db, "DELETE FROM EXCEL收支临时表");
        sqlite3_stmt *insert =
            rawPrepare(db, u"INSERT INTO EXCEL收支临时表 (收支日期, 内容分类, 收支金额, 备注) "
                           u"VALUES (?, ?, ?, ?)"_s);
        for (const Entry &e : rows) {
            const QByteArray date = e.date.toString(Qt::ISODate).toUtf8();
            const QByteArray category = e.category.toUtf8();
            bindText(insert, 1, date);
            bindText(insert, 2, category);
            sqlite3_bind_double(insert, 3, e.amount.toDouble());
            const QByteArray remark = e.remark.toString().toUtf8();
            if (e.remark.isValid())
                bindText(insert, 4, remark);
            else
                sqlite3_bind_null(insert, 4);
            check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        rawExec(db, "COMMIT");
        sqlite3_close_v2(db);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    try {
        jzdb::registerVfs();
        const QString staging = QDir(folder.path()).filePath(u"XLSDB.MDB"_s);
        Schema::createStagingDatabase(staging);
        const std::vector<Entry> rows = entries();
        const QString workbook = QDir(folder.path()).filePath(u"entries.xlsx"_s);
        writeWorkbook(rows, workbook);

        std::vector<double> ours, raw;
        for (int run = 0; run < kRuns; ++run) {
            ours.push_back(stageOurs(folder.path(), workbook));
            raw.push_back(stageRaw(staging, rows));
        }
        print("stage_xlsx_100k", median(ours), median(raw));
    } catch (const StorageError &e) {
        note(e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
