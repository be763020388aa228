/*
 * Converts values between SQLite result columns, program values and bound arguments, guided by a
 * FieldType that fromDeclaredType derives from a column's declared type. Reading goes through
 * read, which decodes dates and money and otherwise falls back to the stored value. Writing goes
 * through normalise, which throws on anything unconvertible or out of range, and then toEngine,
 * which checks the range again and produces ISO text or a double. isoText gives the stored text of
 * a date, and display gives the shown text of dates, money and other values.
 */
#include "FieldCodec.h"

#include "JetDialect.h"
#include "Money.h"
#include "StorageError.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace FieldCodec {

namespace {

QString textOf(sqlite3_stmt *stmt, int column)
{
    // The text is fetched before its length, so the byte count measures the UTF-8 form just
    // returned.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column));
}

QVariant raw(sqlite3_stmt *stmt, int column)
{
    // Each SQLite storage class maps to its nearest QVariant, and NULL maps to an invalid
    // QVariant.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT:
        return textOf(stmt, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                          sqlite3_column_bytes(stmt, column));
    default:
        return QVariant();
    }
}

QDate dateFromText(const QString &text)
{
    // For example, " 2024-3-5 10:00" is trimmed, the first blank is found at index 8, and
    // "2024-3-5" is what gets parsed.
    QStringView day = QStringView(text).trimmed();
    if (const qsizetype blank = day.indexOf(u' '); blank > 0)
        day = day.first(blank); // a date with a time of day: the day counts
    return JetDialect::parseDateLiteral(day);
}

[[noreturn]] void refuse(const QString &fieldName, const QVariant &value, const QString &what)
{
    throw StorageError(u"字段“%1”的值“%2”不是有效的%3"_s.arg(fieldName, value.toString(), what));
}

[[noreturn]] void refuseOutOfRange(const QString &fieldName, const QVariant &value,
                                   const QString &why)
{
    // Unlike refuse, the out-of-range reason goes as a separate argument, and the value is shown
    // in display form, such as a date as yyyy/M/d.
    throw StorageError(u"字段“%1”的值“%2”"_s.arg(fieldName, display(value)), why);
}

} // namespace

FieldType fromDeclaredType(const char *declaredType)
{
    // A null declared type, as on an expression column, becomes empty and falls through to Other.
    // Matching is case-insensitive after trimming, so "varchar(20)" is Text through CHAR.
    const QByteArray type = QByteArray(declaredType ? declaredType : "").trimmed().toUpper();
    if (type == "DATE" || type == "DATETIME")
        return FieldType::Date;
    if (type == "CURRENCY" || type == "MONEY")
        return FieldType::Currency;
    if (type.startsWith("TEXT") || type.contains("CHAR"))
        return FieldType::Text;
    return FieldType::Other;
}

QVariant read(sqlite3_stmt *stmt, int column, FieldType type)
{
    // NULL is checked first, so every field type reads it as an invalid QVariant.
    const int engineType = sqlite3_column_type(stmt, column);
    if (engineType == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case FieldType::Date:
        // Text that does not parse, or a number in a date column, falls through to raw.
        if (engineType == SQLITE_TEXT)
            if (const QDate date = dateFromText(textOf(stmt, column)); date.isValid())
                return date;
        break;
    case FieldType::Currency:
        if (engineType == SQLITE_INTEGER || engineType == SQLITE_FLOAT)
            if (const auto money = Money::fromDouble(sqlite3_column_double(stmt, column)))
                return QVariant::fromValue(*money);
        break;
    case FieldType::Text:
        return textOf(stmt, column);
    case FieldType::Other:
        break;
    }
    return raw(stmt, column); // a value its column type does not describe stays as stored
}

QVariant normalise(const QVariant &value, FieldType type, const QString &fieldName)
{
    // An invalid QVariant (Null) passes through unchecked for every field type.
    if (!value.isValid())
        return QVariant();
    switch (type) {
    case FieldType::Date: {
        QDate date;
        // Any other variant type leaves the date invalid, so it is refused. "2024/2/30" also
        // parses to an invalid date and is refused.
        if (value.userType() == QMetaType::QDate)
            date = value.toDate();
        else if (value.userType() == QMetaType::QDateTime)
            date = value.toDateTime().date();
        else if (value.userType() == QMetaType::QString)
            date = dateFromText(value.toString());
        if (!date.isValid())
            refuse(fieldName, value, u"日期"_s);
        if (!isStorableDate(date))
            refuseOutOfRange(fieldName, date, dateOutOfRangeMessage());
        return date;
    }
    case FieldType::Currency: {
        std::optional<Money> money;
        if (value.userType() == qMetaTypeId<Money>())
            money = value.value<Money>();
        else if (value.userType() == QMetaType::QString)
            money = Money::parse(value.toString());
        else if (value.canConvert<double>())
            money = Money::fromDouble(value.toDouble());
        if (!money)
            refuse(fieldName, value, u"金额"_s);
        if (!money->isWithinLimit())
            refuseOutOfRange(fieldName, QVariant::fromValue(*money), Money::outOfRangeMessage());
        return QVariant::fromValue(*money);
    }
    case FieldType::Text:
        // A text field accepts any value in its string form.
        return value.toString();
    case FieldType::Other:
        break;
    }
    return value;
}

bool isStorableDate(const QDate &date)
{
    return date.isValid() && date >= QDate(1900, 1, 1) && date <= QDate(9999, 12, 31);
}

QString dateOutOfRangeMessage()
{
    return u"日期超出范围（1900/1/1 至 9999/12/31）"_s;
}

QVariant toEngine(const QVariant &normalised)
{
    // The range is checked again here, so a QDate bound without going through normalise still
    // cannot reach a table.
    if (normalised.userType() == QMetaType::QDate) {
        const QDate date = normalised.toDate();
        if (!isStorableDate(date))
            throw StorageError(u"%1：%2"_s.arg(dateOutOfRangeMessage(), display(date)));
        return isoText(date);
    }
    if (normalised.userType() == qMetaTypeId<Money>()) {
        const Money money = normalised.value<Money>();
        if (!money.isWithinLimit())
            throw StorageError(u"%1：%2"_s.arg(Money::outOfRangeMessage(), money.toString()));
        return money.toDouble();
    }
    return normalised;
}

// Written digit by digit: this runs for every date of every statement.
QString isoText(const QDate &date)
{
    // For 2024-03-05, parts is {2024, 3, 5}. The year uses scales 1000 to 1 and gives "2024"; the
    // month and day use 10 and 1 and give "03" and "05". The result is "2024-03-05", with n equal
    // to 10.
    int parts[3] = {0, 0, 0};
    date.getDate(&parts[0], &parts[1], &parts[2]);
    QChar text[10];
    qsizetype n = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0)
            text[n++] = u'-';
        for (int scale = part == 0 ? 1000 : 10; scale > 0; scale /= 10)
            text[n++] = QChar(u'0' + parts[part] / scale % 10);
    }
    return QString(text, n);
}

QString display(const QVariant &value)
{
    // Null is tested before any type, so a null date or amount displays as an empty string.
    if (value.isNull())
        return QString();
    if (value.userType() == QMetaType::QDate)
        return value.toDate().toString(u"yyyy/M/d"_s);
    if (value.userType() == qMetaTypeId<Money>())
        return value.value<Money>().toString();
    return value.toString();
}

} // namespace FieldCodec
