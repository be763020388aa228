#include "KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // Only keys for this window, and only at their first receiver (not again while an ignored
    // key travels up to the parents).
    QWidget *focus = QApplication::focusWidget();
    const bool firstReceiver = focus ? widget == focus : widget == window_;
    if (widget->window() != window_ || !firstReceiver)
        return false;
    return handler_(static_cast<QKeyEvent *>(event));
}
