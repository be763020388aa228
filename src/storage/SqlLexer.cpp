/*
 * Splits SQL text into tokens by looking at the first one or two characters of each: blanks and
 * comments, quoted strings and identifiers, dates, numbers, words and parameters. Every other
 * character becomes a one-character Punct token. tokenize chains each token's end into the next
 * tokenAt call, so tokens cover the text with no gap or overlap. The other functions read a
 * token's text as a string value, an identifier name or a keyword match.
 */
#include "SqlLexer.h"

namespace SqlLexer {

namespace {

// ASCII tests first: every character of every statement passes through these.
bool isWordStart(QChar c)
{
    const char16_t u = c.unicode();
    // Every character from 0x80 up starts a word, which is how Chinese table and column names
    // become single Word tokens.
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isWordChar(QChar c)
{
    return isWordStart(c) || isDigit(c) || c == u'$';
}
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    return (u < 0x3400 || u > 0x9FFF) && c.isSpace(); // CJK ideographs are never blanks
}

// End of a token that runs to the closing character; a doubled closer stays inside.
qsizetype quotedEnd(const QString &s, qsizetype i, QChar closer, bool doubling)
{
    // j starts after the opener. With doubling, a pair of closers is skipped as one escaped
    // character, so 'it''s' ends after its last quote.
    for (qsizetype j = i + 1; j < s.size(); ++j) {
        if (s[j] != closer)
            continue;
        if (doubling && j + 1 < s.size() && s[j + 1] == closer) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return s.size(); // unterminated: the engine will report it
}

qsizetype numberEnd(const QString &s, qsizetype i)
{
    qsizetype j = i;
    while (j < s.size() && isDigit(s[j]))
        ++j;
    // The fraction is optional and may be empty, so "12." is one Number token.
    if (j < s.size() && s[j] == u'.')
        for (++j; j < s.size() && isDigit(s[j]);)
            ++j;
    if (j < s.size() && (s[j] == u'e' || s[j] == u'E')) {
        qsizetype k = j + 1;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-'))
            ++k;
        // An exponent is taken only when a digit follows the e and its optional sign. In 1e3 it
        // belongs to the number; in 1ex the number ends before the e.
        if (k < s.size() && isDigit(s[k])) {
            while (k < s.size() && isDigit(s[k]))
                ++k;
            j = k;
        }
    }
    return j;
}

} // namespace

Token tokenAt(const QString &s, qsizetype i)
{
    const QChar c = s[i];
    const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
    Kind kind = Kind::Punct;
    // Default: a single Punct character. It stays when no branch matches, for example a # with no
    // closing # or a : not followed by a word start.
    qsizetype end = i + 1;
    if (isSpace(c)) {
        kind = Kind::Space;
        while (end < s.size() && isSpace(s[end]))
            ++end;
    } else if (c == u'-' && next == u'-') {
        kind = Kind::Space;
        // A line comment runs through its newline, or to the end of the text when there is none.
        end = s.indexOf(u'\n', i);
        end = end < 0 ? s.size() : end + 1;
    } else if (c == u'/' && next == u'*') {
        kind = Kind::Space;
        end = s.indexOf(u"*/", i + 2);
        end = end < 0 ? s.size() : end + 2;
    } else if (c == u'\'') {
        kind = Kind::String;
        end = quotedEnd(s, i, u'\'', true);
    } else if (c == u'"' || c == u'`') {
        kind = Kind::QuotedIdent;
        end = quotedEnd(s, i, c, true);
    } else if (c == u'[') {
        kind = Kind::QuotedIdent;
        // Brackets have no doubling: the first ] closes the name.
        end = quotedEnd(s, i, u']', false);
    } else if (c == u'#') {
        const qsizetype close = s.indexOf(u'#', i + 1);
        // indexOf returns -1 when there is no closing #, which leaves the single-character Punct
        // default.
        if (close > i) {
            kind = Kind::Date;
            end = close + 1;
        }
    } else if (c == u'0' && (next == u'x' || next == u'X')) {
        kind = Kind::Word; // hexadecimal literal: left as written
        end = i + 2;
        while (end < s.size() && isWordChar(s[end]))
            ++end;
    } else if (isDigit(c) || (c == u'.' && isDigit(next))) {
        kind = Kind::Number;
        end = numberEnd(s, i);
    } else if (isWordStart(c)) {
        kind = Kind::Word;
        while (end < s.size() && isWordChar(s[end]))
            ++end;
    } else if (c == u'?') {
        kind = Kind::Param;
        while (end < s.size() && isDigit(s[end]))
            ++end;
    } else if ((c == u':' || c == u'@' || c == u'$') && isWordStart(next)) {
        kind = Kind::Param;
        while (end < s.size() && isWordChar(s[end]))
            ++end;
    }
    return {kind, i, end};
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> tokens;
    // This reserves a guess of one token per three characters; push_back grows past it as needed.
    tokens.reserve(s.size() / 3);
    // Every branch of tokenAt ends after its begin, so each pass advances and the loop ends.
    for (qsizetype i = 0; i < s.size(); i = tokens.back().end)
        tokens.push_back(tokenAt(s, i));
    return tokens;
}

QString unquoteString(QStringView token)
{
    // The opening quote is always dropped, but the closing one only when present, since an
    // unterminated string runs to the end of the text.
    QStringView inner = token.sliced(1);
    if (inner.endsWith(u'\''))
        inner.chop(1);
    QString value = inner.toString();
    if (value.contains(u'\''))
        value.replace(QStringLiteral("''"), QStringLiteral("'"));
    return value;
}

QString identifierName(QStringView token)
{
    if (token.size() >= 2 && (token.front() == u'"' || token.front() == u'`')) {
        const QChar q = token.front();
        // "a""b" gives a"b, while a bracketed name is taken as it stands.
        return token.sliced(1, token.size() - 2).toString().replace(QString(2, q), QString(q));
    }
    if (token.size() >= 2 && token.front() == u'[')
        return token.sliced(1, token.size() - 2).toString();
    return token.toString();
}

bool isKeyword(QStringView token, QStringView keyword)
{
    // Keywords are ASCII: compare letter by letter without the general case-folding machinery.
    if (token.size() != keyword.size())
        return false;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const char16_t a = token[i].unicode(), b = keyword[i].unicode();
        // Each letter may differ from the keyword's only by ASCII case, so select, SELECT and
        // Select all match "SELECT".
        if (a != b && !(a >= u'a' && a <= u'z' && a - (u'a' - u'A') == b) &&
            !(a >= u'A' && a <= u'Z' && a + (u'a' - u'A') == b))
            return false;
    }
    return true;
}

} // namespace SqlLexer
