#include "AmountCells.h"

#include "AmountBox.h"

AmountCells::AmountCells(Store store, QObject *parent)
    : QStyledItemDelegate(parent), store_(std::move(store))
{}

QWidget *AmountCells::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                   const QModelIndex &) const
{
    auto *editor = new AmountBox(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignRight);
    return editor;
}

void AmountCells::setModelData(QWidget *editor, QAbstractItemModel *,
                               const QModelIndex &index) const
{
    const QString typed = static_cast<AmountBox *>(editor)->text();
    if (typed == index.data(Qt::EditRole).toString())
        return;
    // Stored once the editor has closed: a refusal's message then leaves the grid with the
    // focus and its window the active one.
    QMetaObject::invokeMethod(
        const_cast<AmountCells *>(this),
        [store = store_, cell = QPersistentModelIndex(index), typed] {
            if (cell.isValid())
                store(cell, typed);
        },
        Qt::QueuedConnection);
}
