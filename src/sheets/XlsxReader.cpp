/*
 * Reads the first worksheet of an .xlsx file into a Sheet, streaming each zip part through
 * QXmlStreamReader without unpacking it whole. readFirstSheet follows the package relationships to
 * the workbook part and reads there the date system and the first sheet's relationship id. It then
 * resolves the sheet, shared-strings and styles parts from the workbook's relationships, falling
 * back to the usual names, and hands the strings and per-style date flags to SheetParser. Every
 * part goes through one Archive, which charges its uncompressed size against the byte limit,
 * refuses parts with a DOCTYPE, and counts shared strings, cells and merged ranges against the
 * cell limit. Damage or excess throws StorageError.
 */
#include "XlsxReader.h"

#include "FileCheck.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QtEndian>

#include <unzip.h>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace XlsxReader {

namespace {

// These are the limits of an .xlsx sheet; row numbers and columns beyond them mark the sheet part
// as damaged.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Added to the serials of a workbook in the 1904 date system so they count as 1900 serials: a 1904
// serial of 0 becomes 1462, which serialOf's epoch puts on 1904-01-01.
constexpr double kDays1904 = 1462; // 1904-01-01 as a day of the 1900 date system

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One zip entry as a sequential device, so a large sheet is parsed without being held whole.
class EntryDevice : public QIODevice
{
public:
    // Opened at once so QXmlStreamReader can read from it. The zip's current entry must already be
    // opened with unzOpenCurrentFile, as readEntry does.
    explicit EntryDevice(unzFile zip) : zip_(zip) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool failed() const { return failed_; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (failed_)
            return -1;
        // unzReadCurrentFile takes an unsigned count and returns an int, so one read asks for at
        // most INT_MAX bytes; a result of 0 means the end of the entry.
        const auto want = unsigned(std::min<qint64>(maxSize, std::numeric_limits<int>::max()));
        const int got = unzReadCurrentFile(zip_, data, want);
        // The failure sticks: later reads return -1 too, and readEntry asks failed() so it can
        // report damaged compressed data.
        if (got < 0)
            failed_ = true;
        return got < 0 ? -1 : got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile zip_;
    bool failed_ = false;
};

class Archive
{
public:
    Archive(const QString &path, const SheetLimits &limits)
        : path_(path), limits_(limits), bytesLeft_(limits.bytes), cellsLeft_(limits.cells)
    {
        FileCheck::requireReadable(path);
        zip_ = unzOpen64(QFile::encodeName(path).constData());
        if (!zip_)
            throw StorageError(
                u"文件“%1”不是 Excel 工作簿（.xlsx）：它不是 zip 格式的文件"_s.arg(shown(path)));
    }
    // zip_ is non-null here, because the constructor throws otherwise and a destructor does not
    // run for a constructor that threw.
    ~Archive() { unzClose(zip_); }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool has(const QString &entry) const
    {
        // A found entry also becomes minizip's current entry, which uncompressedSize and readEntry
        // work on. The argument 2 asks for a case-insensitive name match.
        return unzLocateFile(zip_, entry.toUtf8().constData(), 2) == UNZ_OK;
    }

    // Parses one entry with `read`; false when the entry is not there. Damage (a broken zip,
    // a bad checksum, broken XML) throws, and so does an entry that would pass the limits.
    bool parse(const QString &entry, const std::function<void(QXmlStreamReader &)> &read)
    {
        if (!has(entry))
            return false;
        // Charged once from the declared size, even though the entry is then read twice.
        spendBytes(entry);
        // The first pass reads only up to the root element, so the full read below never starts on
        // a part that declares a document type.
        readEntry(entry, [&](QXmlStreamReader &xml) { refuseDocumentType(xml, entry); });
        readEntry(entry, read);
        return true;
    }

    // Counts cells (and shared texts, merged ranges) against the limit.
    void spendCell()
    {
        // Decrements before testing: with a limit of 16777216, that many calls pass and the next
        // one throws.
        if (--cellsLeft_ < 0)
            refuseTooLarge(u"文件“%1”的单元格超过 %2 个"_s.arg(shown(path_)).arg(limits_.cells));
    }

