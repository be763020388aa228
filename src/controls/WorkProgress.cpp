#include "WorkProgress.h"

#include "Host.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr qint64 kShowAfterMs = 500;
constexpr qint64 kPaintEveryMs = 50;

} // namespace

WorkProgress::WorkProgress(QWidget *owner, const QString &label) : owner_(owner), label_(label)
{
    clock_.start();
}

WorkProgress::~WorkProgress()
{
    delete dialog_;
}

void WorkProgress::operator()(int done, int total)
{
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
    dialog_->setMaximum(total);
    dialog_->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
