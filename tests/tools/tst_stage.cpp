// jizhang-stage: filling the staging tables from .xlsx and .csv files.
#include "Connection.h"
#include "DataControl.h"
#include "ExcelExport.h"
#include "FieldCodec.h"
#include "Money.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "ScriptedHost.h"
#include "StageLoader.h"
#include "StorageError.h"
#include "TestData.h"
#include "Workbook.h"
#include "XlsxFixture.h"
#include "claim.h"
#include "frmRecord.h"

#include <QPushButton>
#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Stage::Target;

// Rows of the staging table that belongs to the target, read straight from the staging file.
QStringList staged(const ProgramFolder &folder, Target target)
{
    return tableLines(Connection::openFile(folder.stagingDb()),
                      target == Target::Entries ? u"EXCEL收支临时表"_s : u"EXCEL借贷临时表"_s);
}

// The counter the recordsets trust must equal the real row count.
void verifyCounter(const ProgramFolder &folder, const QString &table)
{
    // jz_rowcount holds one count per table in column n, and the comparison yields 1 only when it
    // matches count(*). The table name is bound for the lookup but spliced into FROM, since a
    // table name cannot be a bound parameter.
    const auto db = Connection::openFile(folder.stagingDb());
    Statement check = db->prepare(
        u"SELECT (SELECT n FROM jz_rowcount WHERE tbl=?) = (SELECT count(*) FROM %1)"_s.arg(table));
    check.bind(1, table);
    // QVERIFY returns only from this helper, yet the failure still marks the calling test as
    // failed.
    QVERIFY(check.step());
    QCOMPARE(check.int64(0), 1);
}

QStringList run(const ProgramFolder &folder, Target target, const QString &file,
                bool dryRun = false)
{
    // Passes Stage::run the target table, the file to load, the program folder and whether to
    // dry-run.
    return Stage::run({target, file, folder.path(), dryRun});
}

QByteArray xlsxBytes(const XlsxFixture::Parts &parts)
{
    // The temporary file is removed on return, so its bytes are read first.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f.xlsx"_s);
    XlsxFixture::writeXlsx(path, parts);
    return fileBytes(path);
}

QVariant money(const char *text)
{
    // Parses a C-locale decimal into Money, for the money cells of the own workbook.
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text), QLocale::c()));
}

// Every entries fixture must stage these lines. Dates are y/m/d without padding, "1,200" becomes
// 1200, 8000.25 is kept, and an empty note leaves an empty last field.
const QStringList kEntries = {u"2024/1/5|餐饮|12.5|it's 午饭"_s, u"2024/1/6|交通|1200|"_s,
                              u"2024/1/10|工资|8000.25|"_s};