    [[noreturn]] void damaged(const QString &entry, const QString &detail) const
    {
        throw StorageError(
            u"文件“%1”已损坏，无法读取（%2：%3）"_s.arg(shown(path_), entry, detail));
    }

private:
    // The uncompressed size of the current entry. A part of 4 GiB or more has its size only in
    // the zip64 extra field (id 1, the size first), which this minizip leaves unread.
    qint64 uncompressedSize(const QString &entry) const
    {
        // An extra field is at most 0xFFFF bytes long, so this buffer holds any of it.
        unz_file_info64 info = {};
        QByteArray extra(0xFFFF, Qt::Uninitialized);
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, extra.data(), uLong(extra.size()),
                                    nullptr, 0) != UNZ_OK)
            damaged(entry, u"无法读取压缩信息"_s);
        quint64 size = info.uncompressed_size;
        extra.truncate(qsizetype(std::min<uLong>(info.size_file_extra, uLong(extra.size()))));
        const auto *bytes = reinterpret_cast<const uchar *>(extra.constData());
        // The walk runs only while the size is the 0xFFFFFFFF marker. Each record is a 2-byte id,
        // a 2-byte length and that many bytes, and a zip64 record (id 1) starts with the 8-byte
        // uncompressed size.
        for (qsizetype at = 0; size == 0xFFFFFFFF && at + 4 <= extra.size();) {
            const quint16 id = qFromLittleEndian<quint16>(bytes + at);
            const quint16 length = qFromLittleEndian<quint16>(bytes + at + 2);
            if (id == 1 && length >= 8 && at + 12 <= extra.size())
                size = qFromLittleEndian<quint64>(bytes + at + 4);
            at += 4 + length;
        }
        // Clamped so that a size beyond qint64 still compares above any byte limit.
        return size > quint64(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(size);
    }

    // Counts the current entry's uncompressed size against the bytes of XML a workbook may have.
    void spendBytes(const QString &entry)
    {
        // bytesLeft_ is shared by every part the archive parses, relationships and styles
        // included, so the limit bounds the workbook as a whole; the message names the part that
        // crossed it.
        const qint64 size = uncompressedSize(entry);
        if (size > bytesLeft_)
            refuseTooLarge(u"文件“%1”解压后超过 %2（其中 %3 有 %4）"_s.arg(
                shown(path_), sizeText(limits_.bytes), entry, sizeText(size)));
        bytesLeft_ -= size;
    }

    void readEntry(const QString &entry, const std::function<void(QXmlStreamReader &)> &read)
    {
        has(entry); // makes it the current entry again
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            damaged(entry, u"无法解压"_s);
        EntryDevice device(zip_);
        QXmlStreamReader xml(&device);
        // The entry is closed before an exception from read passes on, so no entry stays open in
        // the archive.
        try {
            read(xml);
        } catch (...) {
            unzCloseCurrentFile(zip_);
            throw;
        }
        // Decompression failure and a CRC mismatch are checked before XML errors, so damaged
        // compressed data is reported as such rather than as the broken XML it produces.
        const bool broken = device.failed();
        const int closed = unzCloseCurrentFile(zip_);
        if (broken || closed == UNZ_CRCERROR)
            damaged(entry, u"压缩数据有误"_s);
        // A reader that stops early, as the DOCTYPE pass and the workbook pass do, leaves no XML
        // error, so only real parse failures reach this check.
        if (xml.hasError())
            damaged(entry, xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
                               ? u"XML 在第 %1 行中断"_s.arg(xml.lineNumber())
                               : u"第 %1 行的 XML 格式不对"_s.arg(xml.lineNumber()));
    }

    // Reads the entry up to its first element. Spreadsheet programs never declare a document
    // type in a workbook part; one that does can define entities that expand to gigabytes.
    void refuseDocumentType(QXmlStreamReader &xml, const QString &entry) const
    {
        // A document type can only come before the root element, so reading up to the first start
        // element finds any there is. A part that breaks before that point leaves an XML error for
        // readEntry to report.
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throw StorageError(
                    u"文件“%1”无法载入：其中的 %2 带有文档类型定义（DOCTYPE），表格程序保存的工作簿不会这样写，这个文件可能是有意构造的"_s
                        .arg(shown(path_), entry));
            if (token == QXmlStreamReader::StartElement)
                return;
        }
    }

