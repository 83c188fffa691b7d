/*
 * Splits a statement into tokens by looking at one or two characters, choosing a kind, then
 * scanning to that kind's end. Helpers find the end of quoted pieces and nested comments. Every
 * token's text is a slice of the input, and value() later undoes the quoting of strings and names
 * through undouble.
 */
#include "SqliteDialectTokenizer.h"

#include <cctype>

namespace {
// @ and # may start a word, so @name and #name each come out as one Word; $ may follow but not
// start one.
bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c == u'@' || c == u'#'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Index just past a quoted piece that starts at `from` with `open` and
// ends with `close`, where a doubled `close` stands for one inside.
// `*open` tells whether the text ended first.
qsizetype endOfQuoted(QStringView s, qsizetype from, QChar close, bool *open)
{
    // Scanning starts after the opening character. A close character followed by another is
    // skipped as a pair, so 'it''s' ends after its final quote.
    qsizetype i = from + 1;
    while (i < s.size()) {
        if (s.at(i) == close) {
            if (i + 1 < s.size() && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    *open = true;
    return s.size();
}

qsizetype endOfBlockComment(QStringView s, qsizetype from, bool *open)
{
    int depth = 0;
    qsizetype i = from;
    while (i < s.size()) {
        if (s.at(i) == u'/' && i + 1 < s.size() && s.at(i + 1) == u'*') {
            ++depth;
            i += 2;
        } else if (s.at(i) == u'*' && i + 1 < s.size() && s.at(i + 1) == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    *open = true;
    return s.size();
}

QString undouble(QStringView inner, QChar quote)
{
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        out += inner.at(i);
        // Of each doubled pair one character is kept and the second skipped: the inside a]]b of a
        // bracketed name gives a]b.
        if (inner.at(i) == quote && i + 1 < inner.size() && inner.at(i + 1) == quote)
            ++i;
    }
    return out;
}
}

QString SqlToken::value() const
{
    switch (kind) {
    case Kind::String: {
        // The search for the first quote skips a leading N. An open literal has no closing quote
        // to drop, so its content runs to the end, and a lone "'" gives empty text.
        const qsizetype start = text.indexOf(u'\'') + 1;
        const qsizetype end = text.size() > start && text.endsWith(u'\'') ? text.size() - 1 : text.size();
        return undouble(QStringView(text).mid(start, end - start), u'\'');
    }
    case Kind::Identifier: {
        const QChar close = text.startsWith(u'[') ? u']' : u'"';
        const qsizetype end = text.size() > 1 && text.endsWith(close) ? text.size() - 1 : text.size();
        return undouble(QStringView(text).mid(1, end - 1), close);
    }
    default:
        return text;
    }
}

QList<SqlToken> tokenizeSql(QStringView s)
{
    QList<SqlToken> tokens;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        SqlToken::Kind kind = SqlToken::Kind::Symbol;
        qsizetype end = i + 1;
        bool open = false;
        if (c.isSpace()) {
            kind = SqlToken::Kind::Space;
            while (end < s.size() && s.at(end).isSpace())
                ++end;
        } else if (c == u'-' && next == u'-') {
            kind = SqlToken::Kind::Comment;
            // The server ends it at a carriage return too, also one
            // without a line feed after it.
            end = i + 2;
            while (end < s.size() && s.at(end) != u'\n' && s.at(end) != u'\r')
                ++end;
        } else if (c == u'/' && next == u'*') {
            kind = SqlToken::Kind::Comment;
            end = endOfBlockComment(s, i, &open);
        } else if (c == u'\'') {
            kind = SqlToken::Kind::String;
            end = endOfQuoted(s, i, u'\'', &open);
        } else if ((c == u'N' || c == u'n') && next == u'\'') {
            kind = SqlToken::Kind::String;
            end = endOfQuoted(s, i + 1, u'\'', &open);
        } else if (c == u'[') {
            kind = SqlToken::Kind::Identifier;
            end = endOfQuoted(s, i, u']', &open);
        } else if (c == u'"') {
            kind = SqlToken::Kind::Identifier;
            end = endOfQuoted(s, i, u'"', &open);
        } else if (isWordStart(c)) {
            kind = SqlToken::Kind::Word;
            while (end < s.size() && isWordChar(s.at(end)))
                ++end;
        } else if (c == u'0' && (next == u'x' || next == u'X')) {
            kind = SqlToken::Kind::Number; // a binary literal, 0x0A1B
            end = i + 2;
            while (end < s.size() && isxdigit(s.at(end).toLatin1()))
                ++end;
        } else if (isDigit(c)) {
            kind = SqlToken::Kind::Number;
            while (end < s.size() && isDigit(s.at(end)))
                ++end;
            // A dot joins the number only with a digit after it, and an exponent only with digits
            // after its optional sign. So "1." leaves the dot as a Symbol, and in "2e" the e
            // starts the next token.
            if (end + 1 < s.size() && s.at(end) == u'.' && isDigit(s.at(end + 1))) {
                end += 2;
                while (end < s.size() && isDigit(s.at(end)))
                    ++end;
            }
            if (end < s.size() && (s.at(end) == u'e' || s.at(end) == u'E')) {
                qsizetype e = end + 1;
                if (e < s.size() && (s.at(e) == u'+' || s.at(e) == u'-'))
                    ++e;
                if (e < s.size() && isDigit(s.at(e))) {
                    end = e;
                    while (end < s.size() && isDigit(s.at(end)))
                        ++end;
                }
            }
        }
        // end is always past i, so every pass moves forward; only the quoted and block-comment
        // scans can set open.
        tokens.append(SqlToken{kind, s.mid(i, end - i).toString(), open});
        i = end;
    }
    return tokens;
}