// kEntries as the program's own Workbook writes them: another column order, an extra column.
QByteArray ownWorkbook()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"own.xlsx"_s);
    Workbook book;
    // The columns come in another order than the staging table, plus 多余, which the loader ignores.
    const QVariantList header = {u"备注"_s, u"收支日期"_s, u"多余"_s, u"收支金额"_s, u"内容分类"_s};
    // The ignored column holds text, a double and a bool. The second amount is the text "1,200",
    // and the first column is empty where there is no note.
    const QList<QVariantList> rows = {
        {u"it's 午饭"_s, QDate(2024, 1, 5), u"x"_s, money("12.5"), u"餐饮"_s},
        {QVariant(), QDate(2024, 1, 6), 3.5, u"1,200"_s, u"交通"_s},
        {QVariant(), QDate(2024, 1, 10), true, money("8000.25"), u"工资"_s}};
    // The header goes in row 0 and the data from row 1 on.
    for (int c = 0; c < header.size(); ++c)
        book.write(0, c, header[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            book.write(r + 1, c, rows[r][c]);
    book.saveAs(path);
    return fileBytes(path);
}

// kEntries as another tool lays them out: shared strings for the header, inline strings with
// character references, a built-in date style, dates and amounts as text, a formula's saved
// result, sparse cells and rows, and an ignored column holding a formula without result.
QByteArray otherToolWorkbook()
{
    XlsxFixture::Parts parts;
    // Shared string 3 is split into two runs, which must join into 备注; index 4 is a data value.
    parts.sharedStrings = {u"<t>收支日期</t>"_s, u"<t>内容分类</t>"_s, u"<t>收支金额</t>"_s,
                           u"<r><t>备</t></r><r><t>注</t></r>"_s, u"<t>餐饮</t>"_s};
    // Style index 1 uses built-in number format 14, a date format, so serial 45296 in A2 reads as
    // 2024/1/5.
    parts.cellStyles = {0, 14};
    // Column D is absent and row 3 is missing, so cell references place each value rather than
    // positions. E2's character references must decode to the note in kEntries, and C4 is text
    // with spaces and a thousands comma. A5 is a formula string, C5 keeps its formula's saved
    // value, and F2 in the ignored column has no saved result.
    parts.sheetData =
        u"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        u"<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"E1\" t=\"s\"><v>3</v></c>"
        u"<c r=\"F1\" t=\"inlineStr\"><is><t>小计</t></is></c></row>"
        u"<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45296</v></c><c r=\"B2\" t=\"s\"><v>4</v></c>"
        u"<c r=\"C2\"><v>12.5</v></c>"
        u"<c r=\"E2\" t=\"inlineStr\"><is><t>it&#39;s &#x5348;&#39277;</t></is></c>"
        u"<c r=\"F2\"><f>SUM(C2:C9)</f></c></row>"
        u"<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>2024-01-06</t></is></c>"
        u"<c r=\"B4\" t=\"inlineStr\"><is><t>交通</t></is></c>"
        u"<c r=\"C4\" t=\"inlineStr\"><is><t> 1,200 </t></is></c><c r=\"F4\" t=\"b\"><v>0</v></c>"
        u"</row>"
        u"<row r=\"5\"><c r=\"A5\" t=\"str\"><v>2024/1/10</v></c>"
        u"<c r=\"B5\" t=\"inlineStr\"><is><t>工资</t></is></c>"
        u"<c r=\"C5\"><f>8000+0.25</f><v>8000.25</v></c></row>"_s;
    return xlsxBytes(parts);
}

// An entries workbook whose rows hold date cells (serials with a date style) and amounts, as
// "serial|amount" with the amount a number cell.
QByteArray dateCellWorkbook(const QStringList &rows)
{
    XlsxFixture::Parts parts;
    parts.cellStyles = {0, 14};
    // These cells carry no r attribute, so their order in the row gives their position.
    parts.sheetData = u"<row r=\"1\"><c t=\"inlineStr\"><is><t>收支日期</t></is></c>"
                      u"<c t=\"inlineStr\"><is><t>内容分类</t></is></c>"
                      u"<c t=\"inlineStr\"><is><t>收支金额</t></is></c></row>"_s;
    for (const QString &row : rows) {
        const QStringList cells = row.split(u'|');
        // The date cell uses style 1 (format 14), and the amount is a plain number cell.
        parts.sheetData += u"<row><c s=\"1\"><v>%1</v></c><c t=\"inlineStr\"><is><t>餐饮</t></is>"
                           u"</c><c><v>%2</v></c></row>"_s.arg(cells[0], cells[1]);
    }
    return xlsxBytes(parts);
}

// The same three entries, with a blank line to skip and an ISO date. The second amount is quoted
// with a thousands comma, and the last has a fullwidth ￥ in front.
const char kEntriesCsv[] = "收支日期,内容分类,收支金额,备注\n"
                           "2024/1/5,餐饮,12.5,it's 午饭\n"
                           "2024-01-06,交通,\"1,200\",\n"
                           "\n"
                           "2024/1/10,工资,￥8000.25,\n";

} // namespace

class StageTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsEveryFileLayout_data();
    void loadsEveryFileLayout();
    void refusesBadInput_data();
    void refusesBadInput();
    void refusesTheLastOf100000Rows();
    void stagesTheFirstAndLastDayAndTheLargestAmounts();
    void replacesTheRowsAndKeepsTheCounter();
    void exportedWorkbooksLoadBackUnchangedAndImportAsNothingNew_data();
    void exportedWorkbooksLoadBackUnchangedAndImportAsNothingNew();
    void commandLine();
};

void StageTest::loadsEveryFileLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("the program's own workbook") << u"own.xlsx"_s << ownWorkbook();
    QTest::newRow("another tool's workbook") << u"other.xlsx"_s << otherToolWorkbook();
    // With no extension, the content alone has to show that this is a workbook.
    QTest::newRow("workbook without extension") << u"表格"_s << otherToolWorkbook();
    QTest::newRow("CSV UTF-8") << u"a.csv"_s << QByteArray(kEntriesCsv);
    QTest::newRow("CSV UTF-8 with BOM")
        << u"a.csv"_s << QByteArray("\xEF\xBB\xBF") + QByteArray(kEntriesCsv);
    // GB18030 bytes of the same text, which the loader has to tell apart from UTF-8.
    QStringEncoder gb18030("GB18030");
    QTest::newRow("CSV GB18030") << u"a.csv"_s
                                 << QByteArray(gb18030.encode(QString::fromUtf8(kEntriesCsv)));
}

