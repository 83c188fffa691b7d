/*
 * Wraps a tokenized statement with a table of matching parentheses, built once in the constructor.
 * With it the translators can step over groups, split lists at top-level commas and rebuild text
 * by token index. An unmatched ')' is ignored, and an unclosed '(' matches size().
 */
#include "SqliteTokenStream.h"

#include "SqlValues.h"

using namespace Qt::StringLiterals;

SqliteTokenStream::SqliteTokenStream(QStringView sql) : m_tokens(tokenizeSql(sql))
{
    m_match.fill(-1, m_tokens.size());
    QList<int> open;
    for (int i = 0; i < size(); ++i) {
        if (m_tokens[i].isSymbol(u'('))
            open.append(i);
        else if (m_tokens[i].isSymbol(u')') && !open.isEmpty())
            m_match[open.takeLast()] = i;
    }
    for (int i : open)
        m_match[i] = size();
}

int SqliteTokenStream::skipBlank(int i, int end) const
{
    while (i < end && m_tokens[i].isBlank())
        ++i;
    return i;
}

QString SqliteTokenStream::upperWord(int i) const
{
    return i >= 0 && i < size() && m_tokens[i].kind == SqlToken::Kind::Word ? m_tokens[i].text.toUpper() : QString();
}

// The index after the group's ')', or size() for an unclosed group.
int SqliteTokenStream::pastGroup(int open) const { return std::min(m_match[open], size() - 1) + 1; }

QList<SqliteTokenStream::Range> SqliteTokenStream::splitCommas(int begin, int end) const
{
    QList<Range> parts;
    int start = begin;
    for (int i = begin; i < end; ++i) {
        if (m_tokens[i].isSymbol(u'(')) {
            // Jumps over the group so commas inside it do not split; a group reaching end closes
            // the last part.
            i = m_match[i];
            if (i >= end)
                break;
        } else if (m_tokens[i].isSymbol(u',')) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    // The last part is always appended, so an empty range yields one empty part.
    parts.append({start, end});
    return parts;
}

QString SqliteTokenStream::rawText(int begin, int end) const
{
    QString text;
    for (int i = begin; i < end; ++i)
        text += m_tokens[i].text;
    return text;
}

QString SqliteTokenStream::nameSql(int i) const
{
    // Identifier tokens are requoted from their value; words keep their text as written.
    return m_tokens[i].kind == SqlToken::Kind::Identifier ? quoteName(m_tokens[i].value()) : m_tokens[i].text;
}

QString SqliteTokenStream::quoteName(const QString &name)
{
    return SqlValues::quotedName(name);
}

QString SqliteTokenStream::quoteText(const QString &text)
{
    return SqlValues::quoted(text);
}

QString SqliteTokenStream::schemaSql(const QString &schema) { return schema == u"main" ? schema : quoteName(schema); }
