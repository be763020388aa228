// The staging loader on 100,000 rows. Prints
//   stage_xlsx_100k: ours=… ms baseline=… ms ratio=…
//   stage_bill_100k: ours=… ms baseline=… ms ratio=…
// stage_xlsx_100k: jizhang-stage's work on a 100,000-row entries workbook written by the
// program's own export (read, check every row, replace the rows of EXCEL收支临时表 in one
// transaction) against raw SQLite inserting the same rows, already in memory, with one prepared
// statement in one transaction.
// stage_bill_100k: staging a 100,000-row WeChat Pay bill (CSV with its preamble, the starter
// category map checked against QMDB.MDB, a few rows of each kind left out) against the ordinary
// staging of the same rows as a plain staging-layout CSV.

#include "BenchCommon.h"
#include "JzdbVfs.h"
#include "StageLoader.h"
#include "Workbook.h"

#include <QDateTime>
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

// A WeChat bill of kRows rows as the app exports it: merchants of the starter map and others,
// one row in fifty a transfer, a refund or a zero amount. Also writes the rows it stages as a
// plain staging-layout CSV (categories as the map gives them) for the baseline.
void writeBill(const QString &bill, const QString &plain)
{
    const char16_t *const merchants[] = {u"星巴克",   u"美团外卖", u"滴滴出行",     u"中国移动",
                                         u"永辉超市", u"某某小店", u"O'Brien 面包", u"国家电网",
                                         u"猫眼电影", u"张三"};
    const char16_t *const categories[] = {u"餐饮",   u"餐饮",     u"交通",     u"通讯",
                                          u"日用品", u"其他支出", u"其他支出", u"水电燃气",
                                          u"娱乐",   u"其他支出"};
    QString text = u"微信支付账单明细,,,,,,,,,,\n起始时间：[2015-01-01 00:00:00] 终止时间："
                   u"[2024-12-31 23:59:59],,,,,,,,,,\n,,,,,,,,,,\n-------------微信支付账单明细列表"
                   u"-------------,,,,,,,,,,\n交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方"
                   u"式,当前状态,交易单号,商户单号,备注\n"_s;
    QString staged = u"收支日期,内容分类,收支金额,备注\n"_s;
    std::mt19937 random(5);
    for (int i = 0; i < kRows; ++i) {
        const QDateTime when(QDate(2015, 1, 1).addDays(qint64(i) * 3653 / kRows),
                             QTime(8 + i % 12, i % 60, 0));
        const int m = random() % std::size(merchants);
        const QString merchant = QString::fromUtf16(merchants[m]);
        const QString item = u"订单%1"_s.arg(random() % 10000); // too short to hold 12306
        const Money amount = Money::fromUnits(qint64(1 + random() % 100000) * 100);
        const int kind = i % 50;
        const QString direction = kind == 1 ? u"/"_s : u"支出"_s;
        const QString status = kind == 2 ? u"已全额退款"_s : u"支付成功"_s;
        const QString shown = kind == 3 ? u"0.00"_s : amount.toString();
        text += u"%1,商户消费,%2,%3,%4,¥%5,零钱,%6,42000%7\t,10%7\t,/\n"_s.arg(
            when.toString(u"yyyy-MM-dd HH:mm:ss"_s), merchant, item, direction, shown, status,
            QString::number(i));
        if (kind > 3 || kind == 0)
            staged += u"%1,%2,%3,%4 · %5\n"_s.arg(when.date().toString(u"yyyy/M/d"_s),
                                                  QString::fromUtf16(categories[m]),
                                                  amount.toString(), merchant, item);
    }
    for (const auto &[path, content] : {std::pair{bill, text}, std::pair{plain, staged}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content.toUtf8()) < 0)
            throw StorageError(u"cannot write %1"_s.arg(path));
    }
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

        Schema::createMainDatabase(QDir(folder.path()).filePath(u"QMDB.MDB"_s));
        QFile::copy(QStringLiteral(JZ_BILL_MAP), QDir(folder.path()).filePath(u"账单分类.csv"_s));
        const QString bill = QDir(folder.path()).filePath(u"微信支付账单.csv"_s);
        const QString plain = QDir(folder.path()).filePath(u"plain.csv"_s);
        writeBill(bill, plain);
        std::vector<double> billOurs, billPlain;
        for (int run = 0; run < kRuns; ++run) {
            billOurs.push_back(stageOurs(folder.path(), bill));
            billPlain.push_back(stageOurs(folder.path(), plain));
        }
        print("stage_bill_100k", median(billOurs), median(billPlain));
    } catch (const StorageError &e) {
        note(e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