void StageTest::loadsEveryFileLayout()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    ProgramFolder folder;
    const QString file = writeBytes(folder.file(name), bytes);
    const QStringList report = run(folder, Target::Entries, file);
    QVERIFY2(report.join(u'\n').contains(u"已将 3 行载入 EXCEL收支临时表"_s),
             qPrintable(report.join(u'\n')));
    QCOMPARE(staged(folder, Target::Entries), kEntries);
    // After a load, the recordsets' row counter agrees with the table.
    verifyCounter(folder, u"EXCEL收支临时表"_s);
}

void StageTest::refusesBadInput_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("message");
    const int entries = int(Target::Entries), loans = int(Target::Loans);
    // The rows below count the header as row 1.
    const QByteArray head = "收支日期,内容分类,收支金额,备注\n";

    // A .xlsx name with text content is read as a zip and refused, not parsed as CSV.
    QTest::newRow("not a zip") << entries << u"a.xlsx"_s << QByteArray("收支日期\n")
                               << QStringList{u"不是 zip"_s};
    QTemporaryDir dir;
    // A valid zip that holds only a word-processing part.
    XlsxFixture::writeZip(dir.filePath(u"z"_s), {{u"word/document.xml"_s, "<w/>"}});
    QTest::newRow("a zip that is not a workbook")
        << entries << u"b.xlsx"_s << fileBytes(dir.filePath(u"z"_s))
        << QStringList{u"没有工作簿"_s};
    XlsxFixture::Parts merged;
    merged.sheetData = u"<row r=\"1\"><c t=\"inlineStr\"><is><t>收支日期</t></is></c>"
                       u"<c t=\"inlineStr\"><is><t>内容分类</t></is></c>"
                       u"<c t=\"inlineStr\"><is><t>收支金额</t></is></c></row>"_s;
    // The merge lies below the header, on row 3, unlike the merged title row that tst_bill accepts
    // above a WeChat header.
    merged.afterSheetData = u"<mergeCells><mergeCell ref=\"A3:B3\"/></mergeCells>"_s;
    QTest::newRow("merged cells") << entries << u"m.xlsx"_s << xlsxBytes(merged)
                                  << QStringList{u"第 3 行有合并的单元格（A3:B3）"_s};
    QTest::newRow("missing column")
        << entries << u"c.csv"_s << QByteArray("收支日期,内容分类,金额\n2024/1/5,餐饮,1\n")
        << QStringList{u"第 1 行（表头）缺少列：收支金额"_s, u"收支日期、内容分类、收支金额"_s};
    // The message names both columns of the repeated header by letter.
    QTest::newRow("a column twice")
        << entries << u"c.csv"_s << QByteArray("收支日期,内容分类,收支金额,收支日期\n")
        << QStringList{u"“收支日期”列出现了两次（A 列和 D 列）"_s};
    // Row 2 is good, so the error has to name row 3, the one that fails; Feb 30 does not exist.
    QTest::newRow("unparseable date")
        << entries << u"c.csv"_s << head + "2024/1/5,餐饮,1,\n2024/2/30,餐饮,1,\n"
        << QStringList{u"第 3 行 A 列（收支日期）"_s, u"“2024/2/30”不是日期"_s};
    // Text dates before 1900 are refused.
    QTest::newRow("text date before 1900")
        << entries << u"c.csv"_s << head + "0970-01-24,餐饮,1,\n"
        << QStringList{u"第 2 行 A 列（收支日期）：“0970-01-24”不是日期"_s};
    // 2958465 is 9999-12-31 (see stagesTheFirstAndLastDayAndTheLargestAmounts), so one more is out
    // of range.
    QTest::newRow("date cell beyond 9999")
        << entries << u"d.xlsx"_s << dateCellWorkbook({u"45296|1"_s, u"2958466|1"_s})
        << QStringList{u"第 3 行 A 列（收支日期）：单元格是日期格式的数字 2958466，不是日期"_s};
    // A large number in a date-styled cell is refused rather than turned into a far-off date.
    QTest::newRow("phone number in a date cell")
        << entries << u"d.xlsx"_s << dateCellWorkbook({u"13912345678|1"_s})
        << QStringList{u"第 2 行 A 列（收支日期）：单元格是日期格式的数字 13912345678，不是日期"_s};
    // Serial 60 would be Feb 29, 1900, a day that did not exist; 59 and 61 stage as Feb 28 and Mar
    // 1.
    QTest::newRow("date cell 60, the 1900-02-29 that never was")
        << entries << u"d.xlsx"_s << dateCellWorkbook({u"60|1"_s})
        << QStringList{u"第 2 行 A 列（收支日期）"_s, u"不是日期"_s};
    // The amount has two decimal points.
    QTest::newRow("unparseable amount")
        << entries << u"c.csv"_s << head + "2024/1/5,餐饮,1.2.3,\n"
        << QStringList{u"第 2 行 C 列（收支金额）"_s, u"“1.2.3”不是金额"_s};
    // A comma is not taken as a decimal point.
    QTest::newRow("comma as decimal point")
        << entries << u"c.csv"_s << head + "2024/1/5,餐饮,\"1,5\",\n"
        << QStringList{u"第 2 行 C 列（收支金额）：“1,5”不是金额"_s};
    // Commas that split single digits are not thousands separators.
    QTest::newRow("commas between digits")
        << entries << u"c.csv"_s << head + "2024/1/5,餐饮,\"¥1,2,3\",\n"
        << QStringList{u"第 2 行 C 列（收支金额）：“¥1,2,3”不是金额"_s};
    // 100000000000 lies just above the largest amount accepted, 99999999999.9999.
    QTest::newRow("amount of 1000亿")
        << entries << u"c.csv"_s << head + "2024/1/5,餐饮,1,\n2024/1/5,餐饮,100000000000,\n"
        << QStringList{u"第 3 行 C 列（收支金额）：“100000000000”金额超出范围"_s};
    // The value is too large even for Money itself, and it gives the same range message.
    QTest::newRow("amount beyond what money holds")
        << entries << u"c.csv"_s << head + "2024/1/5,餐饮,-999999999999999999,\n"
        << QStringList{u"第 2 行 C 列（收支金额）：“-999999999999999999”金额超出范围"_s};
    // The limit also holds for number cells and for negative amounts.
    QTest::newRow("number cell of 1000亿")
        << entries << u"d.xlsx"_s << dateCellWorkbook({u"45296|-100000000000"_s})
        << QStringList{u"第 2 行 C 列（收支金额）：“-100000000000”金额超出范围"_s};
    QTest::newRow("missing category") << entries << u"c.csv"_s << head + "2024/1/5,,1,\n"
                                      << QStringList{u"第 2 行 B 列（内容分类）：不能为空"_s};
    XlsxFixture::Parts formula;
    formula.sheetData = merged.sheetData +
                        u"<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>2024/1/5</t></is></c>"
                        u"<c r=\"B2\" t=\"inlineStr\"><is><t>餐饮</t></is></c>"
                        u"<c r=\"C2\"><f>A9*2</f></c></row>"_s;
    // A formula in a needed column with no saved value is refused, and the message shows its text.
    QTest::newRow("formula without result")
        << entries << u"f.xlsx"_s << xlsxBytes(formula)
        << QStringList{u"第 2 行 C 列（收支金额）"_s, u"没有保存计算结果的公式 =A9*2"_s};
    // An opening quote is never closed before the end of the file.
    QTest::newRow("cut off CSV") << entries << u"c.csv"_s << head + "2024/1/5,餐饮,1,\"half"
                                 << QStringList{u"第 2 行：引号没有配对"_s};
    // A file of only blank lines counts as having no content.
    QTest::newRow("empty file") << entries << u"c.csv"_s << QByteArray("\n\n")
                                << QStringList{u"没有内容"_s};
    // 借走 is not a loan type; the export test's inserts use 借出 and 借入.
    QTest::newRow("loan type")
        << loans << u"l.csv"_s
        << QByteArray("借贷日期,借贷姓名,借贷金额,借贷类别\n2024/1/5,张三,100,借走\n")
        << QStringList{u"第 2 行 D 列（借贷类别）"_s, u"“借走”不是借贷类别"_s};
}

