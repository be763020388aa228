// Payment-app bills staged as entries: the three layouts, left-out rows, the category map.
#include "CategoryMap.h"
#include "Connection.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "StageLoader.h"
#include "StorageError.h"
#include "TestData.h"
#include "XlsxFixture.h"
#include "frmRecord.h"

#include <QPushButton>
#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Direction = CategoryMap::Direction;

// Reads back the staging table the bill loader fills, one pipe-joined line per row
// (date|category|amount|note, as the expected rows show). Tests compare what was written, not what
// the report claims.
QStringList stagedEntries(const ProgramFolder &folder)
{
    return tableLines(Connection::openFile(folder.stagingDb()), u"EXCEL收支临时表"_s);
}

// Re-encodes a UTF-8 fixture as GB18030. The Alipay row then hands the loader bytes that are not
// valid UTF-8, so it has to recognise the other encoding.
QByteArray gb18030(const QString &text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

// A program folder with the starter category map that ./run installs.
struct BillFolder : ProgramFolder
{
    // QFile::copy does not overwrite, so this needs the fresh folder to hold no map yet. Tests
    // that need another map remove or overwrite the copied file afterwards.
    BillFolder() { QFile::copy(QStringLiteral(JZ_BILL_MAP), file(u"账单分类.csv"_s)); }
};

// Seven records follow a preamble of title and summary lines, so the loader has to find the header
// row itself. Four are expected to stage (Jan 5, 6, 10 and 31). Three are left out: the 零钱充值 row
// whose 收/支 is "/", the 已全额退款 row and the ¥0.00 row. The last amount is quoted because of its
// thousands comma, and every order number ends in a tab.
const char kWeChat[] =
    "微信支付账单明细,,,,,,,,,,\n"
    "微信昵称：[小明],,,,,,,,,,\n"
    "起始时间：[2024-01-01 00:00:00] 终止时间：[2024-01-31 23:59:59],,,,,,,,,,\n"
    "导出时间：[2024-02-01 10:00:00],,,,,,,,,,\n"
    ",,,,,,,,,,\n"
    "共7笔记录,,,,,,,,,,\n"
    "收入：1笔 100.00元,,,,,,,,,,\n"
    "支出：5笔 1143.50元,,,,,,,,,,\n"
    "中性交易：1笔 200.00元,,,,,,,,,,\n"
    ",,,,,,,,,,\n"
    "----------------------微信支付账单明细列表--------------------,,,,,,,,,,\n"
    "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n"
    "2024-01-05 12:30:00,商户消费,星巴克,\"拿铁 "
    "大杯\",支出,¥32.00,零钱,支付成功,4200001\t,1001\t,/\n"
    "2024-01-06 08:00:00,扫二维码付款,O'Brien's 早餐,/,支出,¥12.50,零钱,已转账,4200002\t,/,/\n"
    "2024-01-10 09:00:00,微信红包,张三,/,收入,¥100.00,/,已存入零钱,4200003\t,/,/\n"
    "2024-01-11 10:00:00,零钱充值,招商银行(1234),/,/,¥200.00,招商银行,充值完成,4200004\t,/,/\n"
    "2024-01-12 11:00:00,商户消费,某商城,衣服,支出,¥99.00,零钱,已全额退款,4200005\t,/,/\n"
    "2024-01-13 11:00:00,商户消费,某商城,赠品,支出,¥0.00,零钱,支付成功,4200006\t,/,/\n"
    "2024-01-31 20:00:00,微信红包,李四,/,支出,\"¥1,000.00\",零钱,支付成功,4200007\t,/,/\n";

// Five records sit between dashed banner lines, and the Jan 4 row is written "2024/1/4 19:02" with
// no seconds. The 交易关闭 row and the 不计收支 row are left out. That leaves two expenses (4 + 18 = 22)
// and one income of 8.88. The header ends in a comma, which gives an unnamed last column.
const char kAlipay[] =
    "------------------------------------------------------------------------------------\n"
    "导出信息：\n"
    "姓名：小明\n"
    "起始时间：[2024-01-01 00:00:00]    终止时间：[2024-01-31 23:59:59]\n"
    "共5笔记录\n"
    "------------------------支付宝（中国）网络技术有限公司  电子客户回单------------------------\n"
    "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,"
    "商家订单号,备注,\n"
    "2024-01-03 07:45:00,交通出行,上海地铁,,地铁票,支出,4.00,余额宝,交易成功,2024010322\t,,,\n"
    "2024/1/4 19:02,餐饮美食,张记面馆,zhang***,牛肉面,支出,18.00,花呗,交易成功,2024010423\t,,,\n"
    "2024-01-05 10:00:00,投资理财,余额宝,,余额宝-收益发放,收入,8.88,,交易成功,2024010524\t,,,\n"
    "2024-01-06 10:00:00,日用百货,某店,,毛巾,支出,25.00,余额宝,交易关闭,2024010625\t,,,\n"
    "2024-01-07 10:00:00,转账红包,招商银行,,余额宝-转出到银行卡,不计收支,500.00,,交易成功,"
    "2024010726\t,,,\n";

// Every cell is padded with spaces, and the summary comes after the records. Of the three rows
// only the first stages: the second is 退款成功 and the third has a blank 收/支.
const char kAlipayOld[] =
    "支付宝交易记录明细查询\n"
    "账号:[xiaoming@example.com]\n"
    "起始日期:[2018-01-01 00:00:00]    终止日期:[2018-02-01 00:00:00]\n"
    "---------------------------------交易记录明细列表------------------------------------\n"
    "交易号                  ,商家订单号               ,交易创建时间              ,付款时间     "
    "           ,最近修改时间              ,交易来源地     ,类型              ,交易对方            "
    ",商品名称                ,金额（元）   ,收/支     ,交易状态    ,服务费（元）   "
    ",成功退款（元）  "
    ",备注                  ,资金状态     ,\n"
    "2018012221001004\t,T200P123\t,2018-01-22 12:00:01 ,2018-01-22 12:00:02 ,2018-01-22 "
    "12:00:02 ,其他（包括阿里巴巴和外部商家）,即时到账交易          ,滴滴出行           ,快车     "
    "           ,25.50   ,支出      ,交易成功    ,0.00     ,0.00     ,                    ,已支出  "
    "    ,\n"
    "2018012321001005\t,T200P124\t,2018-01-23 09:00:00 ,2018-01-23 09:00:01 ,2018-01-23 "
    "10:00:00 ,其他（包括阿里巴巴和外部商家）,即时到账交易          ,某店           ,杯子     "
    "           ,15.00   ,收入      ,退款成功    ,0.00     ,15.00     ,                    ,已收入"
    "      ,\n"
    "2018012421001006\t,\t,2018-01-24 09:00:00 ,2018-01-24 09:00:01 ,2018-01-24 09:00:01 "
    ",支付宝网站     ,即时到账交易          ,余额宝           ,转入     ,100.00   ,          "
    ",交易成功    ,0.00     ,0.00     ,                    ,资金转移      ,\n"
    "------------------------------------------------------------------------------------\n"
    "共3笔记录\n"
    "已收入:1笔,15.00元\n"
    "导出时间:[2018-02-01 10:00:00]    用户:小明\n";

// A WeChat bill saved as .xlsx: a merged title above the header, amounts as text.
QByteArray weChatWorkbook()
{
    // The directory and its file vanish when the function returns, so the bytes are read out
    // before that.
    QTemporaryDir dir;
    XlsxFixture::Parts parts;
    // Builds an inline-string cell; toHtmlEscaped keeps characters such as & or < from breaking
    // the sheet XML.
    auto cell = [](const char *ref, const QString &text) {
        return u"<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>"_s.arg(QString::fromLatin1(ref),
                                                                           text.toHtmlEscaped());
    };
    // Row 2 is left out, so the header sits on row 3. It carries only seven of the WeChat columns,
    // and the amount stays text with its ¥ sign.
    parts.sheetData = u"<row r=\"1\">"_s + cell("A1", u"微信支付账单明细"_s) + u"</row>"_s +
                      u"<row r=\"3\">"_s + cell("A3", u"交易时间"_s) + cell("B3", u"交易类型"_s) +
                      cell("C3", u"交易对方"_s) + cell("D3", u"商品"_s) + cell("E3", u"收/支"_s) +
                      cell("F3", u"金额(元)"_s) + cell("G3", u"当前状态"_s) + u"</row>"_s +
                      u"<row r=\"4\">"_s + cell("A4", u"2024-03-01 18:20:00"_s) +
                      cell("B4", u"商户消费"_s) + cell("C4", u"滴滴出行"_s) +
                      cell("D4", u"快车"_s) + cell("E4", u"支出"_s) + cell("F4", u"¥23.40"_s) +
                      cell("G4", u"支付成功"_s) + u"</row>"_s;
    // The merge spans only the title row above the header; the loader is expected to accept it and
    // still find the header.
    parts.afterSheetData = u"<mergeCells><mergeCell ref=\"A1:G1\"/></mergeCells>"_s;
    const QString path = dir.filePath(u"w.xlsx"_s);
    XlsxFixture::writeXlsx(path, parts);
    return fileBytes(path);
}

} // namespace