    QString path_;
    SheetLimits limits_;
    qint64 bytesLeft_;
    qint64 cellsLeft_;
    unzFile zip_ = nullptr;
};

// --- parts ---------------------------------------------------------------------------------

struct Relationship
{
    QString id;
    QString type;
    QString target; // resolved to a path inside the zip
};

// xl/workbook.xml gives xl; a name with no slash gives an empty folder, the package root.
QString folderOf(const QString &entry)
{
    const qsizetype slash = entry.lastIndexOf(u'/');
    return slash < 0 ? QString() : entry.left(slash);
}

// A leading slash means the package root: /xl/styles.xml gives xl/styles.xml. Other targets are
// joined and cleaned: folder xl with ../docProps/app.xml gives docProps/app.xml.
QString resolve(const QString &folder, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

// The relationships of a part (its _rels/<name>.rels), targets resolved against its folder.
QList<Relationship> relationships(Archive &zip, const QString &part)
{
    const QString folder = folderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    // For xl/workbook.xml this is xl/_rels/workbook.xml.rels; for the package itself (an empty
    // part) it is _rels/.rels. A missing .rels file yields an empty list, because parse returns
    // false without calling the reader.
    const QString rels =
        (folder.isEmpty() ? QString() : folder + u'/') + u"_rels/"_s + name + u".rels"_s;
    QList<Relationship> found;
    zip.parse(rels, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const auto a = xml.attributes();
                // External targets point outside the zip and have no part to read.
                if (a.value(u"TargetMode"_s) == u"External")
                    continue;
                found.push_back({a.value(u"Id"_s).toString(), a.value(u"Type"_s).toString(),
                                 resolve(folder, a.value(u"Target"_s).toString())});
            }
    });
    return found;
}

// Matches the end of the type URI, so the same suffix finds the type whatever its full namespace;
// the first match wins, and an empty string means none matched.
QString targetOfType(const QList<Relationship> &rels, QStringView typeEnd)
{
    for (const Relationship &r : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return QString();
}

// Text of a string item (<si> or <is>): its <t> runs, leaving out phonetic runs (<rPh>), with
// the _xHHHH_ escapes of the format decoded. The reader stands on the item's start.
QString decodeEscapes(const QString &text);

QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // depth starts at 1 for the item itself and counts other open elements. readElementText and
    // skipCurrentElement consume their own end tags, so t and rPh leave depth unchanged. Example:
    // <si><r><rPr/><t>ab</t></r><r><t>c</t></r></si> gives abc.
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t")
                text += xml.readElementText();
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return decodeEscapes(text);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString decodeEscapes(const QString &text)
{
    if (!text.contains(u"_x"_s))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is exactly seven characters: _x, four hex digits and _. The test i + 6 < size
        // keeps the closing underscore in range. _x0041_ gives A, and _xZZZZ_ is kept as it is.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int h = hexValue(text[i + k]);
                hex = h >= 0;
                code = code * 16 + h;
            }
            if (hex) {
                // The code is a single UTF-16 unit, which four hex digits cover.
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QStringList sharedStrings(Archive &zip, const QString &part)
{
    QStringList strings;
    if (part.isEmpty())
        return strings;
    zip.parse(part, [&](QXmlStreamReader &xml) {
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                if (xml.name() == u"sst") {
                    // uniqueCount is only a reserve hint, bounded so a huge declared count does
                    // not allocate up front. Strings are pushed in file order, the order that cell
                    // indexes refer to.
                    const int count = xml.attributes().value(u"uniqueCount"_s).toInt();
                    if (count > 0 && count < 10000000)
                        strings.reserve(count);
                } else if (xml.name() == u"si") {
                    // Each shared string counts as one cell against the limit.
                    zip.spendCell();
                    strings.push_back(readStringItem(xml));
                }
            }
    });
    return strings;
}

// For each cell style (cellXfs, by index): whether its number format shows a date.
std::vector<bool> dateStyles(Archive &zip, const QString &part)
{
    // numFmt entries are collected wherever they appear, but xf elements only inside cellXfs,
    // because a cell's s attribute indexes cellXfs and other lists also hold xf. Without a styles
    // part the vector is empty and no number cell becomes a date.
    QHash<int, QString> codes;
    std::vector<int> formatOfStyle;
    if (!part.isEmpty())
        zip.parse(part, [&](QXmlStreamReader &xml) {
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    const auto a = xml.attributes();
                    if (xml.name() == u"numFmt")
                        codes.insert(a.value(u"numFmtId"_s).toInt(),
                                     a.value(u"formatCode"_s).toString());
                    else if (xml.name() == u"cellXfs")
                        inCellXfs = true;
                    else if (inCellXfs && xml.name() == u"xf")
                        formatOfStyle.push_back(a.value(u"numFmtId"_s).toInt());
                } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
                    inCellXfs = false;
                }
            }
        });
    std::vector<bool> isDate;
    isDate.reserve(formatOfStyle.size());
    for (const int id : formatOfStyle)
        isDate.push_back(isDateFormat(id, codes.value(id)));
    return isDate;
}

