#pragma once

#include <QObject>
#include <QString>

// A window's widget by its object name and type. A missing one ends the test program at once,
// naming it, so a renamed widget never reads as a null pointer further on.
template <typename T> T *childNamed(const QObject *window, const QString &name)
{
    auto *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no widget %s", qPrintable(name));
    return found;
}
