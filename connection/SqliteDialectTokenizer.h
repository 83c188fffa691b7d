#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One lexical piece of a statement in the server's dialect. The text is
// the piece exactly as written, so that joining the texts of all tokens
// gives back the input.
struct SqlToken {
    enum class Kind {
        Space,      // blanks and line breaks
        Comment,    // -- to the end of the line (CR or LF, as the server ends
                    // it), or /* */ (nested)
        String,     // '...' with '' for a quote inside; N'...' too
        Identifier, // [name] with ]] inside, or "name" with "" inside
        Word,       // a name or keyword: letters, digits, _ @ # $
        Number,     // 12, 1.5, 2e3, and binary 0x0A1B
        Symbol,     // any other single character
    };

    Kind kind = Kind::Symbol;
    QString text;
    // A literal, bracketed name or block comment that the text ends inside.
    bool open = false;

    bool isBlank() const { return kind == Kind::Space || kind == Kind::Comment; }
    bool isName() const { return kind == Kind::Word || kind == Kind::Identifier; }
    bool isWord(QStringView word) const
    {
        return kind == Kind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QChar c) const { return kind == Kind::Symbol && text.size() == 1 && text.at(0) == c; }

    // The content of a string literal with its quotes removed and doubled
    // quotes undone; the name inside brackets or quotes; the text otherwise.
    QString value() const;
};

// Splits a statement text into tokens in one pass. An unterminated literal,
// bracket or comment runs to the end of the text (the engine then reports
// the statement as invalid).
QList<SqlToken> tokenizeSql(QStringView sql);
