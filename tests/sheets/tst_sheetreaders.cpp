// Reading spreadsheets: .xlsx parts as different tools lay them out, and CSV text.
#include "CsvReader.h"
#include "ProgramFolder.h"
#include "StorageError.h"
#include "TestData.h"
#include "XlsxFixture.h"
#include "XlsxReader.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = SheetCell::Kind;

// Lists a row's cells as text from column 0 up to row.width, so columns the file skipped come out
// as empty entries rather than being dropped; xlsxSparseRowsAndMerges relies on this to see two
// blanks before "c" and "d".
QStringList texts(const SheetRow &row)
{
    QStringList out;
    for (int c = 0; c < row.width; ++c)
        out << row.cell(c).toText();
    return out;
}

// The size a zip part may claim without a file of that size.
constexpr qint64 kGiB = qint64(1) << 30;

} // namespace

// QtTest runs each private slot as one test; a slot named X_data fills a table, and X then runs
// once per row of it, reading the columns with QFETCH.
class SheetReadersTest : public QObject
{
    Q_OBJECT

private slots:
    void xlsxCellKinds();
    void xlsxSparseRowsAndMerges();
    void xlsxDate1904();
    void dateSerials_data();
    void dateSerials();
    void dateFormats_data();
    void dateFormats();
    void notAWorkbook_data();
    void notAWorkbook();
    void tooLarge_data();
    void tooLarge();

    void csvRecords_data();
    void csvRecords();
    void csvEncodings_data();
    void csvEncodings();
    void csvRefusals_data();
    void csvRefusals();
};