// --- the sheet -----------------------------------------------------------------------------

struct CellRef
{
    int column = -1;
    int row = 0;
};

// "C5" -> column 2, row 5; -1/0 for parts that are not there.
CellRef parseRef(QStringView ref)
{
    // Letters count in base 26 from 1: C gives 3 and column 2, AA gives 27 and column 26, and
    // lowercase reads as uppercase. The column is capped at kMaxColumns + 1, so a long run of
    // letters cannot overflow yet still reads as out of range. No letters give column -1, and a
    // missing or non-numeric row gives 0.
    CellRef cell;
    qsizetype i = 0;
    int column = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        column = std::min(column * 26 + (ref[i].toUpper().unicode() - u'A' + 1), kMaxColumns + 1);
    cell.column = column - 1;
    cell.row = ref.mid(i).toInt();
    return cell;
}

// Walks the sheet part once, keeping the number of the last row and the last column seen, so rows
// and cells without an r attribute take the next position.
class SheetParser
{
public:
    SheetParser(Archive &zip, const QString &part, const QStringList &strings,
                const std::vector<bool> &dateStyle, bool date1904)
        : zip_(zip), part_(part), strings_(strings), dateStyle_(dateStyle), date1904_(date1904)
    {}

    Sheet parse()
    {
        // A sheet part that the relationships name but the zip lacks counts as damage, not as an
        // empty sheet.
        if (!zip_.parse(part_, [&](QXmlStreamReader &xml) { read(xml); }))
            zip_.damaged(part_, u"缺少工作表"_s);
        return std::move(sheet_);
    }

private:
    void read(QXmlStreamReader &xml)
    {
        // Only row, c and mergeCell starts matter here; readCell consumes a cell's children, so
        // its v and f never reach this loop.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row")
                startRow(xml);
            else if (xml.name() == u"c")
                readCell(xml);
            else if (xml.name() == u"mergeCell")
                addMerge(xml.attributes().value(u"ref"_s));
        }
    }

    void startRow(QXmlStreamReader &xml)
    {
        const QStringView r = xml.attributes().value(u"r"_s);
        // Without r, a row follows the previous one. With r, the number must be higher than the
        // last and at most kMaxRows, so rows stay in increasing order without duplicates. A
        // non-numeric r reads as 0 and is refused.
        const int number = r.isEmpty() ? rowNumber_ + 1 : r.toInt();
        if (number <= rowNumber_ || number > kMaxRows)
            zip_.damaged(part_, u"行号 %1 不对"_s.arg(r));
        rowNumber_ = number;
        sheet_.rows.push_back({number, {}});
        // Reset so that a first cell without a reference lands in column 0.
        column_ = -1;
    }

    void readCell(QXmlStreamReader &xml)
    {
        if (sheet_.rows.empty())
            startRowless();
        const auto a = xml.attributes();
        const QStringView ref = a.value(u"r"_s);
        // Only the column of the reference is used; the cell goes into the current row, whatever
        // row its reference names.
        const int column = ref.isEmpty() ? column_ + 1 : parseRef(ref).column;
        if (column < 0 || column >= kMaxColumns)
            zip_.damaged(part_, u"单元格位置 %1 不对"_s.arg(ref));
        column_ = column;
        const QStringView type = a.value(u"t"_s);
        const int style = a.value(u"s"_s).toInt();

        QString value, formula, inlineText;
        bool hasValue = false, hasFormula = false, hasInline = false;
        // Reads the cell's children up to its end element; unknown children are skipped whole.
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"f") {
                formula = xml.readElementText();
                hasFormula = true;
            } else if (xml.name() == u"is") {
                inlineText = readStringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }

        SheetCell cell;
        // Inline text prefers the is element and falls back to a v value.
        if (type == u"inlineStr") {
            if (hasInline || hasValue)
                cell = SheetCell::ofText(hasInline ? inlineText : value);
        } else if (!hasValue) {
            // With no value, a formula becomes an Uncomputed cell with = in front. A styled cell
            // with neither stays Empty and is dropped below.
            if (hasFormula) {
                cell.kind = SheetCell::Kind::Uncomputed;
                cell.text = u'=' + formula;
            }
        } else if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            // The index must name an existing shared string, from 0 to strings_.size() - 1.
            if (!ok || index < 0 || index >= strings_.size())
                zip_.damaged(part_, u"单元格 %1 引用了不存在的文字"_s.arg(ref));
            cell = SheetCell::ofText(strings_[index]);
        } else if (type == u"str") {
            cell = SheetCell::ofText(decodeEscapes(value));
        } else if (type == u"b") {
            cell.kind = SheetCell::Kind::Boolean;
            // Only 1 and true, after trimming, read as true; anything else is false.
            cell.number = value.trimmed() == u"1" || value.trimmed() == u"true";
        } else if (type == u"e") {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value;
        } else if (type == u"d") {
            // A cell of type d holds ISO 8601 text, which is turned into the same kind of serial
            // that other date cells carry.
            const QDateTime when = QDateTime::fromString(value, Qt::ISODateWithMs);
            if (!when.isValid())
                zip_.damaged(part_, u"单元格 %1 的日期“%2”不对"_s.arg(ref, value));
            cell = SheetCell::ofDate(serialOf(when.date(), when.time()));
        } else {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok)
                zip_.damaged(part_, u"单元格 %1 的数值“%2”不对"_s.arg(ref, value));
            // A style index outside the list, including any index when there is no styles part,
            // leaves the number a plain number.
            const bool isDate =
                style >= 0 && size_t(style) < dateStyle_.size() && dateStyle_[style];
            // Example: in a 1904 workbook a stored 0 becomes 1462, which is 1904-01-01.
            cell = isDate ? SheetCell::ofDate(date1904_ ? number + kDays1904 : number)
                          : SheetCell::ofNumber(number);
        }
        // Empty cells are neither counted nor stored, which keeps rows sparse.
        if (cell.kind == SheetCell::Kind::Empty)
            return;
        zip_.spendCell();
        sheet_.rows.back().put(column, std::move(cell));
    }

    // Cells outside any <row> (not written by real tools): they belong to a row of their own.
    void startRowless()
    {
        // Takes the number after the last row, so a later row element with that number or a lower
        // one is refused as damage.
        sheet_.rows.push_back({++rowNumber_, {}});
        column_ = -1;
    }

    void addMerge(QStringView range)
    {
        const qsizetype colon = range.indexOf(u':');
        // A1:C3 gives rows 1 and 3; a single reference such as B2 gives row 2 for both. Each merge
        // counts against the cell limit.
        const CellRef first = parseRef(colon < 0 ? range : range.first(colon));
        const CellRef last = colon < 0 ? first : parseRef(range.mid(colon + 1));
        zip_.spendCell();
        sheet_.merges.push_back({range.toString(), first.row, last.row});
    }

    Archive &zip_;
    QString part_;
    const QStringList &strings_;
    const std::vector<bool> &dateStyle_;
    bool date1904_;
    Sheet sheet_;
    int rowNumber_ = 0;
    int column_ = -1;
};

} // namespace

