#include "Sheet.h"

#include "StorageError.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QDate kSerialEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

qint64 serialMs(double serial)
{
    return std::llround(serial * double(kMsPerDay));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

SheetCell SheetCell::ofText(const QString &text)
{
    SheetCell cell;
    cell.kind = Kind::Text;
    cell.text = text;
    return cell;
}

SheetCell SheetCell::ofNumber(double number)
{
    SheetCell cell;
    cell.kind = Kind::Number;
    cell.number = number;
    return cell;
}

SheetCell SheetCell::ofDate(double serial)
{
    SheetCell cell;
    cell.kind = Kind::Date;
    cell.number = serial;
    return cell;
}

bool SheetCell::isBlank() const
{
    return kind == Kind::Empty || (kind == Kind::Text && text.trimmed().isEmpty());
}

QDate SheetCell::date() const
{
    if (kind != Kind::Date || !std::isfinite(number))
        return QDate();
    return kSerialEpoch.addDays(floorDiv(serialMs(number), kMsPerDay));
}

QDateTime SheetCell::dateTime() const
{
    const QDate day = date();
    if (!day.isValid())
        return QDateTime();
    const qint64 ms = serialMs(number) - floorDiv(serialMs(number), kMsPerDay) * kMsPerDay;
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString SheetCell::toText() const
{
    switch (kind) {
    case Kind::Empty:
        return QString();
    case Kind::Number:
        return QString::number(number, 'g', 15);
    case Kind::Boolean:
        return number != 0 ? u"TRUE"_s : u"FALSE"_s;
    case Kind::Date:
        return date().toString(u"yyyy/M/d"_s);
    case Kind::Text:
    case Kind::Error:
    case Kind::Uncomputed:
        break;
    }
    return text;
}

const SheetCell &SheetRow::cell(int column) const
{
    static const SheetCell empty;
    // Rows of CSV records and of most workbooks hold a cell in every column up to their last.
    if (column >= 0 && column < int(cells.size()) && cells[column].column == column)
        return cells[column];
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const SheetCell &c, int col) { return c.column < col; });
    return at != cells.end() && at->column == column ? *at : empty;
}

void SheetRow::put(int column, SheetCell cell)
{
    cell.column = column;
    width = std::max(width, column + 1);
    if (cells.empty() || cells.back().column < column) {
        cells.push_back(std::move(cell));
        return;
    }
    const auto at = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const SheetCell &c, int col) { return c.column < col; });
    if (at != cells.end() && at->column == column)
        *at = std::move(cell);
    else
        cells.insert(at, std::move(cell));
}

bool SheetRow::isBlank() const
{
    for (const SheetCell &c : cells)
        if (!c.isBlank())
            return false;
    return true;
}

void refuseTooLarge(const QString &what)
{
    throw StorageError(u"表格太大，无法载入：%1"_s.arg(what));
}

QString sizeText(qint64 bytes)
{
    return bytes >= (1 << 20) ? u"%1 MB"_s.arg(bytes >> 20) : u"%1 字节"_s.arg(bytes);
}

QString columnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

double serialOf(const QDate &day, const QTime &time)
{
    return double(kSerialEpoch.daysTo(day)) + double(time.msecsSinceStartOfDay()) / kMsPerDay;
}