void SheetReadersTest::xlsxCellKinds()
{
    QTemporaryDir dir;
    XlsxFixture::Parts parts;
    // Cells with t="s" pick shared strings by index: A1, B1 and D1 take entries 0, 1 and 2. The
    // expected text for entry 2 shows the _x000D_ escape turned into a carriage return.
    parts.sharedStrings = {
        u"<t>午饭</t>"_s,
        // Rich text runs are one text; the phonetic run is not part of it.
        u"<r><rPr><b/></rPr><t>张</t></r><r><t xml:space=\"preserve\"> 三</t></r>"
        u"<rPh sb=\"0\" eb=\"1\"><t>zhang</t></rPh>"_s,
        u"<t>a_x000D_b</t>"_s,
    };
    // Custom format ids start at 164. Codes 165 and 166 hold letters that would look like date
    // parts, but only inside brackets or quotes, so cells using them must stay numbers.
    parts.numFmts = {
        {164, u"yyyy\\-mm\\-dd"_s}, {165, u"[Red]0.00;\"day\"0"_s}, {166, u"\"m\"#,##0"_s}};
    // A cell's s attribute indexes this list to get its format id: s=1 is built-in 14, s=2 is 164,
    // s=3 is 165, s=4 is built-in 20 and s=5 is 166. P1 uses s=9, past the six styles given.
    parts.cellStyles = {0, 14, 164, 165, 20, 166};
    // One row of 18 cells, A to R, one per case the reader must tell apart; the checks below visit
    // them by column index 0 to 17.
    parts.sheetData =
        u"<row r=\"1\">"
        u"<c r=\"A1\" t=\"s\"><v>0</v></c>"
        u"<c r=\"B1\" t=\"s\"><v>1</v></c>"
        u"<c r=\"C1\" t=\"inlineStr\"><is><t>&#x4E2D;&#25991; &amp; &lt;x&gt; it's</t></is></c>"
        u"<c r=\"D1\" t=\"s\"><v>2</v></c>"
        u"<c r=\"E1\"><v>12.5</v></c>"
        u"<c r=\"F1\" t=\"b\"><v>1</v></c>"
        u"<c r=\"G1\" t=\"e\"><v>#DIV/0!</v></c>"
        u"<c r=\"H1\"><f>E1*2</f><v>25</v></c>"
        u"<c r=\"I1\" t=\"str\"><f>A1&amp;\"!\"</f><v>午饭!</v></c>"
        u"<c r=\"J1\"><f>SUM(E1:E9)</f></c>"
        u"<c r=\"K1\" s=\"1\"><v>45296</v></c>"
        u"<c r=\"L1\" s=\"2\"><v>45297.75</v></c>"
        u"<c r=\"M1\" s=\"3\"><v>45296</v></c>"
        u"<c r=\"N1\" s=\"4\"><v>0.5</v></c>"
        u"<c r=\"O1\" s=\"5\"><v>7</v></c>"
        u"<c r=\"P1\" s=\"9\"><v>3</v></c>"
        u"<c r=\"Q1\" s=\"1\"/>"
        u"<c r=\"R1\" t=\"d\"><v>2024-01-05T08:30:00</v></c>"
        u"</row>"_s;
    const QString path = dir.filePath(u"other.xlsx"_s);
    XlsxFixture::writeXlsx(path, parts);

    const Sheet sheet = XlsxReader::readFirstSheet(path);
    QCOMPARE(sheet.rows.size(), size_t(1));
    const SheetRow &row = sheet.rows[0];
    // The width runs to the last column used, R, the 18th.
    QCOMPARE(row.width, 18);
    QCOMPARE(row.cell(0).text, u"午饭"_s);
    QCOMPARE(row.cell(1).text, u"张 三"_s);
    // Numeric character references and the &amp;, &lt; and &gt; entities must come out as the
    // characters they name.
    QCOMPARE(row.cell(2).text, u"中文 & <x> it's"_s);
    QCOMPARE(row.cell(3).text, u"a\rb"_s);
    QCOMPARE(row.cell(4).kind, Kind::Number);
    QCOMPARE(row.cell(4).number, 12.5);
    QCOMPARE(row.cell(5).kind, Kind::Boolean);
    QCOMPARE(row.cell(5).toText(), u"TRUE"_s);
    QCOMPARE(row.cell(6).kind, Kind::Error);
    QCOMPARE(row.cell(6).text, u"#DIV/0!"_s);
    QCOMPARE(row.cell(7).number, 25.0); // a formula counts by its saved result
    QCOMPARE(row.cell(8).text, u"午饭!"_s);
    QCOMPARE(row.cell(9).kind, Kind::Uncomputed);
    // A formula with no saved result keeps its formula text, with an equals sign put in front of
    // it.
    QCOMPARE(row.cell(9).text, u"=SUM(E1:E9)"_s);
    QCOMPARE(row.cell(10).kind, Kind::Date); // built-in date format 14
    QCOMPARE(row.cell(10).date(), QDate(2024, 1, 5));
    QCOMPARE(row.cell(11).kind, Kind::Date); // custom yyyy-mm-dd
    // The fraction of a serial is the time of day: 0.75 of 24 hours is 18:00, on the day after
    // serial 45296 in K1.
    QCOMPARE(row.cell(11).dateTime(), QDateTime(QDate(2024, 1, 6), QTime(18, 0)));
    QCOMPARE(row.cell(12).kind, Kind::Number); // d only inside quotes, Red only in brackets
    QCOMPARE(row.cell(13).kind, Kind::Date);   // a time format (20: h:mm)
    QCOMPARE(row.cell(14).kind, Kind::Number); // m only inside quotes
    QCOMPARE(row.cell(15).kind, Kind::Number); // a style the file does not have
    QCOMPARE(row.cell(16).kind, Kind::Empty);  // styled but empty
    QCOMPARE(row.cell(17).kind, Kind::Date);   // an ISO date cell
    QCOMPARE(row.cell(17).dateTime(), QDateTime(QDate(2024, 1, 5), QTime(8, 30)));
}

