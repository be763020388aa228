#pragma once

#include <QString>

// Gives a widget its documented object name while it is built, so windows read as their
// control lists: `Command1(named(new QPushButton(u"保  存"_s), u"Command1"_s))`.
template <typename Widget> Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}
