#pragma once

#include "Money.h"

#include <QLineEdit>

#include <variant>

// The amount box: only digits, backspace and a first "." reach it, whether typed, pasted or
// dropped (a pasted text goes through the filter character by character, as if typed, so
// "12a.5.0" arrives as "12.50"). Minus signs, blanks and grouping commas cannot be entered.
// KeyPress is raised for every character key before the filter, so a window can react to a
// key (lock the box, say) whatever the filter then does with it.
class AmountBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit AmountBox(QWidget *parent = nullptr);

    // The filter for one character typed into a box holding `text`: the character, or 0 when
    // it is dropped. 8 is backspace.
    static int filteredKey(int key, const QString &text);

signals:
    void KeyPress(int keyAscii);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The one rule for an amount the user typed, to be stored: the amount, or the message that
// refuses it ("请输入正确的金额！" when it does not convert, Money::outOfRangeMessage() at or
// beyond the limit no table may hold).
std::variant<Money, QString> amountToStore(const QString &typed);
