#pragma once

#include <QString>

class QComboBox;
class Recordset;

// Walks of a whole recordset from its first row, as the windows fill lists and look for names.
// The recordset stands wherever the walk stopped afterwards.

// Adds a field of every row to a list, in the recordset's order. Rows whose value is Null are
// left out; nothing is sorted or de-duplicated.
void addColumnToList(QComboBox *list, Recordset &recordset, const QString &field);

// Whether some row's field equals the text exactly (case-sensitive, no trimming).
bool containsValue(Recordset &recordset, const QString &field, const QString &text);
