#pragma once

#include "Host.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Progress of a handler that works through many rows: a progress dialog without a cancel button
// appears once the work has run for about half a second, and goes when this object does. While
// it shows, only painting is processed: no key or click reaches any window, so no other handler
// runs before this one has finished. A message box of the host (an error, a question) finishes
// the progress first, so the box never stands behind the dialog and the dialog does not come back.
class WorkProgress : public Host::Progress
{
public:
    WorkProgress(Host &host, QWidget *owner, const QString &label);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // Call as rows go: `done` of `total` rows.
    void operator()(int done, int total);
    // The work is done (a dialog follows, say): the dialog goes now, not with this object.
    void finish() override;

private:
    Host &host_;
    QWidget *owner_;
    QString label_;
    QElapsedTimer clock_;
    qint64 lastPaint_ = 0;
    QPointer<QProgressDialog> dialog_;
};
