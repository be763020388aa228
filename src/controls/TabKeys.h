#pragma once

class QTabWidget;
class QWidget;

// Ctrl+Tab / Ctrl+PageDown and Ctrl+Shift+Tab / Ctrl+PageUp anywhere inside `window` switch the
// pages of its tab control, even inside an MDI frame whose own Ctrl+Tab switches windows.
void switchTabsByKeys(QWidget *window, QTabWidget *tabs);
