/*
 * Reads spreadsheet files and turns their cells into typed values with row and column error
 * messages. readFile picks the XLSX or CSV reader. locate maps header names to column indices.
 * dateValue, moneyValue and textValue convert one cell each, returning a null QVariant for a blank
 * cell. Every rejection goes through refuse, which throws StorageError naming the file row, column
 * letters, column name and what was found.
 */
#include "SheetValues.h"

#include "CsvReader.h"
#include "FieldCodec.h"
#include "FileCheck.h"
#include "StorageError.h"
#include "XlsxReader.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SheetValues {

namespace {

using Kind = SheetCell::Kind;

bool isZip(const QString &path)
{
    QFile file(path);
    // The file is treated as XLSX when it opens and its first four bytes are the ZIP signature.
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("PK\x03\x04");
}

QString quoted(const QString &text)
{
    // Long texts are cut to 40 characters plus an ellipsis to keep messages short.
    return u"“%1”"_s.arg(text.size() > 40 ? text.left(40) + u"…"_s : text);
}

// What stands in a cell that is not the value wanted, for a message.
QString found(const SheetCell &cell)
{
    switch (cell.kind) {
    case Kind::Error:
        return u"单元格是错误值 %1"_s.arg(cell.text);
    case Kind::Uncomputed:
        return u"单元格是没有保存计算结果的公式 %1（请在表格程序中打开并保存一次）"_s.arg(
            cell.text);
    // The Boolean, Date and Number texts end with a comma because callers append the reason. Error
    // and Uncomputed messages are complete, since refuseUnusable uses them alone.
    case Kind::Boolean:
        return u"单元格是逻辑值 %1，"_s.arg(cell.toText());
    case Kind::Date:
        return cell.date().isValid() ? u"单元格是日期 %1，"_s.arg(cell.toText())
                                     : u"单元格是日期格式的数字 %1，"_s.arg(cell.toText());
    case Kind::Number:
        return u"单元格是数字 %1，"_s.arg(cell.toText());
    case Kind::Text:
    case Kind::Empty:
        break;
    }
    return quoted(cell.text);
}

// Amount text without blanks and currency signs.
QString plainAmount(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace() && c != u'¥' && c != u'￥' && c != u'$' && c != u'元')
            plain += c;
    return plain;
}

// Whether a cell that is no amount is a number, only too large to be one.
bool isNumberBeyondRange(const SheetCell &cell)
{
    // A finite number that Money rejected is reported as out of range. Text counts only if it is
    // plain digits, commas and a point with magnitude at least 1e11.
    if (cell.kind == Kind::Number)
        return std::isfinite(cell.number);
    static const QRegularExpression digits(uR"(^[+-]?[\d,]*\.?\d*$)"_s);
    const QString plain = plainAmount(cell.text);
    bool ok = false;
    const double value = QString(plain).remove(u',').toDouble(&ok);
    return ok && digits.match(plain).hasMatch() && std::fabs(value) >= 1e11;
}

// Refuses cells that hold no usable value in any column: error values, formulas without result.
void refuseUnusable(const SheetRow &row, int column, const QString &columnName)
{
    const SheetCell &cell = row.cell(column);
    if (cell.kind == Kind::Error || cell.kind == Kind::Uncomputed)
        refuse(row, column, columnName, found(cell));
}

} // namespace

