/*
 * Through a KeyPreview on the window, Ctrl with the tab or page keys moves the tab control one
 * page forward or back, wrapping at the ends, and focuses the new page's first focusable widget.
 */
#include "TabKeys.h"

#include "KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTabWidget>

namespace {

// The first widget of the page, in tab order, that takes the focus by the keyboard.
QWidget *firstFocusable(QWidget *page)
{
    // Follows the focus chain from the page until it comes back round to it, keeping only the
    // page's descendants.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) &&
            w->isEnabled())
            return w;
    }
    return nullptr;
}

} // namespace

void switchTabsByKeys(QWidget *window, QTabWidget *tabs)
{
    new KeyPreview(window, [tabs = QPointer<QTabWidget>(tabs)](QKeyEvent *key) {
        if (!tabs || !(key->modifiers() & Qt::ControlModifier) || tabs->count() == 0)
            return false;
        int step = 0;
        if (key->key() == Qt::Key_PageDown ||
            (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)))
            step = 1;
        else if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_Backtab)
            step = -1;
        if (step == 0)
            return false;
        // Adding count keeps the index positive: from page 0 of 3, a step of -1 gives (0 - 1 + 3)
        // % 3 = 2, the last page.
        tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) % tabs->count());
        if (QWidget *first = firstFocusable(tabs->currentWidget()))
            first->setFocus(Qt::TabFocusReason);
        return true;
    });
}
