#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// Lets a window, or an area of one (a frame, a tab page, an MDI child), see every key press
// before the widget inside it that has the focus. The handler returns true to consume the key.
class KeyPreview : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(QKeyEvent *)>;
    KeyPreview(QWidget *area, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> area_;
    Handler handler_;
};
