#pragma once

#include <QDateEdit>
#include <QPointer>

class Host;

// A date picker: a whole day shown in the short date form (yyyy/M/d), typed or chosen from a
// calendar pop-up. Tab leaves the picker for the next control (the arrow keys, "/", "-" and "."
// move between year, month and day), so a form is walked with Tab as everywhere else.
//
// A whole date may be typed over the selected text or into an emptied picker: 2017/1/1,
// 2017-01-01, 2017.1.1, 20170101 or 2017年1月1日. It counts when the picker is left or Enter is
// pressed; a date that does not exist is refused with a message and the picker keeps its date.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(Host &host, QWidget *parent = nullptr);

    QDate value() const { return date(); }
    void setValue(const QDate &day) { setDate(day); }

    // The date a typed text names (the forms above); an invalid date for any other text.
    static QDate dateFromTyped(const QString &text);
    // Takes a date being typed: true when there is none or it names a day (now the picker's
    // date); false, after the message, when it does not.
    bool commitTyping();

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool typeOver(const QString &text);
    void showTyped();
    void stopTyping();

    Host &host_;
    bool typing_ = false;
    QString typed_;
    QPointer<const QValidator> partsValidator_; // the spin box's, set aside while typing
};
