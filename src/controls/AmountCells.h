#pragma once

#include <QStyledItemDelegate>

#include <functional>

// The cell editor of a grid column of amounts: the amount box with its key filter. What the
// user typed goes to `store` once the editor has closed; it writes it (and the cell) or refuses
// it with a message, so the cell shows only what is stored.
//     Grid1->setItemDelegateForColumn(1, new AmountCells(store, this));
class AmountCells : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using Store = std::function<void(const QModelIndex &index, const QString &typed)>;

    AmountCells(Store store, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    Store store_;
};