// Each slot builds its own BillFolder, so no state passes from one test to the next.
class BillTest : public QObject
{
    Q_OBJECT

private slots:
    void stagesEachLayout_data();
    void stagesEachLayout();
    void categoryMap_data();
    void categoryMap();
    void mapNotes_data();
    void mapNotes();
    void refusesBadBillsAndMaps_data();
    void refusesBadBillsAndMaps();
    void dryRunStagesNothing();
    void billReachesTheEntriesOnceThroughTheImport();
};

// name is the file name the bill is saved under, and rows holds the expected staged lines. report
// holds substrings that must each appear in the joined report.
void BillTest::stagesEachLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("report");

    // This row has a BOM. Notes join counterparty and item with " · " and drop an item of "/". The
    // expense total is 32 + 12.5 + 1000 = 1044.5. "替换了原有的 0 行" holds because the fresh staging
    // table is empty.
    QTest::newRow("WeChat, UTF-8 with BOM")
        << u"微信支付账单.csv"_s << QByteArray("\xEF\xBB\xBF") + kWeChat
        << QStringList{u"2024/1/5|餐饮|32|星巴克 · 拿铁 大杯"_s,
                       u"2024/1/6|其他支出|12.5|O'Brien's 早餐"_s,
                       // A red packet received: 红包 maps to an expense category, so not here.
                       u"2024/1/10|其他收入|100|张三"_s, u"2024/1/31|人情往来|1000|李四"_s}
        << QStringList{u"账单：微信支付账单，2024/1/5 至 2024/1/31"_s,
                       u"已将 4 行载入 EXCEL收支临时表（替换了原有的 0 行）：支出 3 行，合计 "
                       u"1044.5；收入 1 行，合计 100"_s,
                       u"未载入 3 行：\n  收/支不是收入或支出（转账、“/”、不计收支）：1 行\n"
                       u"  交易没有成功或已全额退款：1 行\n  金额为 0：1 行"_s};
    // The reported date range runs to Jan 7, the last record, even though that record is not
    // loaded.
    QTest::newRow("Alipay, GB18030")
        << u"alipay.csv"_s << gb18030(QString::fromUtf8(kAlipay))
        << QStringList{u"2024/1/3|交通|4|上海地铁 · 地铁票"_s,
                       u"2024/1/4|餐饮|18|张记面馆 · 牛肉面"_s,
                       u"2024/1/5|投资收益|8.88|余额宝 · 余额宝-收益发放"_s}
        << QStringList{u"账单：支付宝账单，2024/1/3 至 2024/1/7"_s,
                       u"支出 2 行，合计 22；收入 1 行，合计 8.88"_s, u"未载入 2 行"_s};
    // Padding is trimmed, so "25.50   " stages as 25.5. The date range again covers the left-out
    // rows, up to Jan 24.
    QTest::newRow("Alipay older layout, padded cells")
        << u"alipay_record.csv"_s << QByteArray(kAlipayOld)
        << QStringList{u"2018/1/22|交通|25.5|滴滴出行 · 快车"_s}
        << QStringList{u"账单：支付宝账单（旧版），2018/1/22 至 2018/1/24"_s,
                       u"未载入 2 行：\n  收/支不是收入或支出（转账、“/”、不计收支）：1 行\n"
                       u"  交易没有成功或已全额退款：1 行"_s};
    // The workbook's single row stages with its text amount ¥23.40 read as 23.4, despite the
    // merged title row.
    QTest::newRow("WeChat workbook") << u"微信.xlsx"_s << weChatWorkbook()
                                     << QStringList{u"2024/3/1|交通|23.4|滴滴出行 · 快车"_s}
                                     << QStringList{u"支出 1 行，合计 23.4"_s};
}

