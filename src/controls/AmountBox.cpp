#include "AmountBox.h"

#include <QKeyEvent>
#include <QValidator>

namespace {

constexpr int kBackspace = 8;

// Applies the filter to whatever reaches the box by other ways than a key (paste, drop, a
// program's insert): the characters added since the last accepted text are filtered as if typed.
class AmountValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int keptBeforeCursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const int key = AmountBox::filteredKey(input.at(i).unicode(), kept);
            if (key == 0)
                continue;
            kept += QChar(key);
            if (i < pos)
                ++keptBeforeCursor;
        }
        input = kept;
        pos = keptBeforeCursor;
        return Acceptable;
    }
};

} // namespace

AmountBox::AmountBox(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new AmountValidator(this));
}

int AmountBox::filteredKey(int key, const QString &text)
{
    if (key == kBackspace)
        return key;
    if (key == '.')
        return text.contains(u'.') ? 0 : key;
    return key >= '0' && key <= '9' ? key : 0;
}

void AmountBox::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool characterKey = event->key() == Qt::Key_Backspace ||
                              (text.size() == 1 && text.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (characterKey) {
        const int key = event->key() == Qt::Key_Backspace ? kBackspace : text.at(0).unicode();
        emit KeyPress(key);
        if (isReadOnly() || filteredKey(key, this->text()) == 0)
            return; // dropped: the box stays as it was
    }
    QLineEdit::keyPressEvent(event);
}

std::variant<Money, QString> amountToStore(const QString &typed)
{
    const std::optional<Money> amount = Money::parse(typed);
    if (!amount)
        return QStringLiteral("请输入正确的金额！");
    if (!amount->isWithinLimit())
        return Money::outOfRangeMessage();
    return *amount;
}