void SheetReadersTest::xlsxSparseRowsAndMerges()
{
    QTemporaryDir dir;
    XlsxFixture::Parts parts;
    // Cells and rows without an r attribute follow the one before: the second cell of row 2 lands
    // in D after C2, and the row without r becomes row 3, its cell in A.
    parts.sheetData = u"<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>c</t></is></c>"
                      u"<c t=\"inlineStr\"><is><t>d</t></is></c></row>"
                      u"<row><c><v>1</v></c></row>"
                      u"<row r=\"9\"><c r=\"B9\"><v>2</v></c>"
                      u"<c r=\"XFD9\" t=\"inlineStr\"><is><t>far</t></is></c></row>"_s;
    parts.afterSheetData = u"<mergeCells count=\"1\"><mergeCell ref=\"A3:B4\"/></mergeCells>"_s;
    const QString path = dir.filePath(u"sparse.xlsx"_s);
    XlsxFixture::writeXlsx(path, parts);
    const Sheet sheet = XlsxReader::readFirstSheet(path);
    QCOMPARE(sheet.rows.size(), size_t(3));
    QCOMPARE(sheet.rows[0].number, 2);
    QCOMPARE(texts(sheet.rows[0]), (QStringList{u""_s, u""_s, u"c"_s, u"d"_s}));
    QCOMPARE(sheet.rows[1].number, 3);
    // A cell in the last column keeps the row as small as its two cells.
    const SheetRow &far = sheet.rows[2];
    QCOMPARE(far.number, 9);
    // Only the two cells given are stored, while the width reaches XFD, the 16384th column; cell()
    // still answers for any column inside the width, as Empty where nothing is stored.
    QCOMPARE(far.cells.size(), size_t(2));
    QCOMPARE(far.width, 16384);
    QCOMPARE(far.cell(1).toText(), u"2"_s);
    QCOMPARE(far.cell(16383).text, u"far"_s);
    QCOMPARE(far.cell(16382).kind, Kind::Empty);
    // A merge is kept as its range text plus its first and last row numbers, here 3 and 4 from
    // A3:B4.
    QCOMPARE(sheet.merges.size(), size_t(1));
    QCOMPARE(sheet.merges[0].range, u"A3:B4"_s);
    QCOMPARE(sheet.merges[0].firstRow, 3);
    QCOMPARE(sheet.merges[0].lastRow, 4);
}

void SheetReadersTest::xlsxDate1904()
{
    QTemporaryDir dir;
    XlsxFixture::Parts parts;
    // With date1904 set, serials count from a later origin: 43834 here must give the same day that
    // 45296 gives in xlsxCellKinds, which is a difference of 1462 days.
    parts.date1904 = true;
    parts.cellStyles = {0, 14};
    parts.sheetData = u"<row r=\"1\"><c r=\"A1\" s=\"1\"><v>43834</v></c></row>"_s;
    const QString path = dir.filePath(u"mac.xlsx"_s);
    XlsxFixture::writeXlsx(path, parts);
    QCOMPARE(XlsxReader::readFirstSheet(path).rows[0].cell(0).date(), QDate(2024, 1, 5));
}

void SheetReadersTest::dateSerials_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<QDate>("day"); // invalid: no day
    // Serials 59 and 61 lie on either side of 60, which must have no day, so every serial from 61
    // on is one higher than a plain count of days from serial 1.
    QTest::newRow("1 is the first day") << 1.0 << QDate(1900, 1, 1);
    QTest::newRow("59") << 59.0 << QDate(1900, 2, 28);
    QTest::newRow("60 is the 1900-02-29 that never was") << 60.0 << QDate();
    QTest::newRow("61") << 61.0 << QDate(1900, 3, 1);
    QTest::newRow("a day with its time") << 45296.75 << QDate(2024, 1, 5);
    // 2958465 is the last serial with a day, and a fraction on it is still that day; 2958466 and
    // anything larger have none.
    QTest::newRow("the last day") << 2958465.0 << QDate(9999, 12, 31);
    QTest::newRow("the last day at night") << 2958465.999 << QDate(9999, 12, 31);
    QTest::newRow("beyond 9999") << 2958466.0 << QDate();
    QTest::newRow("a phone number") << 13912345678.0 << QDate();
    QTest::newRow("1e300") << 1e300 << QDate();
    // Serials below 1, including a pure time such as 0.5, have no day either.
    QTest::newRow("0") << 0.0 << QDate();
    QTest::newRow("a time without day") << 0.5 << QDate();
    QTest::newRow("negative") << -1.0 << QDate();
}

// Serials read as spreadsheet programs show them, and days written so they show the same.
void SheetReadersTest::dateSerials()
{
    QFETCH(double, serial);
    QFETCH(QDate, day);
    QCOMPARE(SheetCell::ofDate(serial).date(), day);
    // For a valid day, serialOf must give back the whole part of the serial: 45296.75 maps back to
    // 45296, and 61 to 61 across the missing 60. Otherwise the cell, though made as a date, must
    // show the bare number with 15 significant digits, so 13912345678 stays "13912345678".
    if (day.isValid())
        QCOMPARE(serialOf(day), std::floor(serial));
    else
        QCOMPARE(SheetCell::ofDate(serial).toText(), QString::number(serial, 'g', 15));
}

