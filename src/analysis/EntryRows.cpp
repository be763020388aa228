/*
 * Lists the category names of 内容分类 and writes one corrected field to the current row of an entry
 * Recordset. When that field is the category, change looks up the category's type first; an
 * unknown category writes nothing. Otherwise the field, and any looked-up type, are set together
 * inside one saveRow call.
 */
#include "EntryRows.h"

#include "Connection.h"
#include "Recordset.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace EntryRows {

namespace {

const QString kCategory = u"内容分类"_s;

// The type of a category, taken from its first row in 内容分类; none when it has no row.
std::optional<QVariant> typeOf(Connection &db, const QString &category)
{
    Statement type =
        db.prepare(u"SELECT 收支类别 FROM 内容分类 WHERE 内容分类=? ORDER BY rowid LIMIT 1"_s);
    type.bind(1, category);
    // No row means the category is unknown. A row whose type is Null gives an empty QVariant,
    // which change still writes into 收支类别.
    if (!type.step())
        return std::nullopt;
    return type.isNull(0) ? QVariant() : QVariant(type.text(0));
}

} // namespace

QStringList categories(Connection &db)
{
    Statement rows =
        db.prepare(u"SELECT 内容分类 FROM 内容分类 WHERE 内容分类 IS NOT NULL ORDER BY rowid"_s);
    QStringList names;
    while (rows.step())
        names << rows.text(0);
    return names;
}

bool change(Recordset &entry, const QString &field, const QVariant &value)
{
    std::optional<QVariant> type;
    if (field == kCategory) {
        type = typeOf(entry.connection(), value.toString());
        if (!type)
            return false;
    }
    saveRow(entry, [&] {
        entry.setValue(field, value);
        if (type)
            entry.setValue(u"收支类别"_s, *type);
    });
    return true;
}

} // namespace EntryRows