Sheet readFile(const QString &path)
{
    FileCheck::requireReadable(path);
    // Content is checked first, so an XLSX file with another extension still goes to XlsxReader.
    // Everything else is read as CSV.
    if (isZip(path) || path.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        return XlsxReader::readFirstSheet(path);
    return CsvReader::read(path);
}

QString headerName(const SheetCell &cell)
{
    QString name = cell.toText().trimmed();
    // Full-width brackets are made ASCII, so a header "金额（元）" matches the name "金额(元)".
    name.replace(u'（', u'(').replace(u'）', u')');
    return name;
}

std::vector<int> locate(const SheetRow &header, const QStringList &names)
{
    std::vector<int> columns(names.size(), -1);
    for (const SheetCell &cell : header.cells) {
        const int c = cell.column;
        const QString name = headerName(cell);
        // An empty header cell is never looked up, so an empty name in names always stays -1.
        const qsizetype at = name.isEmpty() ? -1 : names.indexOf(name);
        if (at < 0)
            continue;
        // A repeated header name is refused rather than letting the later column silently win.
        if (columns[at] >= 0)
            throw StorageError(
                u"第 %1 行（表头）：“%2”列出现了两次（%3 列和 %4 列）"_s.arg(header.number)
                    .arg(names[at], columnLetters(columns[at]), columnLetters(c)));
        columns[at] = c;
    }
    return columns;
}

void refuseMerges(const Sheet &sheet, int fromRow)
{
    for (const Sheet::Merge &merge : sheet.merges)
        if (merge.lastRow >= fromRow)
            throw StorageError(
                u"第 %1 行有合并的单元格（%2）：请先取消合并，让每个值各占一个单元格，再载入"_s
                    .arg(std::max(merge.firstRow, fromRow))
                    .arg(merge.range));
}

void refuse(const SheetRow &row, int column, const QString &columnName, const QString &reason)
{
    throw StorageError(u"第 %1 行 %2 列（%3）：%4"_s.arg(row.number)
                           .arg(columnLetters(column), columnName, reason));
}

QDate parseDate(const QString &text)
{
    static const QRegularExpression form(
        uR"(^(\d{4})\s*[/\-.年]\s*(\d{1,2})\s*[/\-.月]\s*(\d{1,2})\s*日?(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$)"_s);
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    // Missing time parts read as 0. The time is checked only to refuse values like 25:00 and is
    // then discarded: "2024年1月5日 14:03" gives 2024-01-05.
    if (m.hasCaptured(4) &&
        (m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59 || m.captured(6).toInt() > 59))
        return QDate();
    // An impossible day such as 2024/2/30 gives an invalid QDate, which dateValue then refuses.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<Money> parseMoney(const QString &text)
{
    return Money::parse(plainAmount(text), QLocale(QLocale::Chinese, QLocale::China));
}

QVariant dateValue(const SheetRow &row, int column, const QString &columnName)
{
    refuseUnusable(row, column, columnName);
    const SheetCell &cell = row.cell(column);
    if (cell.isBlank())
        return QVariant();
    QDate day;
    // A cell of Number or Boolean kind leaves day invalid, so it is refused with a message saying
    // what the cell was.
    if (cell.kind == Kind::Date)
        day = cell.date();
    else if (cell.kind == Kind::Text)
        day = parseDate(cell.text);
    if (!FieldCodec::isStorableDate(day))
        refuse(
            row, column, columnName,
            found(cell) +
                u"不是日期（请用 1900/1/1 到 9999/12/31 的日期单元格，或写成 2024/1/5、2024-01-05）"_s);
    return day;
}

QVariant moneyValue(const SheetRow &row, int column, const QString &columnName)
{
    refuseUnusable(row, column, columnName);
    const SheetCell &cell = row.cell(column);
    if (cell.isBlank())
        return QVariant();
    std::optional<Money> amount;
    if (cell.kind == Kind::Number)
        amount = Money::fromDouble(cell.number);
    else if (cell.kind == Kind::Text)
        amount = parseMoney(cell.text);
    // The message depends on the cell: text that is not a number says "not an amount", while a
    // number too large or a value beyond Money's limit says "out of range".
    if (!amount && !isNumberBeyondRange(cell))
        refuse(row, column, columnName, found(cell) + u"不是金额（例如 12.5、-3.75、1,200）"_s);
    if (!amount || !amount->isWithinLimit())
        refuse(row, column, columnName, quoted(cell.toText()) + u"金额超出范围"_s);
    return QVariant::fromValue(*amount);
}

QVariant textValue(const SheetRow &row, int column, const QString &columnName)
{
    refuseUnusable(row, column, columnName);
    const SheetCell &cell = row.cell(column);
    // Only an Empty cell is null here. A cell holding spaces returns its text, unlike the date and
    // money readers, which test isBlank.
    if (cell.kind == Kind::Empty)
        return QVariant();
    return cell.toText();
}

} // namespace SheetValues
