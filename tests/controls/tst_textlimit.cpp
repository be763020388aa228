// Text boxes with a maximum length that cut only between whole characters.
#include "TextLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kCat = u"😺"_s;            // two UTF-16 units
const QString kAccented = u"e\u0301"_s; // two code points, one character on screen
const QString kThumb = u"👍🏽"_s;   // emoji with its skin tone: two code points

// Returns true when a high surrogate has no low surrogate after it, or a low surrogate has no high
// surrogate before it. A cut in the middle of an emoji leaves exactly this.
bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return true;
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

} // namespace

class TextLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void insert_data();
    void insert();
    void pasteAndSetText();
};

void TextLimitTest::insert_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("after");
    QTest::newRow("within the limit") << QString() << 0 << u"abc"_s << 5 << u"abc"_s;
    QTest::newRow("beyond: the end is cut") << QString() << 0 << u"abcdefg"_s << 5 << u"abcde"_s;
    // The limit counts code points: each cat is one code point in two UTF-16 units, so a limit of
    // 3 keeps three cats.
    QTest::newRow("emoji count once, never halved")
        << QString() << 0 << kCat.repeated(10) << 3 << kCat.repeated(3);
    // Each accented e is two code points, so a limit of 3 holds one of them. A second would need
    // 4, and the accent is never split from its letter.
    QTest::newRow("accent stays with its letter")
        << QString() << 0 << kAccented.repeated(3) << 3 << kAccented;
    // "ab" takes 2 and each thumb with its tone takes 2 more, so one thumb makes 4 and a second
    // would make 6, over the limit of 5.
    QTest::newRow("skin tone stays with its emoji")
        << u"ab"_s << 2 << kThumb.repeated(2) << 5 << u"ab"_s + kThumb;
    // Only one unit of room is left, so X is inserted at the cursor and "cd" moves after it.
    QTest::newRow("into the middle: what was inserted is cut, the rest stays")
        << u"abcd"_s << 2 << u"XYZ"_s << 5 << u"abXcd"_s;
    QTest::newRow("20,000 emoji into a password box")
        << QString() << 0 << kCat.repeated(20000) << TextLimit::kPassword
        << kCat.repeated(TextLimit::kPassword);
    QTest::newRow("full box takes nothing more") << u"abcde"_s << 5 << u"f"_s << 5 << u"abcde"_s;
}

void TextLimitTest::insert()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, inserted);
    QFETCH(int, limit);
    QFETCH(QString, after);
    QLineEdit box;
    limitText(&box, limit);
    box.setText(before);
    box.setCursorPosition(cursor);
    box.insert(inserted); // what typing and pasting do
    QCOMPARE(box.text(), after);
    // Every case also checks that no half of a surrogate pair remains.
    QVERIFY(!hasLoneSurrogate(box.text()));
}

// A real paste through the clipboard, typing at the limit, and text the program puts in.
void TextLimitTest::pasteAndSetText()
{
    QLineEdit box;
    limitText(&box, 4);
    QApplication::clipboard()->setText(kCat.repeated(9));
    // Nine cats are on the clipboard and only four fit.
    box.paste();
    QCOMPARE(box.text(), kCat.repeated(4));
    // Typing in a box already at its limit is refused.
    QTest::keyClicks(&box, u"x"_s);
    QCOMPARE(box.text(), kCat.repeated(4));
    // Text set by the program is cut the same way: "123456" becomes "1234".
    box.setText(u"123456"_s);
    QCOMPARE(box.text(), u"1234"_s);
}

QTEST_MAIN(TextLimitTest)
#include "tst_textlimit.moc"
