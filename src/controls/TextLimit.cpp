/*
 * limitText attaches a WholeCharacterLimit to a box; its validate counts code points and, over the
 * limit, trims the text on one side of the cursor with leading, which cuts only at grapheme
 * boundaries.
 */
#include "TextLimit.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>

void limitText(QLineEdit *box, int characters)
{
    box->setValidator(new WholeCharacterLimit(characters, box));
}

WholeCharacterLimit::WholeCharacterLimit(int characters, QObject *parent)
    : QValidator(parent), characters_(characters)
{}

int WholeCharacterLimit::codePoints(QStringView text)
{
    int count = 0;
    // A low surrogate right after a high one is the second half of one code point, so it is not
    // counted again.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    return count;
}

QString WholeCharacterLimit::leading(const QString &text, int characters)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    int count = 0;
    for (qsizetype next = boundaries.toNextBoundary(); next > 0;
         next = boundaries.toNextBoundary()) {
        count += codePoints(QStringView(text).sliced(end, next - end));
        if (count > characters)
            break;
        end = next;
    }
    return text.left(end);
}

QValidator::State WholeCharacterLimit::validate(QString &input, int &pos) const
{
    if (codePoints(input) <= characters_)
        return Acceptable;
    // What was just typed or pasted ends at the cursor: cut its end, keep the rest of the box.
    QString head = input.left(pos);
    QString tail = input.mid(pos);
    const int tailCount = codePoints(tail);
    // When the text after the cursor fills the limit alone, everything before the cursor goes;
    // otherwise the head keeps what is left, so a limit of 10 with a tail of 4 cuts the head to 6.
    if (tailCount >= characters_) {
        head.clear();
        tail = leading(tail, characters_);
    } else {
        head = leading(head, characters_ - tailCount);
    }
    input = head + tail;
    pos = int(head.size());
    return Acceptable;
}
