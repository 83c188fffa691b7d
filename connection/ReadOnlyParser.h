#pragma once

#include "SqliteDialectTokenizer.h"

#include <QList>
#include <QString>

// The grammar half of ReadOnlyStatement: a recursive-descent parser of the
// part of the server's SELECT grammar that reports need (the grammar is
// written out in ReadOnlyStatement.h), over tokens that ReadOnlyStatement
// has already checked and stripped of blanks and comments.
class ReadOnlyParser {
public:
    // Where the parser stopped.
    struct Stop {
        qsizetype token; // index into the tokens; their count at the end
        QString why;     // empty: the token was not expected there
    };

    // Returns when the tokens are exactly one read; throws Stop otherwise.
    static void parse(const QList<SqlToken> &tokens);
};