void SheetReadersTest::dateFormats_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("isDate");
    // Built-in ids come with no code, so the reader decides from the id alone: 14, 22, 47 and 31
    // are dates, while 0, 4 and 49 are not.
    QTest::newRow("general") << 0 << QString() << false;
    QTest::newRow("built-in 14") << 14 << QString() << true;
    QTest::newRow("built-in 22") << 22 << QString() << true;
    QTest::newRow("built-in 47") << 47 << QString() << true;
    QTest::newRow("built-in 31 (East Asian)") << 31 << QString() << true;
    QTest::newRow("built-in 4") << 4 << QString() << false;
    QTest::newRow("built-in 49 text") << 49 << QString() << false;
    // Ids from 164 carry their code. Date letters count only outside quotes, backslash escapes and
    // brackets. A locale tag such as [$-804] and a ;@ text section do not stop a date, and [h]
    // alone is not one.
    QTest::newRow("yyyy/m/d") << 164 << u"yyyy/m/d"_s << true;
    QTest::newRow("chinese") << 165 << u"yyyy\"年\"m\"月\"d\"日\""_s << true;
    QTest::newRow("locale prefix") << 166 << u"[$-804]yyyy-mm-dd;@"_s << true;
    QTest::newRow("General word") << 167 << u"General"_s << false;
    QTest::newRow("colour and number") << 168 << u"[Red]#,##0.00"_s << false;
    QTest::newRow("quoted letters") << 169 << u"0.00\" dm\""_s << false;
    QTest::newRow("escaped letter") << 170 << u"0\\d"_s << false;
    QTest::newRow("elapsed hours only") << 171 << u"[h]"_s << false;
    QTest::newRow("time") << 172 << u"h:mm:ss"_s << true;
}

void SheetReadersTest::dateFormats()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(bool, isDate);
    QCOMPARE(XlsxReader::isDateFormat(id, code), isDate);
}

void SheetReadersTest::notAWorkbook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Each kind says how the file at the .xlsx path is made, and "missing" writes nothing. The
    // error must contain the given text.
    QTest::newRow("text file") << u"text"_s << u"不是 zip"_s;
    QTest::newRow("zip of other files") << u"zip"_s << u"没有工作簿"_s;
    QTest::newRow("broken sheet xml") << u"badxml"_s << u"已损坏"_s;
    // The second badxml row expects the error to also give the line of the XML fault.
    QTest::newRow("broken sheet xml, said in Chinese")
        << u"badxml"_s << u"第 2 行的 XML 格式不对"_s;
    QTest::newRow("entity bomb") << u"bomb"_s << u"带有文档类型定义（DOCTYPE）"_s;
    QTest::newRow("missing file") << u"missing"_s << u"不存在"_s;
}

void SheetReadersTest::notAWorkbook()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"账单.xlsx"_s);
    if (kind == u"text") {
        writeBytes(path, "交易时间,金额\n");
    } else if (kind == u"zip") {
        XlsxFixture::writeZip(path, {{u"readme.txt"_s, "hello"}});
    } else if (kind == u"badxml") {
        XlsxFixture::Parts parts;
        // The c element is never closed before </row>, so the sheet XML is malformed.
        parts.sheetData = u"<row r=\"1\"><c r=\"A1\"><v>1</v></row>"_s;
        XlsxFixture::writeXlsx(path, parts);
    } else if (kind == u"bomb") { // "billion laughs": a few hundred bytes expanding to 3 GB
        XlsxFixture::Parts parts;
        // Entity a holds ten characters, and each of b to j holds ten references to the entity
        // before it, so every level is ten times larger than the last. The reader must refuse the
        // DOCTYPE instead of expanding &j;.
        parts.sheetProlog = u"<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"_s;
        for (char16_t e = u'b'; e <= u'j'; ++e)
            parts.sheetProlog += u"<!ENTITY %1 \"%2\">"_s.arg(QChar(e)).arg(
                QString(u"&%1;"_s.arg(QChar(e - 1))).repeated(10));
        parts.sheetProlog += u"]>"_s;
        parts.sheetData = u"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&j;</t></is></c>"
                          u"</row>"_s;
        XlsxFixture::writeXlsx(path, parts);
    }
    // errorOf runs the call and gives back its error text. The second check requires that text to
    // name the file in the platform's native path form.
    const QString error = errorOf([&] { XlsxReader::readFirstSheet(path); });
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
}

