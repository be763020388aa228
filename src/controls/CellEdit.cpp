/*
 * Builds, fills and reads the editor of one grid cell, and checks the text committed from it, all
 * by the kind a factory chose. Each factory sets the kind and only the fields that kind uses: a
 * character count for text, a list for choice and pick, and a refusal message. createEditor makes
 * an amount box, a combo box (editable only for choice) or a plain line edit. setEditorText and
 * editorText tell these apart by widget type. check turns the text read back into a QDate, a Money
 * or the string itself, or into the message that refuses it.
 */
#include "CellEdit.h"

#include "AmountBox.h"
#include "FieldCodec.h"
#include "Money.h"
#include "TextLimit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The longest text parseDay accepts: a four-digit year, two separators, and a month and day of two
// digits each.
constexpr int kLongestDay = 10; // 2024-01-05

// Enter in the list of completions takes the highlighted item, if any (the completer does
// that), and then commits the cell as Enter in the box does, so one Enter is enough whether
// the list is open or not.
class EnterCommits : public QObject
{
public:
    EnterCommits(QComboBox *box, QWidget *popup) : QObject(box), box_(box)
    {
        // Parented to the combo box, so the filter goes when the box does; it watches the popup,
        // which receives the keys while the list is open.
        popup->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Posted rather than sent, so the completer first takes the highlighted item and the box
        // then sees Enter with that text; returning false leaves the key to the popup as usual.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            QCoreApplication::postEvent(
                box_, new QKeyEvent(QEvent::KeyPress, key->key(), Qt::NoModifier));
        return false;
    }

private:
    QComboBox *box_;
};

} // namespace

CellEdit CellEdit::date()
{
    return CellEdit(Kind::Date);
}

CellEdit CellEdit::amount()
{
    return CellEdit(Kind::Amount);
}

CellEdit CellEdit::text(int characters, const QString &emptyRefusal)
{
    CellEdit edit(Kind::Text);
    edit.characters_ = characters;
    edit.refusal_ = emptyRefusal;
    return edit;
}

CellEdit CellEdit::choice(const QStringList &choices, const QString &unknownRefusal)
{
    CellEdit edit(Kind::Choice);
    edit.choices_ = choices;
    edit.refusal_ = unknownRefusal;
    return edit;
}

CellEdit CellEdit::pick(const QStringList &choices, const QString &noPickRefusal)
{
    CellEdit edit(Kind::Pick);
    edit.choices_ = choices;
    edit.refusal_ = noPickRefusal;
    return edit;
}

QWidget *CellEdit::createEditor(QWidget *parent) const
{
    switch (kind_) {
    case Kind::Amount: {
        auto *box = new AmountBox(parent);
        box->setFrame(false);
        return box;
    }
    case Kind::Choice:
    case Kind::Pick: {
        auto *list = new QComboBox(parent);
        list->addItems(choices_);
        // A pick list is not editable, so its text can only be one of the items.
        list->setEditable(kind_ == Kind::Choice);
        if (kind_ == Kind::Choice) {
            // Enter does not add typed text as a new item, so check can still refuse text that is
            // not in the list.
            list->setInsertPolicy(QComboBox::NoInsert);
            list->completer()->setCaseSensitivity(Qt::CaseSensitive);
            list->completer()->setCompletionMode(QCompleter::PopupCompletion);
            list->completer()->setFilterMode(Qt::MatchContains);
            new EnterCommits(list, list->completer()->popup());
        }
        return list;
    }
    case Kind::Date:
    case Kind::Text:
        break;
    }
    auto *box = new QLineEdit(parent);
    box->setFrame(false);
    if (kind_ == Kind::Date)
        box->setMaxLength(kLongestDay);
    else
        limitText(box, characters_);
    return box;
}

void CellEdit::setEditorText(QWidget *editor, const QString &text)
{
    if (auto *list = qobject_cast<QComboBox *>(editor)) {
        if (list->isEditable()) {
            list->setEditText(text);
            list->lineEdit()->selectAll(); // typing replaces it, as in the other cells
        } else {
            // Text not in the list gives index -1, so no item is current and currentText reads
            // empty; check then refuses it, unless the list holds an empty item.
            list->setCurrentIndex(list->findText(text));
        }
    } else if (auto *box = qobject_cast<QLineEdit *>(editor)) {
        box->setText(text);
        box->selectAll();
    }
}

QString CellEdit::editorText(const QWidget *editor)
{
    if (const auto *list = qobject_cast<const QComboBox *>(editor))
        return list->currentText();
    if (const auto *box = qobject_cast<const QLineEdit *>(editor))
        return box->text();
    return QString();
}

QDate CellEdit::parseDay(const QString &text)
{
    // The \2 back-reference makes both separators the same: "2024/1/5" matches, "2024/1-5" does
    // not.
    static const QRegularExpression day(u"^(\\d{4})([/.-])(\\d{1,2})\\2(\\d{1,2})$"_s);
    const QRegularExpressionMatch parts = day.match(text.trimmed());
    if (!parts.hasMatch())
        return QDate();
    // Numbers that make no real day, such as 2024/2/30, give an invalid QDate, which check
    // refuses.
    return QDate(parts.captured(1).toInt(), parts.captured(3).toInt(), parts.captured(4).toInt());
}

CellEdit::Checked CellEdit::check(const QString &text) const
{
    switch (kind_) {
    case Kind::Date: {
        const QDate day = parseDay(text);
        if (!day.isValid())
            return {QVariant(), u"请输入正确的日期！"_s};
        if (!FieldCodec::isStorableDate(day))
            return {QVariant(), FieldCodec::dateOutOfRangeMessage()};
        return {day, QString()};
    }
    case Kind::Amount: {
        const std::optional<Money> amount = Money::parse(text);
        if (!amount)
            return {QVariant(), u"请输入正确的金额！"_s};
        if (!amount->isWithinLimit())
            return {QVariant(), Money::outOfRangeMessage()};
        return {QVariant::fromValue(*amount), QString()};
    }
    case Kind::Text:
        // An empty text is refused only when a refusal message was given; otherwise it is kept as
        // empty.
        if (text.isEmpty() && !refusal_.isEmpty())
            return {QVariant(), refusal_};
        return {text, QString()};
    case Kind::Choice:
    case Kind::Pick:
        // The match is exact and case-sensitive, the same as the completer's setting.
        if (!choices_.contains(text))
            return {QVariant(), refusal_};
        return {text, QString()};
    }
    return {text, QString()};
}