bool isDateFormat(int numFmtId, const QString &formatCode)
{
    // With no format code the id is taken as a built-in format, and these ranges are the ids
    // treated as dates.
    if (formatCode.isEmpty())
        return (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47) ||
               (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 50 && numFmtId <= 58);
    // Quoted text, bracketed sections such as [Red] or [h], and escaped characters are skipped;
    // any y, m, d, h or s left over makes the format a date. 0.00 and "d"0 are not dates, but
    // yyyy/m/d is; m counts for minutes too.
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const char16_t c = formatCode[i].unicode();
        if (c == u'"') {
            const qsizetype close = formatCode.indexOf(u'"', i + 1);
            i = close < 0 ? formatCode.size() : close;
        } else if (c == u'[') {
            const qsizetype close = formatCode.indexOf(u']', i + 1);
            i = close < 0 ? formatCode.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown as it is
        } else if (QStringView(u"yYmMdDhHsS").contains(QChar(c))) {
            return true;
        }
    }
    return false;
}

Sheet readFirstSheet(const QString &path, const SheetLimits &limits)
{
    Archive zip(path, limits);
    const QString notWorkbook =
        u"文件“%1”不是 Excel 工作簿（.xlsx）：压缩包里没有工作簿"_s.arg(shown(path));

    // The package relationships name the main part; without one, the usual xl/workbook.xml is
    // tried.
    QString workbook = targetOfType(relationships(zip, QString()), u"/officeDocument");
    if (workbook.isEmpty())
        workbook = u"xl/workbook.xml"_s;
    QString sheetId;
    bool date1904 = false;
    bool sawSheet = false;
    const bool found = zip.parse(workbook, [&](QXmlStreamReader &xml) {
        // The loop ends at the first sheet element, so only the first sheet is considered and the
        // rest of the part is left unread.
        while (!xml.atEnd() && !sawSheet) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(u"date1904"_s);
                date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                sawSheet = true;
                // The relationship id is the id attribute that carries a namespace (written r:id
                // in files); an id without a namespace is passed over.
                for (const auto &attribute : xml.attributes())
                    if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                        sheetId = attribute.value().toString();
            }
        }
    });
    if (!found)
        throw StorageError(notWorkbook);
    if (!sawSheet)
        throw StorageError(u"Excel 工作簿“%1”中没有工作表"_s.arg(shown(path)));

    const QList<Relationship> rels = relationships(zip, workbook);
    QString sheetPart;
    for (const Relationship &r : rels)
        if (r.id == sheetId)
            sheetPart = r.target;
    // A missing or unmatched id falls back to worksheets/sheet1.xml beside the workbook part;
    // parse throws if that part is missing too.
    if (sheetPart.isEmpty())
        sheetPart = resolve(folderOf(workbook), u"worksheets/sheet1.xml"_s);
    // A relationship of the given type wins. Otherwise the usual file beside the workbook is used
    // if present, or else an empty name, for which sharedStrings returns no strings and dateStyles
    // no date styles.
    auto partOrDefault = [&](QStringView typeEnd, const QString &fallback) {
        QString part = targetOfType(rels, typeEnd);
        if (part.isEmpty() && zip.has(resolve(folderOf(workbook), fallback)))
            part = resolve(folderOf(workbook), fallback);
        return part;
    };
    const QStringList strings =
        sharedStrings(zip, partOrDefault(u"/sharedStrings", u"sharedStrings.xml"_s));
    const std::vector<bool> styles = dateStyles(zip, partOrDefault(u"/styles", u"styles.xml"_s));
    // zip, strings and styles are locals of this function and outlive the parser, which holds
    // references to them.
    return SheetParser(zip, sheetPart, strings, styles, date1904).parse();
}

} // namespace XlsxReader
