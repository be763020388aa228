#include "EnterPresses.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

EnterPresses::EnterPresses(QWidget *area, QAbstractButton *button)
    : QObject(area), area_(area), button_(button)
{
    qApp->installEventFilter(this);
}

namespace {

bool insideItemView(QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(widget))
            return true;
    }
    return false;
}

} // namespace

bool EnterPresses::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !area_ || !button_)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Only at the key's first receiver, and only for a focus inside this area.
    if (!focus || watched != focus || !area_->isAncestorOf(focus) || insideItemView(focus))
        return false;
    QAbstractButton *target = button_;
    if (auto *focusedButton = qobject_cast<QPushButton *>(focus))
        target = focusedButton;
    if (!target->isVisible() || !target->isEnabled())
        return false;
    target->click();
    return true;
}
