/*
 * Runs Form_Unload whenever the window closes, then lets the close go ahead.
 */
#include "ChildWindow.h"

#include <QCloseEvent>

void ChildWindow::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    // Accepted regardless, so Form_Unload cannot keep the window open.
    event->accept();
}