void SheetReadersTest::tooLarge_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("byteLimit");
    QTest::addColumn<qint64>("cellLimit");
    QTest::addColumn<QString>("message");
    // Default limits. A row that tests one limit passes the default for the other, and the 3 GiB
    // row expects the default byte limit to read as 1024 MB.
    const SheetLimits sane;
    // Writes a workbook in a throwaway folder and returns its bytes. The return value is read
    // before the QTemporaryDir is destroyed at the end of the lambda, so losing the folder does
    // not matter.
    auto workbook = [](const XlsxFixture::Parts &parts) {
        QTemporaryDir dir;
        XlsxFixture::writeXlsx(dir.filePath(u"w.xlsx"_s), parts);
        return fileBytes(dir.filePath(u"w.xlsx"_s));
    };
    XlsxFixture::Parts parts;
    parts.sheetData = u"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"_s;
    // Sizes past 2 and 4 GiB are where 32-bit zip sizes break: too large, never "damaged".
    parts.declaredSheetSize = 3 * kGiB;
    // The sheet part declares 3072 MB but holds a few bytes, so the declared size alone must cause
    // the refusal, and the message must name that part.
    QTest::newRow("a part claiming 3 GiB")
        << u"w.xlsx"_s << workbook(parts) << sane.bytes << sane.cells
        << u"解压后超过 1024 MB（其中 book/sheets/first.xml 有 3072 MB）"_s;
    parts.declaredSheetSize = 5 * kGiB;
    QTest::newRow("a part claiming 5 GiB")
        << u"w.xlsx"_s << workbook(parts) << sane.bytes << sane.cells << u"有 5120 MB"_s;

    parts.declaredSheetSize = 0;
    // Rows 2 to 40 join row 1, giving 40 one-cell rows: too many bytes for a 1000-byte XML limit,
    // and one cell too many for a limit of 39.
    for (int r = 2; r <= 40; ++r)
        parts.sheetData += u"<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c></row>"_s.arg(r);
    QTest::newRow("XML over the byte limit") << u"w.xlsx"_s << workbook(parts) << qint64(1000)
                                             << sane.cells << u"解压后超过 1000 字节"_s;
    QTest::newRow("cells over the cell limit")
        << u"w.xlsx"_s << workbook(parts) << sane.bytes << qint64(39) << u"单元格超过 39 个"_s;
    // Three shared texts against a limit of 2: shared strings count towards the cell limit too.
    XlsxFixture::Parts strings;
    strings.sharedStrings = {u"<t>a</t>"_s, u"<t>b</t>"_s, u"<t>c</t>"_s};
    QTest::newRow("shared texts over the cell limit")
        << u"w.xlsx"_s << workbook(strings) << sane.bytes << qint64(2) << u"单元格超过 2 个"_s;
    XlsxFixture::Parts merges;
    merges.afterSheetData =
        u"<mergeCells><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"A2:B2\"/></mergeCells>"_s;
    // The reread in tooLarge with a limit of 2 must pass, so these two ranges, covering four
    // cells, must cost no more than two.
    QTest::newRow("merged ranges over the cell limit")
        << u"w.xlsx"_s << workbook(merges) << sane.bytes << qint64(1) << u"单元格超过 1 个"_s;

    // Twelve bytes repeated 100 times make 1200 bytes, over 999. Each repeat holds six fields, one
    // of them empty. The refusal at 499 and the pass at 500 match a count of the 500 non-empty
    // fields among the 600.
    const QByteArray csv = QByteArray("a,b\n1,2\n3,\n").repeated(100);
    QTest::newRow("CSV over the byte limit")
        << u"c.csv"_s << csv << qint64(999) << sane.cells << u"超过 999 字节"_s;
    QTest::newRow("CSV cells over the cell limit")
        << u"c.csv"_s << csv << sane.bytes << qint64(499) << u"单元格超过 499 个"_s;
}

void SheetReadersTest::tooLarge()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, byteLimit);
    QFETCH(qint64, cellLimit);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = writeBytes(dir.filePath(name), bytes);
    // Picks the reader by file extension; both readers take the same SheetLimits.
    auto read = [&](const SheetLimits &limits) {
        return name.endsWith(u".csv"_s) ? CsvReader::read(path, limits)
                                        : XlsxReader::readFirstSheet(path, limits);
    };
    // SheetLimits is built here as {cells, bytes}, in that order.
    const QString error = errorOf([&] { read({cellLimit, byteLimit}); });
    // Every size refusal, from either reader and for either limit, starts with the same prefix,
    // followed by the details and the path.
    QVERIFY2(error.startsWith(u"表格太大，无法载入："_s), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    if (message.startsWith(u"单元格"_s))
        read({cellLimit + 1, byteLimit}); // exactly as many as the limit allows are read
}

