#include "ProgressNotice.h"

#include "Host.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr qint64 kQuietMs = 500; // work shorter than this shows nothing
constexpr qint64 kRedrawMs = 50; // the dialog is drawn at most this often

} // namespace

ProgressNotice::ProgressNotice(QWidget *owner, const QString &label, qint64 total)
    : owner_(owner), label_(label), total_(total)
{
    started_.start();
}

ProgressNotice::~ProgressNotice() = default;

void ProgressNotice::advance(qint64 done)
{
    const qint64 elapsed = started_.elapsed();
    if (elapsed < kQuietMs || elapsed - lastShown_ < kRedrawMs)
        return;
    lastShown_ = elapsed;
    if (!dialog_) {
        dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0,
                                                    int(total_ > 0 ? 1000 : 0), owner_);
        dialog_->setWindowTitle(Host::applicationTitle());
        dialog_->setCancelButton(nullptr);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    // A modal dialog draws itself while its value is set; input to other windows is held off.
    dialog_->setValue(total_ > 0 ? int(std::min<qint64>(done, total_) * 1000 / total_) : 0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressNotice::close()
{
    dialog_.reset();
}
