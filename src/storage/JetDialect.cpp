/*
 * Rewrites Jet-style SQL into SQLite SQL, and takes simple single-table selects apart; both work
 * on SqlLexer tokens. translate runs rewrite once lifting literal values into ? arguments, and
 * when that is refused, runs it again converting only #date# literals to quoted ISO text.
 * parseDateLiteral is used for the date literals here and for FieldCodec's date text.
 * singleTableSelect splits a bare table name or a SELECT into its table, columns, tail, condition
 * and order list, and returns nothing for anything beyond one table with plain columns.
 */
#include "JetDialect.h"

#include "FieldCodec.h"
#include "SqlLexer.h"
#include "StorageError.h"

#include <QDate>

#include <optional>

using namespace Qt::StringLiterals;
using SqlLexer::Kind;
using SqlLexer::Token;

namespace JetDialect {

namespace {

bool isDataStatement(QStringView firstWord)
{
    // Values are lifted only from a text whose first significant word is one of these.
    for (const auto keyword : {u"SELECT", u"INSERT", u"UPDATE", u"DELETE", u"REPLACE", u"WITH"})
        if (SqlLexer::isKeyword(firstWord, keyword))
            return true;
    return false;
}

// Keywords that end an ORDER BY / GROUP BY list at the same nesting depth.
bool endsByClause(QStringView word)
{
    // When one of these appears at the depth where ORDER or GROUP opened a list, the list is over
    // and numbers are lifted again.
    for (const auto keyword : {u"LIMIT", u"HAVING", u"WINDOW", u"UNION", u"EXCEPT", u"INTERSECT",
                               u"SELECT", u"FROM", u"WHERE", u"ON"})
        if (SqlLexer::isKeyword(word, keyword))
            return true;
    return false;
}

QVariant numberValue(QStringView text)
{
    bool ok = false;
    // "42" gives qlonglong 42. "4.5" and "1e3" give doubles. A twenty-digit integer fails
    // toLongLong and also becomes a double.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E')) {
        const qlonglong integer = text.toLongLong(&ok);
        if (ok)
            return integer;
    }
    return text.toDouble(); // beyond 64 bits SQLite reads an integer literal as real too
}

QString isoDate(const QString &sql, const Token &token)
{
    // The token text includes both # signs, and sliced drops them, so "#2024/3/5#" passes
    // "2024/3/5".
    const QDate date = parseDateLiteral(token.text(sql).sliced(1, token.end - token.begin - 2));
    if (!date.isValid()) // four-digit years only, so a valid date is one of the years 1000 to 9999
        throw StorageError(u"SQL语句中的日期无效：%1"_s.arg(token.text(sql)));
    return FieldCodec::isoText(date);
}

std::vector<Token> significant(const std::vector<Token> &tokens)
{
    std::vector<Token> out;
    for (const Token &t : tokens)
        if (t.kind != Kind::Space)
            out.push_back(t);
    return out;
}

} // namespace

QDate parseDateLiteral(QStringView text)
{
    text = text.trimmed();
    // The separator is chosen by whether a '/' is present, so a mixed "2024/3-5" fails: there the
    // '-' is neither the separator nor a digit.
    const QChar sep = text.contains(u'/') ? u'/' : u'-';
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c == sep) {
            // A third separator makes the text invalid.
            if (++part > 2)
                return QDate();
        } else if (c >= u'0' && c <= u'9' && digits[part] < 4) {
            // Each part takes at most four digits; a fifth digit falls into the else branch and
            // gives a null date.
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
            ++digits[part];
        } else {
            return QDate();
        }
    }
    // "2024/3/5" gives parts {2024, 3, 5} with digits {4, 1, 1}. "24/3/5" fails for its two-digit
    // year, and "2024/3/" fails for its empty day. QDate itself rejects impossible days such as
    // 2024/2/30.
    if (part != 2 || digits[0] != 4 || digits[1] == 0 || digits[2] == 0)
        return QDate();
    return QDate(parts[0], parts[1], parts[2]);
}

