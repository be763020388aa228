#pragma once

#include <QValidator>

class QLineEdit;

// The longest texts the program's boxes take, in whole characters (an emoji counts as one).
namespace TextLimit {
inline constexpr int kPassword = 64;
inline constexpr int kName = 255;          // a person's name in a loan
inline constexpr int kNote = 255;          // the note of an entry or a loan
inline constexpr int kTypeOrCategory = 50; // 收支类别 and 内容分类
} // namespace TextLimit

// Limits a text box to a number of whole characters, for typed and pasted text alike (and for
// text the program puts in). Text beyond the limit is cut from the end of what was just inserted,
// and only ever between whole characters: never inside a surrogate pair (half an emoji stored as
// "?") nor inside a character built of several code points (a letter with its accent, an emoji
// with its skin tone). What the box holds, and what is stored from it, is exactly what the user
// sees. Characters are counted as Unicode code points.
//
// Apply it once, where the window builds the box:
//     limitText(Text2, TextLimit::kNote);
void limitText(QLineEdit *box, int characters);

// The validator behind limitText, for boxes made elsewhere (a grid's cell editor).
class WholeCharacterLimit : public QValidator
{
    Q_OBJECT

public:
    WholeCharacterLimit(int characters, QObject *parent);

    State validate(QString &input, int &pos) const override;

    // The longest start of `text` of at most `characters` code points that ends between two
    // whole characters.
    static QString leading(const QString &text, int characters);
    static int codePoints(QStringView text);

private:
    int characters_;
};
