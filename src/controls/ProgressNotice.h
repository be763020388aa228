#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress shown while a handler works on many rows: nothing for work that ends within
// about half a second, then a modal progress dialog without a cancel button. The handler calls
// advance() between its steps; the dialog goes when the notice does. Only drawing happens while
// it shows: the program's other windows take no input until the handler is done.
class ProgressNotice
{
public:
    // A total of 0 shows a busy indicator instead of a share done.
    ProgressNotice(QWidget *owner, const QString &label, qint64 total = 0);
    ~ProgressNotice();

    void advance(qint64 done = 0);
    // Takes the dialog down before the handler shows a message.
    void close();

private:
    QWidget *owner_;
    QString label_;
    qint64 total_;
    QElapsedTimer started_;
    qint64 lastShown_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
};