namespace {

// One walk over the text: date literals rewritten, and with `lift` the values lifted out as
// arguments. None when lifting turns out not to apply (not a single data statement, or a text
// with parameters of its own); the text is then walked again without lifting.
std::optional<Translated> rewrite(const QString &sql, bool lift)
{
    Translated out;
    out.text.reserve(sql.size());
    qsizetype copied = 0; // the text before this offset is in out.text
    // The lambda copies the untouched text up to the token, appends the substitute and moves
    // copied past the token.
    auto replace = [&](const Token &t, QStringView by) {
        out.text += QStringView(sql).sliced(copied, t.begin - copied);
        out.text += by;
        copied = t.end;
    };
    bool first = true;
    bool ended = false; // a ";" was seen
    int depth = 0;
    int byClauseDepth = -1; // depth of an open ORDER BY / GROUP BY list
    QStringView previousWord;
    for (qsizetype at = 0; at < sql.size();) {
        const Token t = SqlLexer::tokenAt(sql, at);
        at = t.end;
        if (t.kind == Kind::Space)
            continue;
        const QStringView text = t.text(sql);
        // When lifting, the whole lift is abandoned for a second statement after ";", for a
        // parameter already in the text, or for a first token that is no data keyword.
        if (lift && (ended || t.kind == Kind::Param ||
                     (first && (t.kind != Kind::Word || !isDataStatement(text)))))
            return std::nullopt;
        first = false;
        switch (t.kind) {
        case Kind::Date:
            if (lift) {
                out.arguments << isoDate(sql, t);
                replace(t, u"?");
            } else {
                // Without lifting, the date is spliced in quoted, so #2024/3/5# becomes
                // '2024-03-05'.
                replace(t, QString(u'\'' + isoDate(sql, t) + u'\''));
            }
            break;
        case Kind::String:
            // A string directly after AS is an alias and stays in the text. previousWord is
            // cleared by every non-word token, so only the immediately preceding word counts.
            if (lift && !SqlLexer::isKeyword(previousWord, u"AS")) {
                out.arguments << SqlLexer::unquoteString(text);
                replace(t, u"?");
            }
            break;
        case Kind::Number:
            // Numbers at the depth of an open ORDER BY or GROUP BY list stay, as column positions:
            // in "ORDER BY 2, f(3)" the 2 stays, while the 3, one level deeper, is lifted.
            if (lift && byClauseDepth != depth) {
                out.arguments << numberValue(text);
                replace(t, u"?");
            }
            break;
        case Kind::Word:
            if (SqlLexer::isKeyword(text, u"ORDER") || SqlLexer::isKeyword(text, u"GROUP"))
                byClauseDepth = depth;
            else if (byClauseDepth == depth && endsByClause(text))
                byClauseDepth = -1;
            break;
        case Kind::Punct:
            if (sql[t.begin] == u'(')
                ++depth;
            else if (sql[t.begin] == u')' && --depth < byClauseDepth)
                byClauseDepth = -1;
            else if (sql[t.begin] == u';')
                ended = true;
            break;
        case Kind::Space:
        case Kind::QuotedIdent:
        case Kind::Param:
            break;
        }
        previousWord = t.kind == Kind::Word ? text : QStringView();
    }
    // The text after the last replaced token is appended here.
    out.text += QStringView(sql).sliced(copied);
    return out;
}

} // namespace

Translated translate(const QString &sql, Values values)
{
    // rewrite returns none only while lifting, so the second call always yields a value. An
    // invalid date literal throws from either call.
    if (values == Values::Lift)
        if (std::optional<Translated> lifted = rewrite(sql, true))
            return std::move(*lifted);
    return *rewrite(sql, false);
}

namespace {

bool isBareTableName(const QString &source, const std::vector<Token> &tokens)
{
    // The source must be exactly one significant token: a quoted name, or any word except SELECT.
    return tokens.size() == 1 && (tokens[0].kind == Kind::QuotedIdent ||
                                  (tokens[0].kind == Kind::Word &&
                                   !SqlLexer::isKeyword(tokens[0].text(source), u"SELECT")));
}

} // namespace

bool isBareTableName(const QString &source)
{
    return isBareTableName(source, significant(SqlLexer::tokenize(source)));
}

