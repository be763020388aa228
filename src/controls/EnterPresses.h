#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Return or Enter pressed anywhere inside an area (a frame, a tab page) presses the area's
// button, as a dialog's default button does. A focused push button inside the area is pressed
// instead, and keys meant for a grid's cell editor are left alone. Only a visible, enabled
// button is pressed, so the button of a hidden tab never answers.
class EnterPresses : public QObject
{
    Q_OBJECT

public:
    EnterPresses(QWidget *area, QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> area_;
    QPointer<QAbstractButton> button_;
};