void StageTest::refusesBadInput()
{
    QFETCH(int, target);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, message);
    ProgramFolder folder;
    const auto table = Target(target);
    const QByteArray before = fileBytes(folder.stagingDb());
    const QString file = writeBytes(folder.file(name), bytes);
    const QString error = errorOf([&] { run(folder, table, file); });
    for (const QString &part : message)
        QVERIFY2(error.contains(part), qPrintable(error));
    QCOMPARE(fileBytes(folder.stagingDb()), before); // nothing written
}

void StageTest::refusesTheLastOf100000Rows()
{
    // The good load first puts kEntries in place, so the check at the end shows whether the failed
    // load touched them.
    ProgramFolder folder;
    const QString good = writeBytes(folder.file(u"good.csv"_s), kEntriesCsv);
    run(folder, Target::Entries, good);
    QByteArray csv = "收支日期,内容分类,收支金额,备注\n";
    for (int i = 0; i < 100000; ++i)
        csv += "2024/1/5,餐饮," + QByteArray::number(i) + ",\n";
    csv += "2024/1/5,餐饮,十元,\n";
    const QString file = writeBytes(folder.file(u"big.csv"_s), csv);
    const QString error = errorOf([&] { run(folder, Target::Entries, file); });
    QVERIFY2(error.contains(u"第 100002 行 C 列（收支金额）"_s), qPrintable(error));
    QCOMPARE(staged(folder, Target::Entries), kEntries); // the earlier load stays whole
}