std::optional<SingleTableSelect> singleTableSelect(const QString &source)
{
    const auto tokens = significant(SqlLexer::tokenize(source));
    // A bare table gets columns "*" and an empty tail, condition and order list.
    if (isBareTableName(source, tokens)) {
        const QString table = tokens[0].text(source).toString();
        return SingleTableSelect{
            table, SqlLexer::identifierName(table), u"*"_s, QString(), QString(), QString()};
    }
    auto word = [&](size_t i, QStringView keyword) {
        return i < tokens.size() && tokens[i].kind == Kind::Word &&
               SqlLexer::isKeyword(tokens[i].text(source), keyword);
    };
    auto isName = [&](size_t i) {
        return i < tokens.size() &&
               (tokens[i].kind == Kind::Word || tokens[i].kind == Kind::QuotedIdent);
    };
    if (!word(0, u"SELECT"))
        return std::nullopt;

    // Column list: * or name, name, …
    size_t i = 1;
    if (i < tokens.size() && tokens[i].text(source) == u"*") {
        ++i;
    } else {
        while (true) {
            // Each column must be one name token. An expression such as "a+b" ends the list at
            // "+", and that then fails the FROM check; DISTINCT, ALL and an empty list are
            // refused.
            if (!isName(i) || word(i, u"DISTINCT") || word(i, u"ALL") || word(i, u"FROM"))
                return std::nullopt;
            ++i;
            if (i < tokens.size() && tokens[i].text(source) == u",") {
                ++i;
                continue;
            }
            break;
        }
    }
    // columnsEnd is the end of the last column name, or of the "*".
    const qsizetype columnsEnd = tokens[i - 1].end;
    if (!word(i, u"FROM") || !isName(i + 1))
        return std::nullopt;
    const Token &table = tokens[i + 1];
    const size_t after = i + 2;
    const bool trailingSemicolon = after < tokens.size() && tokens.back().text(source) == u";";
    const bool onlySemicolon = trailingSemicolon && after + 1 == tokens.size();
    // After the table, only the end of the text, a lone ";", WHERE or ORDER may follow, so an
    // alias or a JOIN rejects the select.
    if (after < tokens.size() && !onlySemicolon && !word(after, u"WHERE") && !word(after, u"ORDER"))
        return std::nullopt;

    // Nothing that groups rows or combines selects at the top level.
    int depth = 0;
    size_t orderAt = 0; // the ORDER of a top-level ORDER BY
    // Keywords nested in parentheses, as in a subquery of the WHERE clause, do not reject the
    // select. If several top-level ORDER BYs appear, the last one is recorded.
    for (size_t k = after; k < tokens.size(); ++k) {
        const QStringView text = tokens[k].text(source);
        if (text == u"(")
            ++depth;
        else if (text == u")")
            --depth;
        else if (depth == 0 && tokens[k].kind == Kind::Word) {
            for (const auto keyword :
                 {u"GROUP", u"HAVING", u"UNION", u"EXCEPT", u"INTERSECT", u"WINDOW", u"JOIN"})
                if (SqlLexer::isKeyword(text, keyword))
                    return std::nullopt;
            if (SqlLexer::isKeyword(text, u"ORDER") && word(k + 1, u"BY"))
                orderAt = k;
        }
    }

    const qsizetype columnsBegin = tokens[1].begin;
    const qsizetype end = trailingSemicolon ? tokens.back().begin : source.size();
    auto between = [&](qsizetype from, qsizetype to) {
        return source.sliced(from, to - from).trimmed();
    };
    const bool hasWhere = word(after, u"WHERE");
    // orderAt 0 means none, since index 0 holds SELECT. "SELECT * FROM t WHERE a = 1 ORDER BY b;"
    // gives table "t", tail " WHERE a = 1 ORDER BY b", condition "a = 1" and orderBy "b".
    const qsizetype conditionEnd = orderAt ? tokens[orderAt].begin : end;
    return SingleTableSelect{table.text(source).toString(),
                             SqlLexer::identifierName(table.text(source)),
                             source.sliced(columnsBegin, columnsEnd - columnsBegin),
                             source.sliced(table.end, end - table.end),
                             hasWhere ? between(tokens[after].end, conditionEnd) : QString(),
                             orderAt ? between(tokens[orderAt + 1].end, end) : QString()};
}

} // namespace JetDialect
