#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// A small lexer for the SQL texts the program sends: enough to find quoted strings, date
// literals, numbers and words, so that rewriting never touches the inside of a string.
namespace SqlLexer {

enum class Kind {
    Space,       // blanks and comments
    Word,        // identifier or keyword, including Chinese names
    QuotedIdent, // "name", [name] or `name`
    String,      // 'text' with '' for an apostrophe
    Number,      // 12, 12.5, .5, 1e3
    Date,        // #2024/3/5#
    Param,       // ?, ?1, :name, @name, $name
    Punct,       // any other character
};

struct Token
{
    Kind kind;
    qsizetype begin;
    qsizetype end;

    QStringView text(const QString &sql) const
    {
        return QStringView(sql).sliced(begin, end - begin);
    }
};

std::vector<Token> tokenize(const QString &sql);
// The token that starts at `begin` (< sql.size()): for walking a text without a token list.
Token tokenAt(const QString &sql, qsizetype begin);

// The value of a String token: quotes removed, doubled apostrophes made single.
QString unquoteString(QStringView token);
// The name inside a Word or QuotedIdent token.
QString identifierName(QStringView token);
// Case-insensitive keyword test for a Word token.
bool isKeyword(QStringView token, QStringView keyword);

} // namespace SqlLexer
