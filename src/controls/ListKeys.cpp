/*
 * Puts a RowsByKeys filter, owned by the list, on one item view; it takes unmodified navigation
 * and activation keys before the view handles them and sends them through selectCurrent, which
 * makes the current row the selection.
 */
#include "ListKeys.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

class RowsByKeys : public QObject
{
public:
    explicit RowsByKeys(QAbstractItemView *list) : QObject(list), list_(list)
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // forwarding_ is set while the filter resends a key to the list, so that resent event gets
        // the view's own handling instead of being caught again.
        if (watched != list_ || event->type() != QEvent::KeyPress || forwarding_)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Once something is selected the arrows move as Qt moves them; only a press with no
            // selection selects the current row instead of moving.
            if (list_->selectionModel() && list_->selectionModel()->hasSelection())
                return false;
            selectCurrent();
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The view handles the key first (Home makes the first row current, say), then the row
            // it landed on is selected.
            forwarding_ = true;
            QCoreApplication::sendEvent(list_, event);
            forwarding_ = false;
            selectCurrent();
            return true;
        case Qt::Key_Space:
        case Qt::Key_Select:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            selectCurrent();
            return true;
        default:
            return false;
        }
    }

private:
    // Selects the current row, or the first one when there is none; a row already selected
    // stays as it is, so its work does not run twice.
    void selectCurrent()
    {
        QAbstractItemModel *model = list_->model();
        if (!model || !list_->selectionModel())
            return;
        QModelIndex row = list_->currentIndex();
        // With no current row the first row under the view's root is taken; an empty model gives
        // an invalid index and nothing is selected.
        if (!row.isValid())
            row = model->index(0, 0, list_->rootIndex());
        if (row.isValid() && !list_->selectionModel()->isSelected(row))
            list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }

    QAbstractItemView *list_;
    bool forwarding_ = false;
};

} // namespace

void selectRowsByKeys(QAbstractItemView *list)
{
    new RowsByKeys(list);
}
