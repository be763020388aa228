#pragma once

#include <QWidget>

#include <initializer_list>

// The Tab key visits the widgets in the order given.
inline void tabOrder(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