void BillTest::stagesEachLayout()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, report);
    BillFolder folder;
    // writeBytes returns the path it wrote, and that path is passed on as the bill to stage.
    const QString file = writeBytes(folder.file(name), bytes);
    // The last field false asks for a real load; dryRunStagesNothing passes true.
    const QString said =
        Stage::run({Stage::Target::Entries, file, folder.path(), false}).join(u'\n');
    for (const QString &part : report)
        QVERIFY2(said.contains(part), qPrintable(said));
    QCOMPARE(stagedEntries(folder), rows);
    QCOMPARE(folder.lockByte(), 0); // the categories were read inside the unlock/lock bracket
}

// direction is carried as an int and cast back in categoryMap. The expected categories follow the
// map written there, where line order decides between several matches.
void BillTest::categoryMap_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("transactionClass");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("category");
    const int expense = int(Direction::Expense), income = int(Direction::Income);
    // The match comes through the transaction class, since neither counterparty 某店 nor item x
    // matches any map line.
    QTest::newRow("class") << expense << u"餐饮美食"_s << u"某店"_s << u"x"_s << u"餐饮"_s;
    // A keyword matches inside a longer counterparty that has more text after it.
    QTest::newRow("keyword in counterparty")
        << expense << u""_s << u"星巴克中山店"_s << u""_s << u"餐饮"_s;
    QTest::newRow("keyword in item") << expense << u""_s << u"某店"_s << u"猫屎咖啡"_s << u"娱乐"_s;
    // The counterparty matches the first keyword line and the item the later 咖啡 line. The earlier
    // line wins, so the result is 餐饮, not 娱乐.
    QTest::newRow("first line wins") << expense << u""_s << u"星巴克"_s << u"咖啡"_s << u"餐饮"_s;
    QTest::newRow("an earlier class line beats a later keyword")
        << expense << u"餐饮美食"_s << u""_s << u"咖啡"_s << u"餐饮"_s;
    // 红包 maps to 人情往来, an expense category. An income therefore skips that line and falls back to
    // 其他收入.
    QTest::newRow("expense category skipped for income")
        << income << u""_s << u"张三"_s << u"红包"_s << u"其他收入"_s;
    QTest::newRow("income category")
        << income << u""_s << u"余额宝"_s << u"收益发放"_s << u"投资收益"_s;
    // The mirror case: 收益 maps to the income category 投资收益, which an expense skips.
    QTest::newRow("income category skipped for expense")
        << expense << u""_s << u"余额宝"_s << u"收益"_s << u"其他支出"_s;
    // The map line is written in mixed case and the counterparty in capitals, and the letters
    // still match.
    QTest::newRow("letters in any case")
        << expense << u""_s << u"STEAM 充值"_s << u""_s << u"娱乐"_s;
    QTest::newRow("no match, expense") << expense << u""_s << u"某人"_s << u""_s << u"其他支出"_s;
    QTest::newRow("no match, income") << income << u""_s << u"某人"_s << u""_s << u"其他收入"_s;
}

