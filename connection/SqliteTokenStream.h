#pragma once

#include "SqliteDialectTokenizer.h"

#include <QList>
#include <QString>
#include <QStringView>

// The tokens of a batch with each '(' paired to its ')', and the small
// moves the dialect translation makes over them. An `end` argument is the
// index just past the last token considered.
class SqliteTokenStream {
public:
    struct Range {
        int begin;
        int end;
    };

    explicit SqliteTokenStream(QStringView sql);

    int size() const { return int(m_tokens.size()); }
    const SqlToken &operator[](int i) const { return m_tokens[i]; }

    // The first token at or after `i` that is not blank, or `end`.
    int skipBlank(int i, int end) const;
    bool wordAt(int i, int end, QStringView word) const { return i < end && m_tokens[i].isWord(word); }
    bool symbolAt(int i, int end, QChar c) const { return i < end && m_tokens[i].isSymbol(c); }
    bool nameAt(int i, int end) const { return i < end && m_tokens[i].isName(); }
    // The word at `i` in capitals; empty for any other token.
    QString upperWord(int i) const;
    // The ')' of the '(' at `open`; size() when it has none.
    int match(int open) const { return m_match[open]; }
    // The index just past the ')' of the '(' at `open`.
    int pastGroup(int open) const;
    // The ranges between the commas at the top level of [begin, end).
    QList<Range> splitCommas(int begin, int end) const;
    QString rawText(int begin, int end) const;
    // The name at `i` as SQLite reads it: bracketed names in double quotes.
    QString nameSql(int i) const;

    static QString quoteName(const QString &name);
    static QString quoteText(const QString &text);
    // A schema in a qualified name: "main" as it is, others quoted.
    static QString schemaSql(const QString &schema);

private:
    QList<SqlToken> m_tokens;
    QList<int> m_match;
};
