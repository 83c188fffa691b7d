#pragma once

#include <QString>

// The three position-based text operations that the marker helpers of
// TGerais are written in. Positions count from 1; out-of-range arguments
// never fail, they follow the rules below.
class TextOps {
public:
    // Position of the first occurrence of sub in text; 0 when sub is
    // absent, when sub is empty and when text is empty.
    static int find(const QString &sub, const QString &text);

    // count characters from start. A start below 1 is taken as 1 with the
    // count unchanged; a start past the end or a negative count gives the
    // empty text; a count that runs past the end stops at the end.
    static QString copy(const QString &text, int start, int count);

    // Removes count characters from start, in place. Does nothing when
    // start is below 1 or past the end, or when count is 0 or less; a
    // count that runs past the end stops at the end.
    static void remove(QString &text, int start, int count);
};
