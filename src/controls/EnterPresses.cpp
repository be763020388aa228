/*
 * Handles Return and Enter for an area through a KeyPreview, whose handler sees the key before the
 * focused widget does and either clicks a button and consumes the key, or returns false so the key
 * reaches the focused widget as usual.
 */
#include "EnterPresses.h"

#include "DatePicker.h"
#include "KeyPreview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace {

bool insideItemView(QWidget *widget)
{
    // Walks up through the parents, so a cell editor inside a grid counts as inside its view.
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(widget))
            return true;
    }
    return false;
}

} // namespace

void enterPresses(QWidget *area, QAbstractButton *button)
{
    new KeyPreview(area, [button = QPointer<QAbstractButton>(button)](QKeyEvent *key) {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // The keypad's Enter carries the keypad modifier, masked off here so it counts as
        // unmodified; a button deleted since setup leaves the QPointer null and the key passes.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !button)
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (insideItemView(focus))
            return false;
        // A date being typed counts first; one that does not exist presses nothing.
        if (auto *picker = qobject_cast<DatePicker *>(focus); picker && !picker->commitTyping())
            return true;
        QAbstractButton *target = button;
        if (auto *focusedButton = qobject_cast<QPushButton *>(focus))
            target = focusedButton;
        if (!target->isVisible() || !target->isEnabled())
            return false;
        target->click();
        return true;
    });
}
