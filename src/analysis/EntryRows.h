#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Recordset;

// The corrections the query grid makes to a stored entry of 收支表, each saved as one UPDATE of
// the current row by its rowid.
namespace EntryRows {

// Every category of 内容分类, in the table's order: the choices of the category cells.
QStringList categories(Connection &db);

// Sets one field the user corrected. A new category brings its type (收支类别) along, as at
// entry; false, and nothing written, when 内容分类 does not hold the category.
bool change(Recordset &entry, const QString &field, const QVariant &value);

} // namespace EntryRows
