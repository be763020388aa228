#include "DatePicker.h"

#include "Host.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.';
}

// What may stand in a typed date.
bool isDateCharacter(QChar c)
{
    return c.isDigit() || isSeparator(c) || c == u'年' || c == u'月' || c == u'日';
}

} // namespace

DatePicker::DatePicker(Host &host, QWidget *parent) : QDateEdit(parent), host_(host)
{
    setDisplayFormat(u"yyyy/M/d"_s);
    setCalendarPopup(true);
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    // A date chosen in the calendar while one was being typed replaces it.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (typing_)
            stopTyping();
    });
}

QDate DatePicker::dateFromTyped(const QString &text)
{
    static const QRegularExpression digits(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    static const QRegularExpression parts(u"^(\\d{4})[/.\\-年](\\d{1,2})[/.\\-月](\\d{1,2})日?$"_s);
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch match = digits.match(trimmed);
    if (!match.hasMatch())
        match = parts.match(trimmed);
    if (!match.hasMatch())
        return QDate();
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

bool DatePicker::commitTyping()
{
    if (!typing_)
        return true;
    const QDate day = dateFromTyped(typed_);
    stopTyping();
    if (day.isValid() && day >= minimumDate() && day <= maximumDate()) {
        setDate(day);
        return true;
    }
    host_.tell(u"请输入正确的日期！"_s);
    setFocus();
    return false;
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool plain = (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0;
    if (typing_) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            typed_.chop(1);
            showTyped();
            return;
        case Qt::Key_Escape:
            stopTyping();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!commitTyping())
                return;
            break; // on to what the key does otherwise
        default:
            if (plain && text.size() == 1 && isDateCharacter(text[0])) {
                typed_ += text;
                showTyped();
                return;
            }
            if (!text.isEmpty() && plain) // no other character goes into a date
                return;
            if (!commitTyping())
                return;
        }
    } else if (plain && text.size() == 1 && typeOver(text)) {
        return;
    } else if (plain && event->key() == Qt::Key_Backspace &&
               lineEdit()->selectedText() == lineEdit()->text()) {
        typing_ = true; // an emptied picker, to type a whole date into
        typed_.clear();
        showTyped();
        return;
    } else if (plain && text.size() == 1 && isSeparator(text[0])) {
        // The next part of the date; never out of the picker.
        setCurrentSectionIndex(std::min(currentSectionIndex() + 1, sectionCount() - 1));
        setSelectedSection(currentSection());
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool DatePicker::event(QEvent *event)
{
    // Characters from an input method (the spin box hands them to its text box unseen).
    if (event->type() == QEvent::InputMethod) {
        const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
        if (!text.isEmpty() && std::all_of(text.begin(), text.end(), isDateCharacter)) {
            if (typing_) {
                typed_ += text;
                showTyped();
                return true;
            }
            if (typeOver(text))
                return true;
        }
    }
    return QDateEdit::event(event);
}

void DatePicker::focusOutEvent(QFocusEvent *event)
{
    // Leaving for another control counts the date typed; another window coming up or the
    // calendar opening does not.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        commitTyping();
    QDateEdit::focusOutEvent(event);
}

// Starts typing a whole date when the text is all selected or empty and `text` may begin one.
bool DatePicker::typeOver(const QString &text)
{
    const QString shown = lineEdit()->text();
    if (!text[0].isDigit() || (!shown.isEmpty() && lineEdit()->selectedText() != shown))
        return false;
    typing_ = true;
    typed_ = text;
    showTyped();
    return true;
}

// The text typed so far, in place of the date: neither checked part by part nor read by the
// spin box meanwhile.
void DatePicker::showTyped()
{
    QLineEdit *edit = lineEdit();
    if (edit->validator()) {
        partsValidator_ = edit->validator();
        edit->setValidator(nullptr);
    }
    const QSignalBlocker blocker(edit);
    edit->setText(typed_);
    edit->setCursorPosition(int(typed_.size()));
}

void DatePicker::stopTyping()
{
    typing_ = false;
    typed_.clear();
    QLineEdit *edit = lineEdit();
    const QSignalBlocker blocker(edit);
    edit->setText(textFromDateTime(dateTime()));
    if (partsValidator_)
        edit->setValidator(partsValidator_);
}
