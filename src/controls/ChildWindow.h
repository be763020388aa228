#pragma once

#include <QWidget>

class QCloseEvent;

// A child window of the main window. Form_Load runs once, after construction and before the
// window is first shown; Form_Unload runs whenever the window closes, by whatever way.
class ChildWindow : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

public slots:
    virtual void Form_Load() {}
    virtual void Form_Unload() {}

signals:
    // The window has changed stored rows that other windows show: entries, budgets or
    // recurring entries (the main window has the overview read them again).
    void storedDataChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
};