void SheetReadersTest::csvRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each expected entry is the record's row number, a colon, then its cells joined by '|'.
    QTest::addColumn<QStringList>("rows"); // "number:cell|cell"
    QTest::newRow("plain, no final line end")
        << QByteArray("a,b\n1,2") << QStringList{u"1:a|b"_s, u"2:1|2"_s};
    QTest::newRow("quotes, commas, doubled quotes")
        << QByteArray("\"x, y\",\"say \"\"hi\"\"\",z\n") << QStringList{u"1:x, y|say \"hi\"|z"_s};
    QTest::newRow("line break inside quotes keeps line numbers")
        << QByteArray("\"two\nlines\",b\r\nc,d\r\n")
        << QStringList{u"1:two\nlines|b"_s, u"3:c|d"_s};
    // A lone CR ends a record, and trailing commas give empty last fields: "a,," is three cells.
    QTest::newRow("old Mac line ends and empty fields")
        << QByteArray("a,,\r,b\r") << QStringList{u"1:a||"_s, u"2:|b"_s};
    // Nothing is trimmed. Leading blanks and tabs stay, and text after a closing quote stays with
    // its field, as the tab after "b" shows.
    QTest::newRow("tabs and blanks kept")
        << QByteArray("  a\t,\"b\"\t\n") << QStringList{u"1:  a\t|b\t"_s};
}

void SheetReadersTest::csvRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QTemporaryDir dir;
    const Sheet sheet = CsvReader::read(writeBytes(dir.filePath(u"a.csv"_s), bytes));
    QStringList got;
    for (const SheetRow &row : sheet.rows)
        got << QString::number(row.number) + u':' + texts(row).join(u'|');
    QCOMPARE(got, rows);
}

void SheetReadersTest::csvEncodings_data()
{
    // One text encoded several ways. Every row must decode to exactly this text and report the
    // encoding the reader chose.
    const QString text = u"交易时间,交易对方\n2024-01-05 12:00:00,星巴克·咖啡\n"_s;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-8") << text.toUtf8() << u"UTF-8"_s;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << u"UTF-8"_s;
    // Both byte order marks must go, not only the first.
    QTest::newRow("UTF-8 with two BOMs")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + text.toUtf8() << u"UTF-8"_s;
    QStringEncoder gb18030("GB18030");
    // The same text as GB18030 bytes; the reader must report GB18030 for it.
    QTest::newRow("GB18030") << QByteArray(gb18030.encode(text)) << u"GB18030"_s;
}

void SheetReadersTest::csvEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QString detected;
    // decode takes a file name along with the bytes; the name here needs no real file behind it.
    QCOMPARE(CsvReader::decode(bytes, u"x.csv"_s, &detected),
             u"交易时间,交易对方\n2024-01-05 12:00:00,星巴克·咖啡\n"_s);
    QCOMPARE(detected, encoding);
    QTemporaryDir dir;
    const Sheet sheet = CsvReader::read(writeBytes(dir.filePath(u"bill.csv"_s), bytes));
    QCOMPARE(sheet.rows[0].cell(0).text, u"交易时间"_s); // no byte order mark left
    QCOMPARE(sheet.rows[1].cell(1).text, u"星巴克·咖啡"_s);
}

void SheetReadersTest::csvRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut off inside quotes")
        << QByteArray("a,b\nc,\"half\nway") << u"第 2 行：引号没有配对"_s;
    // These bytes must be accepted by neither UTF-8 nor GB18030, so the reader refuses to pick an
    // encoding.
    QTest::newRow("neither encoding") << QByteArray("a,\xFF\xFF\x80\n") << u"编码无法识别"_s;
}

void SheetReadersTest::csvRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = writeBytes(dir.filePath(u"bad.csv"_s), bytes);
    const QString error = errorOf([&] { CsvReader::read(path); });
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, so these readers run without any GUI.
QTEST_GUILESS_MAIN(SheetReadersTest)
#include "tst_sheetreaders.moc"
