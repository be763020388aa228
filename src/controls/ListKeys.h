#pragma once

class QAbstractItemView;

// Lets the keyboard pick a row of a single-selection list as a click does, for lists whose
// selection starts work. Tabbing into such a list makes its first row current without selecting
// it, so Qt's keys would pass over that row: here the first arrow key selects the current row
// (the first one) instead of moving on, Home, End and the page keys select the row they land
// on even when it was already current, and Space and Enter select the current row.
void selectRowsByKeys(QAbstractItemView *list);
