#pragma once

#include <QString>
#include <QStringView>

// The test a statement from outside the program (a report's data view)
// passes before it runs: the whole text is exactly one read.
//
// It is an allow-list: a small recursive-descent parser of the part of the
// server's SELECT grammar that reports need places every token, and what it
// cannot place is refused. The server starts a new statement at a keyword,
// without any semicolon, so a list of refused words could never be
// complete; a grammar that stops at the first word it does not expect can.
//
// What it accepts:
//   [Set DateFormat dmy|mdy|ymd|ydm|myd|dym [;]]
//   [With name [(columns)] As (query), ...]
//   query := term {Union [All] | Except | Intersect term}
//   term  := Select [All|Distinct] [Top n|(expr) [Percent] [With Ties]] items
//            [From sources] [Where cond] [Group By exprs] [Having cond]
//          | (query [Order By ...])
//   [Order By expr [Asc|Desc], ... [Offset n Rows [Fetch First|Next n Rows Only]]]
//   [For Xml Raw|Auto|Path ...] [;]
// with joins (Inner, Left/Right/Full [Outer], Cross Join, Cross/Outer
// Apply), derived tables, table hints such as With (NoLock), Case, Cast,
// Convert, function calls with Over (...), subqueries, Exists, In,
// Between, Like, Is [Not] Null, and parameters ":Name" / ":View.Column".
//
// Words the server reserves are never taken for a name unless bracketed,
// as the server takes them; nor are the statement words it does not
// reserve (Throw, Receive, ...). Variables (@x) and four-part table names
// (other servers) have no place. Comments end as the server ends them (a
// "--" comment at CR or LF); text left open (a quote, a bracket, a block
// comment) and blanks other than space, tab, CR and LF are refused.
//
// Only the text is judged; what it lets pass still runs inside a
// transaction that is rolled back (Conexao::read), and the embedded engine
// asks SQLite as well (SqliteEngine::checkRead).
class ReadOnlyStatement {
public:
    // The reason every refusal gives.
    static const QString refusal;

    // Longer texts are refused unread.
    static constexpr qsizetype maxCharacters = 100'000;
    // Parentheses, subqueries, Case, Not and signs inside one another.
    static constexpr int maxNesting = 100;

    struct Verdict {
        bool read = false;
        // Refused: where the parser stopped and why, in words for the
        // user ("parou em \"Setuser\" (linha 1, coluna 17)").
        QString where;
        qsizetype offset = -1; // of the token it stopped at; the text's size at its end
    };

    [[nodiscard]] static Verdict judge(QStringView sql);
    [[nodiscard]] static bool isOneRead(QStringView sql) { return judge(sql).read; }
    // The refusal followed by where the parser stopped.
    static QString refusalFor(const Verdict &verdict);
};
