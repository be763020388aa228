#pragma once

// Keys delivered as the platform delivers them, and the keys a user presses to edit and select
// the rows of a data grid, for the windows' tests.
#include "DataGrid.h"

#include <QApplication>
#include <QTableView>
#include <QtTest>

// Where the platform delivers a key: to an open pop-up (a completer's list) first, else to the
// widget that has the focus.
inline QWidget *keyTarget()
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup ? popup : QApplication::focusWidget();
}

inline void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(keyTarget(), key, modifiers);
}

// Types text key by key, Chinese characters included, as the keyboard would (or into the
// widget given).
inline void type(const QString &text, QWidget *widget = nullptr)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget ? widget : keyTarget(), Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}

// Lets a grid finish what a key started: an editor commits, and the window hears of it, a
// little after the key.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Moves the grid's cursor to a cell, as the arrow keys would.
inline void goToCell(DataGrid *grid, int row, int column)
{
    QTableView *view = grid->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(row, column));
}

// F2 on a cell, the text typed over the cell's, then Enter (or Escape).
inline void typeIntoCell(DataGrid *grid, int row, int column, const QString &typed,
                         Qt::Key end = Qt::Key_Return)
{
    goToCell(grid, row, column);
    key(Qt::Key_F2);
    if (typed.isEmpty())
        key(Qt::Key_Backspace); // the cell's text is selected in its editor
    type(typed);
    key(end);
    settle();
    // The offscreen platform gives the keyboard back to no window when a pop-up (a completer's
    // list) closes; a desktop gives it back to the window below, as here.
    if (!QApplication::activeWindow()) {
        QApplication::setActiveWindow(grid->window());
        settle();
    }
}

// Selects these rows of a grid and no others, Ctrl+Space on each.
inline void selectRows(DataGrid *grid, const QList<int> &rows)
{
    QTableView *view = grid->view();
    goToCell(grid, rows.first(), 0);
    view->selectionModel()->clearSelection();
    for (int row : rows) {
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::NoUpdate);
        key(Qt::Key_Space, Qt::ControlModifier);
    }
}
