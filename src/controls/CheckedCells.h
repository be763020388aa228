#pragma once

#include <QStyledItemDelegate>

#include <functional>

class Host;

// The cell editor of a grid whose text cells are checked before they are written: the editor
// takes at most a number of whole characters (see TextLimit.h), and a text the check refuses is
// not written; the check's message is shown once the editor has closed and the cell keeps
// what it had.
//     DataGrid1->view()->setItemDelegate(new CheckedCells(host, 50, check, this));
class CheckedCells : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Returns the message that refuses a changed text, or an empty text to let it through.
    using Check = std::function<QString(const QString &text)>;

    CheckedCells(Host &host, int characters, Check check, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    Host &host_;
    int characters_;
    Check check_;
};