void BillTest::categoryMap()
{
    QFETCH(int, direction);
    QFETCH(QString, transactionClass);
    QFETCH(QString, counterparty);
    QFETCH(QString, item);
    QFETCH(QString, category);
    QTemporaryDir dir;
    // The blank line after the first entry has to be skipped, not read as a line without a match.
    const QString path = writeBytes(dir.filePath(u"账单分类.csv"_s),
                                    "匹配,内容分类\n餐饮美食,餐饮\n\n星巴克,餐饮\n咖啡,娱乐\n"
                                    "红包,人情往来\n收益,投资收益\nSteam,娱乐\n");
    // Tells the map which direction each category belongs to. 其他支出 and 其他收入 are the fallbacks the
    // no-match rows expect.
    const QHash<QString, QString> types = {{u"餐饮"_s, u"支出"_s},     {u"娱乐"_s, u"支出"_s},
                                           {u"人情往来"_s, u"支出"_s}, {u"投资收益"_s, u"收入"_s},
                                           {u"其他支出"_s, u"支出"_s}, {u"其他收入"_s, u"收入"_s}};
    const CategoryMap map(CategoryMap::readFile(path), types, path);
    QCOMPARE(map.categoryFor(Direction(direction), transactionClass, counterparty, item), category);
}

void BillTest::mapNotes_data()
{
    // present false leaves no map file at all; true writes the map bytes, even when they are
    // empty.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QString>("note"); // %1: the map file; "" for no note
    const QString fallbacks = u"支出都记为“其他支出”，收入都记为“其他收入”"_s;
    QTest::newRow("no map file") << false << QByteArray() << u"没有找到分类表 %1："_s + fallbacks;
    QTest::newRow("empty map file") << true << QByteArray() << u"分类表 %1 是空的："_s + fallbacks;
    // A BOM before the header still counts as a header, and a header with no lines is reported
    // like an empty file.
    QTest::newRow("header only, with BOM")
        << true << QByteArray("\xEF\xBB\xBF匹配,内容分类\n") << u"分类表 %1 是空的："_s + fallbacks;
    // Holds only an LF line and a CRLF line, which also count as empty.
    QTest::newRow("blank lines") << true << QByteArray("\n\r\n")
                                 << u"分类表 %1 是空的："_s + fallbacks;
    // One real line yields no note, so the expected list is empty.
    QTest::newRow("one line") << true << QByteArray("匹配,内容分类\n星巴克,餐饮\n") << QString();
}

