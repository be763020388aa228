#pragma once

#include <QDateEdit>

// A date picker: a whole day shown in the short date form (yyyy/M/d), typed or chosen from a
// calendar pop-up.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    QDate value() const { return date(); }
    void setValue(const QDate &day) { setDate(day); }
};