void StageTest::stagesTheFirstAndLastDayAndTheLargestAmounts()
{
    ProgramFolder folder;
    // Serial 1 is 1900-01-01 and 59 is 1900-02-28. 61 comes out as 1900-03-01 because serial 60 is
    // skipped, and 2958465.5 drops its half day to give 9999-12-31. The amounts are the largest
    // accepted each way, plus zero.
    const QString file =
        writeBytes(folder.file(u"d.xlsx"_s),
                   dateCellWorkbook({u"1|99999999999.9999"_s, u"59|-99999999999.9999"_s, u"61|0"_s,
                                     u"2958465.5|1"_s}));
    run(folder, Target::Entries, file);
    QCOMPARE(
        staged(folder, Target::Entries),
        (QStringList{u"1900/1/1|餐饮|99999999999.9999|"_s, u"1900/2/28|餐饮|-99999999999.9999|"_s,
                     u"1900/3/1|餐饮|0|"_s, u"9999/12/31|餐饮|1|"_s}));
}

void StageTest::replacesTheRowsAndKeepsTheCounter()
{
    ProgramFolder folder;
    run(folder, Target::Entries, writeBytes(folder.file(u"a.csv"_s), kEntriesCsv));
    // The columns come in reverse order, with an empty note and a negative amount.
    const QString one = writeBytes(folder.file(u"b.csv"_s),
                                   "备注,收支金额,内容分类,收支日期\n,-3.75,餐饮,2023/12/31\n");
    // The dry run's report says 试运行, and the three earlier rows stay.
    const QStringList dry = run(folder, Target::Entries, one, true);
    QVERIFY2(dry.join(u'\n').contains(u"试运行"_s), qPrintable(dry.join(u'\n')));
    QCOMPARE(staged(folder, Target::Entries), kEntries);
    const QStringList report = run(folder, Target::Entries, one);
    QVERIFY2(report.join(u'\n').contains(u"已将 1 行载入 EXCEL收支临时表（替换了原有的 3 行）"_s),
             qPrintable(report.join(u'\n')));
    QCOMPARE(staged(folder, Target::Entries), QStringList{u"2023/12/31|餐饮|-3.75|"_s});
    // The counter follows the table down from 3 rows to 1.
    verifyCounter(folder, u"EXCEL收支临时表"_s);
    QCOMPARE(staged(folder, Target::Loans), QStringList()); // the other table is not touched
}

void StageTest::exportedWorkbooksLoadBackUnchangedAndImportAsNothingNew_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    // Loan rows with a NULL 已还金额 and an amount with four decimals. One name holds a quote, and one
    // note holds a comma, quotes and a newline.
    QTest::newRow("loans") << int(Target::Loans) << u"借贷表"_s
                           << u"INSERT INTO 借贷表 VALUES "
                              u"('2024-01-05','张三',1000,200.5,799.5,'借出','2024/2/1还200.5'),"
                              u"('2024-03-10','O''Brien',12.3456,NULL,12.3456,'借入',NULL),"
                              u"('2023-12-31','李四',-3.75,0,-3.75,'借出','a,\"b\"\nc')"_s;
    // Two entries differ only by a NULL note; a third falls on a leap day and has four decimals.
    QTest::newRow("entries") << int(Target::Entries) << u"收支表"_s
                             << u"INSERT INTO 收支表 VALUES "
                                u"('2024-01-05','餐饮',12.5,'it''s 午饭','支出'),"
                                u"('2024-01-05','餐饮',12.5,NULL,'支出'),"
                                u"('2020-02-29','工资',8000.0001,'2月','收入')"_s;
}

