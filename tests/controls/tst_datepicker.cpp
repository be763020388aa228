// Date pickers: a whole date typed over the selected text or into an emptied picker, the
// separators that move between the parts of a date, and dates that do not exist.
#include "DatePicker.h"
#include "ScriptedHost.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The date every Form starts with, and the one a refused entry falls back to, shown as 2020/5/6.
const QDate kBefore(2020, 5, 6);

// A picker and the box after it, shown and active, the picker holding kBefore.
struct Form
{
    Form() : host(QDir::tempPath()), picker(new DatePicker(host)), next(new QLineEdit)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(picker);
        layout->addWidget(next);
        picker->setValue(kBefore);
        window.show();
        window.activateWindow();
        // Waiting until the window is active, so that the key and input method events sent later
        // reach the focused picker.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        picker->setFocus();
    }
    ScriptedHost host;
    QWidget window;
    DatePicker *picker;
    // The box Tab must move to once a valid date is accepted.
    QLineEdit *next;
};

} // namespace

class DatePickerTest : public QObject
{
    Q_OBJECT

private slots:
    void typedOverTheSelection_data();
    void typedOverTheSelection();
    void separatorsMoveWithinThePicker();
};

// In "typed", \b stands for a Backspace press; characters above 127 arrive as input method text.
// An invalid date marks input that must be refused.
void DatePickerTest::typedOverTheSelection_data()
{
    QTest::addColumn<bool>("emptiedFirst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date"); // invalid: refused
    QTest::newRow("slashes") << false << u"2017/1/1"_s << QDate(2017, 1, 1);
    QTest::newRow("dashes, two digits") << false << u"2017-01-01"_s << QDate(2017, 1, 1);
    QTest::newRow("dots") << false << u"2017.12.31"_s << QDate(2017, 12, 31);
    QTest::newRow("eight digits") << false << u"20170228"_s << QDate(2017, 2, 28);
    QTest::newRow("年月日") << false << u"2017年1月1日"_s << QDate(2017, 1, 1);
    QTest::newRow("into an emptied picker") << true << u"2016/2/29"_s << QDate(2016, 2, 29);
    // The Backspace removes the 9 and the 1 takes its place, giving 2017/1/1.
    QTest::newRow("a mistake corrected") << false << u"2017/1/9\b1"_s << QDate(2017, 1, 1);
    QTest::newRow("no such day") << false << u"2017/2/30"_s << QDate();
    QTest::newRow("no such month") << false << u"2017/13/1"_s << QDate();
    QTest::newRow("not a whole date") << false << u"2017/3"_s << QDate();
    // The trailing x is not taken, so the date before it still counts.
    QTest::newRow("letters are not taken") << false << u"2017/1/1x"_s << QDate(2017, 1, 1);
}

void DatePickerTest::typedOverTheSelection()
{
    QFETCH(bool, emptiedFirst);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    Form form;
    // Ctrl+A selects the whole text, so the first typed character replaces it.
    QTest::keyClick(form.picker, Qt::Key_A, Qt::ControlModifier); // select all
    if (emptiedFirst)
        QTest::keyClick(form.picker, Qt::Key_Backspace);
    for (const QChar c : typed) {
        if (c == u'\b') {
            QTest::keyClick(form.picker, Qt::Key_Backspace);
        } else if (c.unicode() > 127) { // as an input method hands it over
            QInputMethodEvent committed;
            committed.setCommitString(QString(c));
            QApplication::sendEvent(form.picker, &committed);
        } else {
            QTest::keyClicks(form.picker, QString(c));
        }
    }
    // Nothing is taken while typing; only leaving the picker with Tab decides.
    QCOMPARE(form.picker->value(), kBefore); // nothing counts before the picker is left
    QTest::keyClick(form.picker, Qt::Key_Tab);
    if (date.isValid()) {
        QCOMPARE(form.picker->value(), date);
        // An accepted date is shown again in yyyy/M/d form, without leading zeros: 2017-01-01
        // reads 2017/1/1.
        QCOMPARE(form.picker->text(), date.toString(u"yyyy/M/d"_s));
        QVERIFY(form.host.shown().isEmpty());
        QVERIFY(form.next->hasFocus());
    } else {
        // A refused date shows one message, restores both value and text to kBefore, and keeps the
        // focus in the picker.
        QCOMPARE(form.host.shownTexts(), QStringList{u"请输入正确的日期！"_s});
        QCOMPARE(form.picker->value(), kBefore);
        QCOMPARE(form.picker->text(), u"2020/5/6"_s);
        QVERIFY(form.picker->hasFocus());
    }
}

// Starting on the year, the first two separators reach month and then day; the last two stay on
// the day, and none of them moves the focus out of the picker.
void DatePickerTest::separatorsMoveWithinThePicker()
{
    Form form;
    form.picker->setCurrentSection(QDateTimeEdit::YearSection);
    for (const char *separator : {"/", "-", ".", "/"}) { // the last one stays on the day
        QTest::keyClicks(form.picker, QString::fromLatin1(separator));
        QVERIFY(form.picker->hasFocus());
    }
    QCOMPARE(form.picker->currentSection(), QDateTimeEdit::DaySection);
    // The 9 replaces the day 6, so after Tab the date reads 2020/5/9.
    QTest::keyClicks(form.picker, u"9"_s);
    QTest::keyClick(form.picker, Qt::Key_Tab);
    QCOMPARE(form.picker->value(), QDate(2020, 5, 9));
}

QTEST_MAIN(DatePickerTest)
#include "tst_datepicker.moc"
