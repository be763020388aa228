#include "KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *area, Handler handler)
    : QObject(area), area_(area), handler_(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !area_)
        return false;
    // Only keys for this area, and only at their first receiver (not again while an ignored
    // key travels up to the parents).
    QWidget *focus = QApplication::focusWidget();
    const bool forArea = focus ? watched == focus && (focus == area_ || area_->isAncestorOf(focus))
                               : watched == area_;
    return forArea && handler_(static_cast<QKeyEvent *>(event));
}
