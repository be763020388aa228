/*
 * Reads a CSV file into a Sheet. read checks that the file is readable, refuses one over the byte
 * limit before reading it, and then decodes the bytes. Decoding tries UTF-8 and then GB18030,
 * dropping the leading byte order marks. Parser then walks the text once, character by character,
 * building each row from its fields. Each row is numbered by the line it starts on, and the
 * non-empty cells are counted against the cell limit.
 */
#include "CsvReader.h"

#include "FileCheck.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace CsvReader {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

class Parser
{
public:
    Parser(QStringView text, const QString &path, qint64 cellLimit)
        : text_(text), path_(path), cellLimit_(cellLimit), cellsLeft_(cellLimit)
    {}

    Sheet parse()
    {
        Sheet sheet;
        // Each pass reads one record. A final line break does not add an empty row, because the
        // loop stops at the end of the text: "a,b\n" gives one row.
        while (i_ < text_.size()) {
            SheetRow row{line_, {}};
            int column = 0;
            // An empty field is skipped, but the column still advances. For example, "a,,c" puts c
            // in column 2, and the width is 3.
            for (bool more = true; more; ++column) {
                SheetCell cell = field(more);
                if (cell.kind == SheetCell::Kind::Empty)
                    continue;
                // Only non-empty cells use up the limit.
                if (--cellsLeft_ < 0)
                    refuseTooLarge(
                        u"文件“%1”的单元格超过 %2 个"_s.arg(shown(path_)).arg(cellLimit_));
                row.put(column, std::move(cell));
            }
            row.width = column;
            sheet.rows.push_back(std::move(row));
        }
        return sheet;
    }

private:
    // One field; `more` stays true when a comma follows (another field of the same record).
    SheetCell field(bool &more)
    {
        QString value;
        const int startLine = line_;
        if (i_ < text_.size() && text_[i_] == u'"') {
            ++i_;
            for (;;) {
                if (i_ >= text_.size())
                    throw StorageError(
                        u"文件“%1”第 %2 行：引号没有配对，文件可能不完整"_s.arg(shown(path_))
                            .arg(startLine));
                const QChar c = text_[i_++];
                if (c == u'"') {
                    if (i_ < text_.size() && text_[i_] == u'"') {
                        value += u'"';
                        ++i_;
                        continue;
                    }
                    break;
                }
                // A \r\n pair inside quotes counts as one line, counted at the \n.
                if (c == u'\n' || (c == u'\r' && !(i_ < text_.size() && text_[i_] == u'\n')))
                    ++line_;
                value += c;
            }
        }
        // Unquoted text, or what follows a closing quote, up to the separator or line end.
        const qsizetype start = i_;
        // Text after a closing quote joins the value, so "ab"c reads as abc.
        while (i_ < text_.size() && text_[i_] != u',' && text_[i_] != u'\n' && text_[i_] != u'\r')
            ++i_;
        value += text_.mid(start, i_ - start);
        more = i_ < text_.size() && text_[i_] == u',';
        if (more) {
            ++i_;
        } else if (i_ < text_.size()) { // a line end: \n, \r\n or \r
            if (text_[i_] == u'\r' && i_ + 1 < text_.size() && text_[i_ + 1] == u'\n')
                ++i_;
            ++i_;
            ++line_;
        }
        // An empty value, whether the field was written "" or left blank, becomes an Empty cell.
        return value.isEmpty() ? SheetCell() : SheetCell::ofText(value);
    }

    QStringView text_;
    QString path_;
    qint64 cellLimit_;
    qint64 cellsLeft_;
    qsizetype i_ = 0;
    int line_ = 1;
};

// Byte order marks at the very start, however many an editor has put there.
QString withoutByteOrderMarks(QString text)
{
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == QChar::ByteOrderMark)
        ++marks;
    return text.remove(0, marks);
}

} // namespace

QString decode(const QByteArray &bytes, const QString &path, QString *encoding)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    // UTF-8 is tried first, so bytes that are valid in both encodings are read as UTF-8.
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = u"UTF-8"_s;
        return withoutByteOrderMarks(std::move(text));
    }
    QStringDecoder gb18030("GB18030");
    // If this Qt build has no GB18030 decoder, isValid is false and the bytes go straight to the
    // error.
    if (gb18030.isValid()) {
        text = gb18030.decode(bytes);
        if (!gb18030.hasError()) {
            if (encoding)
                *encoding = u"GB18030"_s;
            return withoutByteOrderMarks(std::move(text));
        }
    }
    throw StorageError(
        u"文件“%1”的编码无法识别：既不是 UTF-8，也不是 GB18030（GBK）。请另存为 UTF-8 编码的 CSV"_s
            .arg(shown(path)));
}

Sheet read(const QString &path, const SheetLimits &limits)
{
    FileCheck::requireReadable(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError(u"无法读取文件“%1”：%2"_s.arg(shown(path), file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > limits.bytes)
        refuseTooLarge(u"文件“%1”有 %2，超过 %3"_s.arg(shown(path), sizeText(file.size()),
                                                       sizeText(limits.bytes)));
    const QString text = decode(file.readAll(), path);
    return Parser(text, path, limits.cells).parse();
}

} // namespace CsvReader
