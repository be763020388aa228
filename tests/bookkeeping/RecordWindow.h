#pragma once

// The bookkeeping window opened on a test program folder, and keys delivered as the platform
// delivers them, for the window's tests.
#include "ChildNamed.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "GridKeys.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "frmRecord.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

inline const QDateTime kNow(QDate(2026, 3, 15), QTime(20, 30));

struct Window
{
    explicit Window(ProgramFolder &folder, const QDateTime &now = kNow) : host(folder.path())
    {
        host.setNow(now);
        record = new frmRecord(host);
        record->Form_Load();
    }
    ~Window() { delete record; }
    // Shows the window and gives it the keyboard.
    void activate()
    {
        record->show();
        QApplication::setActiveWindow(record);
        QVERIFY(QTest::qWaitForWindowActive(record));
    }
    void close()
    {
        record->close();
        delete record;
        record = nullptr;
    }
    template <typename T> T *find(const QString &name) const { return childNamed<T>(record, name); }
    QComboBox *combo(int n) const { return find<QComboBox>(u"Combo%1"_s.arg(n)); }
    QLineEdit *text(int n) const { return find<QLineEdit>(u"Text%1"_s.arg(n)); }
    DatePicker *picker(int n) const { return find<DatePicker>(u"DTPicker%1"_s.arg(n)); }
    DataGrid *grid(int n) const { return find<DataGrid>(u"DataGrid%1"_s.arg(n)); }
    QPushButton *button(int n) const { return find<QPushButton>(u"Command%1"_s.arg(n)); }
    QStringList items(int combo) const
    {
        QStringList list;
        for (int i = 0; i < this->combo(combo)->count(); ++i)
            list << this->combo(combo)->itemText(i);
        return list;
    }
    // Types a category and leaves the box, as the Tab key does.
    void enterCategory(const QString &category)
    {
        combo(3)->setEditText(category);
        record->Combo3_LostFocus();
    }
    void stage(const QString &category, const QString &amount, const QString &note = QString())
    {
        enterCategory(category);
        text(2)->setText(amount);
        text(1)->setText(note);
        button(1)->click();
    }

    ScriptedHost host;
    frmRecord *record;
};