// A map that maps nothing says so: every row then goes to the fallback categories.
void BillTest::mapNotes()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, map);
    QFETCH(QString, note);
    BillFolder folder;
    const QString path = folder.file(u"账单分类.csv"_s);
    // Removes the starter map that BillFolder copied, so each row alone decides whether the file
    // exists.
    QFile::remove(path);
    if (present)
        writeBytes(path, map);
    QStringList notes;
    // Notes are appended to the list passed in; the map returned is not used here.
    CategoryMap::ofProgramFolder(folder.path(), notes);
    // The note names the map with native separators, so the expected text is built the same way.
    QCOMPARE(notes, note.isEmpty() ? QStringList()
                                   : QStringList{note.arg(QDir::toNativeSeparators(path))});
}

void BillTest::refusesBadBillsAndMaps_data()
{
    QTest::addColumn<QByteArray>("bill");
    QTest::addColumn<QByteArray>("map"); // "" keeps the starter map
    QTest::addColumn<QStringList>("message");
    const QByteArray head =
        "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\n";
    const QByteArray good =
        "2024-01-05 12:30:00,商户消费,星巴克,拿铁,支出,¥32.00,零钱,支付成功,1,/,/\n";
    // Rows count the header as row 1, so the bad line is row 3. F is the sixth column, 金额(元). The
    // amount has the letter O where a zero belongs.
    QTest::newRow("amount")
        << head + good + "2024-01-06 12:30:00,商户消费,某店,x,支出,¥3O.00,零钱,支付成功,2,/,/\n"
        << QByteArray() << QStringList{u"第 3 行 F 列（金额(元)）"_s, u"“¥3O.00”不是金额"_s};
    // Month 13 makes the time on row 2 unparseable.
    QTest::newRow("time")
        << head + "2024-13-05 12:30:00,商户消费,星巴克,拿铁,支出,¥32.00,零钱,支付成功,1,/,/\n"
        << QByteArray() << QStringList{u"第 2 行 A 列（交易时间）"_s};
    // The third row stops in the middle of a field, with no line end.
    QTest::newRow("cut off") << head + good + "2024-01-06 12:30:00,商户消费,某" << QByteArray()
                             << QStringList{u"第 3 行不完整"_s};
    // The file has neither the program's own columns nor a bill header. The message lists the
    // columns missing for the own layout and names each bill layout with its key columns.
    QTest::newRow("neither layout")
        << QByteArray("日期,金额,说明\n2024/1/5,3,x\n") << QByteArray()
        << QStringList{u"缺少列：收支日期、内容分类、收支金额"_s,
                       u"微信支付账单（交易时间、收/支、金额(元)）"_s,
                       u"支付宝账单（旧版）（交易创建时间、收/支、金额(元)）"_s};
    QTest::newRow("unknown map category")
        << head + good << QByteArray("匹配,内容分类\n星巴克,餐饮\n咖啡,饮料\n奶茶,茶饮\n")
        << QStringList{u"第 3 行的“饮料”、第 4 行的“茶饮”"_s};
    // A map header without the 内容分类 column is refused, and the message names the header expected.
    QTest::newRow("map without its column")
        << head + good << QByteArray("匹配\n星巴克\n") << QStringList{u"表头应为“匹配,内容分类”"_s};
    QTest::newRow("map line without a match") << head + good << QByteArray("匹配,内容分类\n,餐饮\n")
                                              << QStringList{u"第 2 行：匹配不能为空"_s};
}

