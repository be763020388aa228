/*
 * Registers with the host for its lifetime and, when called with rows done, shows a progress
 * dialog with no cancel button after half a second, repainting at most every 50 ms.
 */
#include "WorkProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr qint64 kShowAfterMs = 500;
constexpr qint64 kPaintEveryMs = 50;

} // namespace

WorkProgress::WorkProgress(Host &host, QWidget *owner, const QString &label)
    : host_(host), owner_(owner), label_(label)
{
    clock_.start();
    host_.progressStarted(this);
}

WorkProgress::~WorkProgress()
{
    host_.progressEnded(this);
    delete dialog_;
}

void WorkProgress::finish()
{
    delete dialog_;
    clock_.invalidate();
}

void WorkProgress::operator()(int done, int total)
{
    // After finish the clock is invalid, so later calls return here and the dialog does not come
    // back.
    if (!clock_.isValid())
        return;
    const qint64 elapsed = clock_.elapsed();
    if (elapsed < kShowAfterMs || elapsed - lastPaint_ < kPaintEveryMs)
        return;
    lastPaint_ = elapsed;
    if (!dialog_) {
        dialog_ = new QProgressDialog(label_, QString(), 0, total, owner_);
        dialog_->setWindowTitle(Host::applicationTitle());
        dialog_->setCancelButton(nullptr);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    // The maximum is set on every call, since the total may differ from the one the dialog was
    // made with.
    dialog_->setMaximum(total);
    dialog_->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
