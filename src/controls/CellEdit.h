#pragma once

#include <QDate>
#include <QStringList>
#include <QVariant>

class QWidget;

// How the cells of one grid column are typed, and what their text means, in a grid whose
// window writes each change itself (DataGrid::setCellEdits). The editor suits the kind of
// value, and the committed text is checked and converted here, so every grid refuses a wrong
// date, amount or category with the same message as the entry boxes do.
class CellEdit
{
public:
    // A day typed as 2024/1/5, 2024-01-05 or 2024.1.5: a QDate.
    static CellEdit date();
    // An amount typed through the amount box's key filter: a Money.
    static CellEdit amount();
    // A text of at most `characters` whole characters. `emptyRefusal` refuses an empty text;
    // without one an empty text is stored as such.
    static CellEdit text(int characters, const QString &emptyRefusal = QString());
    // One of a list, typed with completion by any part of an item (as the bookkeeping
    // window's category box); `unknownRefusal` refuses a text that is not in the list.
    static CellEdit choice(const QStringList &choices, const QString &unknownRefusal);
    // One of a fixed list, picked: nothing else can be entered. `noPickRefusal` refuses a
    // cell left without a pick (one that held none of them).
    static CellEdit pick(const QStringList &choices, const QString &noPickRefusal);

    void setChoices(const QStringList &choices) { choices_ = choices; }

    QWidget *createEditor(QWidget *parent) const;
    static void setEditorText(QWidget *editor, const QString &text);
    static QString editorText(const QWidget *editor);

    // The value the text stands for, or the message that refuses it.
    struct Checked
    {
        QVariant value;
        QString refusal; // empty when the value is good
    };
    Checked check(const QString &text) const;

    // A day typed as year, month and day joined by "/", "-" or "."; invalid when it is none.
    static QDate parseDay(const QString &text);

private:
    enum class Kind { Date, Amount, Text, Choice, Pick };
    explicit CellEdit(Kind kind) : kind_(kind) {}

    Kind kind_;
    int characters_ = 0;
    QStringList choices_;
    QString refusal_;
};