void StageTest::exportedWorkbooksLoadBackUnchangedAndImportAsNothingNew()
{
    QFETCH(int, target);
    QFETCH(QString, table);
    QFETCH(QString, insert);
    ProgramFolder folder;
    folder.execMain(insert);
    DataControl control;
    control.setConnectionString(ConnectionText::formA(folder.mainDb()));
    control.setRecordSource(table);
    // The main database is kept locked, so the refresh runs inside withUnlocked.
    claim::withUnlocked(folder.mainDb(), [&] { control.refresh(); });
    const QString out = folder.file(u"导出"_s);
    // The callback supplies the save path without extension. The workbook lands at that path plus
    // .xlsx, which is the file staged next.
    claim::ExportToExcel(control, [&] { return std::optional(out); });

    run(folder, Target(target), out + u".xlsx"_s);
    // Taken from the main table, this sets how many rows the import must skip.
    const QStringList before = tableLines(folder.openMain(), table);
    const int columns = Target(target) == Target::Entries ? 4 : 7; // 收支类别 is not staged
    // Staged rows must equal the main table's leading columns, row for row.
    QCOMPARE(staged(folder, Target(target)), tableLines(folder.openMain(), table, columns));

    // Imported back through the window's button, every row is found already there.
    ScriptedHost host(folder.path());
    frmRecord record(host);
    record.Form_Load();
    // Command2 imports entries and Command5 imports loans.
    record
        .findChild<QPushButton *>(Target(target) == Target::Entries ? u"Command2"_s : u"Command5"_s)
        ->click();
    // Every row is reported as a skipped duplicate, so the count equals the table's rows, 3 in
    // both data rows.
    QCOMPARE(host.shownTexts(),
             QStringList{u"数据导入完毕！\r跳过重复记录 %1 条。"_s.arg(before.size())});
    // The table itself must also be unchanged.
    QCOMPARE(tableLines(folder.openMain(), table), before);
}

void StageTest::commandLine()
{
    ProgramFolder folder;
    const QString good = writeBytes(folder.file(u"a.csv"_s), kEntriesCsv);
    const QString bad = writeBytes(folder.file(u"b.csv"_s), "收支日期\n");
    // A NUL and a carriage return in a value are shown, and the message goes on after them.
    const QString nul =
        writeBytes(folder.file(u"n.csv"_s),
                   QByteArray("收支日期,内容分类,收支金额\n2024/1/5,餐饮,\"12") + '\0' + "\r3\"\n");
    struct Case
    {
        QStringList args;
        int exitCode;
        QString output;
    };
    // Exit code 0 means a load or dry run, 1 a refused file or folder, and 2 a usage error. For
    // the NUL case, the NUL and CR must appear as the visible symbols ␀ and ␍.
    const QList<Case> cases = {
        {{u"--folder"_s, folder.path(), u"entries"_s, good}, 0, u"已将 3 行载入"_s},
        {{u"--folder"_s, folder.path(), u"--dry-run"_s, u"entries"_s, good}, 0, u"试运行"_s},
        {{u"--folder"_s, folder.path(), u"loans"_s, bad}, 1, u"缺少列"_s},
        {{u"--folder"_s, folder.path(), u"entries"_s, nul}, 1, u"“12␀␍3”不是金额"_s},
        // Without --folder the program's own folder is used: here the build folder, which
        // holds no XLSDB.MDB.
        {{u"entries"_s, good},
         1,
         QDir::toNativeSeparators(QFileInfo(QStringLiteral(JZ_STAGE)).absolutePath())},
        {{u"entries"_s}, 2, u"用法"_s},
        {{u"--bogus"_s, u"entries"_s, good}, 2, u"用法"_s},
    };
    for (const Case &c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(JZ_STAGE), c.args);
        QVERIFY(tool.waitForFinished(30000));
        // Standard output and standard error are joined, so a fragment is found whichever stream
        // the tool writes it to.
        const QString output =
            QString::fromLocal8Bit(tool.readAllStandardOutput() + tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), c.exitCode);
        QVERIFY2(output.contains(c.output), qPrintable(output));
    }
}

QTEST_MAIN(StageTest)
#include "tst_stage.moc"
