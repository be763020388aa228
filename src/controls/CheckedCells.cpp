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
    if (const QString refusal = check_(text); !refusal.isEmpty()) {
        // Said once the editor has closed, so the grid keeps the focus and its window stays
        // the active one when the message goes.
        QMetaObject::invokeMethod(
            const_cast<CheckedCells *>(this), [this, refusal] { host_.tell(refusal); },
            Qt::QueuedConnection);
        return;
    }
    model->setData(index, text, Qt::EditRole);
}
