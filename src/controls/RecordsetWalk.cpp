/*
 * Reads one field of a recordset row by row, moving the recordset itself from its first row, to
 * fill combo boxes and to search.
 */
#include "RecordsetWalk.h"

#include "Recordset.h"

#include <QComboBox>

namespace {

// Calls visit(value) for each row until it returns false.
template <typename Visit> void walk(Recordset &recordset, const QString &field, Visit &&visit)
{
    const int count = recordset.recordCount();
    // An empty recordset is left where it stands, not moved to a first row it lacks.
    if (count == 0)
        return;
    const int column = recordset.fieldIndex(field);
    recordset.moveFirst();
    for (int i = 0; i < count; ++i) {
        if (!visit(recordset.value(column)))
            return;
        recordset.moveNext();
    }
}

} // namespace

void addColumnToList(QComboBox *list, Recordset &recordset, const QString &field)
{
    walk(recordset, field, [list](const QVariant &value) {
        if (value.isValid())
            list->addItem(value.toString());
        return true;
    });
}

bool containsValue(Recordset &recordset, const QString &field, const QString &text)
{
    bool found = false;
    walk(recordset, field, [&](const QVariant &value) {
        // Stopping at the first match leaves the recordset on the matching row.
        found = value.isValid() && value.toString() == text;
        return !found;
    });
    return found;
}
