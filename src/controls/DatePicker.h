#pragma once

#include <QDateEdit>

// A date picker: a whole day shown in the short date form (yyyy/M/d), typed or chosen from a
// calendar pop-up. Tab leaves the picker for the next control (the arrow keys move between
// year, month and day), so a form is walked with Tab as everywhere else.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    QDate value() const { return date(); }
    void setValue(const QDate &day) { setDate(day); }

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
