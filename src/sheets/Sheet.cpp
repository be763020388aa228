/*
 * Holds the cell and row types that the sheet readers fill, plus helpers used by both the readers
 * and the workbook writer: serial dates, column letters and the too-large error. A row keeps only
 * the cells that hold something, sorted by column. put appends or inserts cells in that order, and
 * cell finds a column by index or by binary search, returning one shared empty cell for gaps.
 * Dates go both ways through the same epoch: serialOf turns a day into a serial, and date and
 * dateTime turn it back.
 */
#include "Sheet.h"

#include "StorageError.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Serials from 61 (1900-03-01) on count days from here; below 60 one day less, because
// spreadsheet programs hold a 1900-02-29 (serial 60) that never was.
const QDate kSerialEpoch(1899, 12, 30);
// serialOf subtracts one day for any date before this one: 1900-01-01 is 2 days after the epoch
// and so becomes serial 1.
const QDate kFirstAfterFalseLeapDay(1900, 3, 1);
constexpr double kFalseLeapDay = 60;
constexpr double kLastSerial = 2958465; // 9999-12-31
constexpr qint64 kMsPerDay = 86400000;

// Rounds to whole milliseconds, so a serial that sits a hair below a whole day lands on that day
// at 00:00.
qint64 serialMs(double serial)
{
    return std::llround(serial * double(kMsPerDay));
}

// Rounds toward minus infinity, where C++ division truncates toward zero: floorDiv(-1, 86400000)
// is -1, not 0.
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

// Serial 1 gives day 1, which is shifted to 2 days after the epoch: 1900-01-01. Serial 59 gives
// 1900-02-28, and serial 61 is not shifted and gives 1900-03-01.
QDate SheetCell::date() const
{
    if (kind != Kind::Date || !(number >= 1 && number < kLastSerial + 1))
        return QDate();
    const qint64 day = floorDiv(serialMs(number), kMsPerDay);
    // A serial just under 2958466 can round up to day 2958466 in milliseconds, so the day is
    // checked again after rounding.
    if (day == kFalseLeapDay || day > kLastSerial)
        return QDate();
    return kSerialEpoch.addDays(day < kFalseLeapDay ? day + 1 : day);
}

QDateTime SheetCell::dateTime() const
{
    const QDate day = date();
    if (!day.isValid())
        return QDateTime();
    // The time is the millisecond remainder of the same rounded serial, so day and time agree: a
    // fraction of 0.5 gives 12:00, and a fraction that rounds to a whole day gives the next day at
    // 00:00.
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
        return date().isValid() ? date().toString(u"yyyy/M/d"_s) : QString::number(number, 'g', 15);
    case Kind::Text:
    case Kind::Error:
    case Kind::Uncomputed:
        break;
    }
    return text;
}

// Relies on cells being sorted by column, as put keeps them; the index check is only a shortcut
// before the binary search.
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

// Cells usually arrive left to right and are appended. Otherwise a binary search finds the place
// and replaces any cell already in that column, so each column appears once; width only grows.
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
    // Letters count from 1 with no zero digit. Column 25 gives n = 26 and Z; column 26 gives n =
    // 27, so A, then A again, giving AA. A negative column gives no letters.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

double serialOf(const QDate &day, const QTime &time)
{
    const qint64 days = kSerialEpoch.daysTo(day) - (day < kFirstAfterFalseLeapDay ? 1 : 0);
    return double(days) + double(time.msecsSinceStartOfDay()) / kMsPerDay;
}