void BillTest::refusesBadBillsAndMaps()
{
    QFETCH(QByteArray, bill);
    QFETCH(QByteArray, map);
    QFETCH(QStringList, message);
    BillFolder folder;
    // An empty map column keeps the starter map that BillFolder copied.
    if (!map.isEmpty())
        writeBytes(folder.file(u"账单分类.csv"_s), map);
    // Snapshots the staging file so the check below proves that not a byte was written, not even
    // part of a load.
    const QByteArray before = fileBytes(folder.stagingDb());
    const QString file = writeBytes(folder.file(u"bill.csv"_s), bill);
    // errorOf runs the load and returns the text of the error it raised.
    const QString error = errorOf([&] {
        Stage::run({Stage::Target::Entries, file, folder.path(), false});
    });
    for (const QString &part : message)
        QVERIFY2(error.contains(part), qPrintable(error));
    QCOMPARE(fileBytes(folder.stagingDb()), before);
    // The lock byte is back at 0 on this failing path too, not only after a successful load.
    QCOMPARE(folder.lockByte(), 0);
}

void BillTest::dryRunStagesNothing()
{
    BillFolder folder;
    // This is plain UTF-8 without a BOM, unlike the first stagesEachLayout row.
    const QString file = writeBytes(folder.file(u"bill.csv"_s), kWeChat);
    const QByteArray before = fileBytes(folder.stagingDb());
    // true asks for a dry run. The report counts what would load (4 rows, 3 of them expenses) and
    // the 3 left out.
    const QString said =
        Stage::run({Stage::Target::Entries, file, folder.path(), true}).join(u'\n');
    QVERIFY2(said.contains(u"试运行：4 行可以载入 EXCEL收支临时表：支出 3 行"_s), qPrintable(said));
    QVERIFY2(said.contains(u"未载入 3 行"_s), qPrintable(said));
    // Identical bytes show that a dry run writes nothing to the staging file.
    QCOMPARE(fileBytes(folder.stagingDb()), before);
}

// The whole road: bill -> jizhang-stage -> "从EXCEL临时表导入" -> 收支表, and again.
void BillTest::billReachesTheEntriesOnceThroughTheImport()
{
    BillFolder folder;
    // Two equal coffees on one day are two entries.
    const QByteArray bill = QByteArray(kWeChat) +
                            "2024-01-05 12:30:00,商户消费,星巴克,\"拿铁 "
                            "大杯\",支出,¥32.00,零钱,支付成功,4200008\t,/,/\n";
    // The appended row repeats the Jan 5 coffee and differs only by order number 4200008.
    const QString file = writeBytes(folder.file(u"微信支付账单.csv"_s), bill);
    // Imported lines carry a fifth field, 收支类别, filled from each category's direction. Both Jan 5
    // coffees stay.
    const QStringList expected = {
        u"2024/1/5|餐饮|32|星巴克 · 拿铁 大杯|支出"_s,
        u"2024/1/6|其他支出|12.5|O'Brien's 早餐|支出"_s, u"2024/1/10|其他收入|100|张三|收入"_s,
        u"2024/1/31|人情往来|1000|李四|支出"_s, u"2024/1/5|餐饮|32|星巴克 · 拿铁 大杯|支出"_s};
    // Round 0 stages and imports the five rows. Round 1 stages the same bill again, and the import
    // has to find all five already present.
    for (int round = 0; round < 2; ++round) {
        Stage::run({Stage::Target::Entries, file, folder.path(), false});
        // Each round gets a fresh host and window; ScriptedHost records the message texts the
        // window shows.
        ScriptedHost host(folder.path());
        frmRecord record(host);
        // Form_Load runs first, as when the window opens, before the import button Command2 is
        // clicked.
        record.Form_Load();
        record.findChild<QPushButton *>(u"Command2"_s)->click();
        // In round 1 all five rows count as duplicates, both equal coffees included, although
        // round 0 kept both. "\r" separates the message's two lines.
        QCOMPARE(host.shownTexts(),
                 QStringList{round == 0 ? u"数据导入完毕！"_s
                                        : u"数据导入完毕！\r跳过重复记录 5 条。"_s});
        QCOMPARE(tableLines(folder.openMain(), u"收支表"_s), expected); // nothing doubled
    }
}

QTEST_MAIN(BillTest)
#include "tst_bill.moc"
