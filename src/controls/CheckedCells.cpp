#include "CheckedCells.h"

#include "Host.h"
#include "TextLimit.h"

#include <QLineEdit>

CheckedCells::CheckedCells(Host &host, int characters, Check check, QObject *parent)
    : QStyledItemDelegate(parent), host_(host), characters_(characters), check_(std::move(check))
{}

QWidget *CheckedCells::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    limitText(editor, characters_);
    return editor;
}

void CheckedCells::setModelData(QWidget *editor, QAbstractItemModel *model,
                                const QModelIndex &index) const
{
    const QString text = static_cast<QLineEdit *>(editor)->text();
    if (text == index.data(Qt::EditRole).toString())
        return; // nothing changed
    if (const QString refusal = check_(text); !refusal.isEmpty())
        return host_.tell(refusal);
    model->setData(index, text, Qt::EditRole);
}
