#include "Sheet.h"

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
    return column >= 0 && column < int(cells.size()) ? cells[column] : empty;
}

bool SheetRow::isBlank() const
{
    for (const SheetCell &c : cells)
        if (!c.isBlank())
            return false;
    return true;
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
