#pragma once

#include <QDate>
#include <QString>

// How values are written into statement text. Every statement builder of
// the program (the queues, the repository upkeep, the general helpers, the
// report engine's data views and recent documents, the embedded engine's
// translation) goes through here, so that outside input can never change
// what a statement does:
//
// - text goes in as a string literal, enclosed in single quotes with every
//   single quote inside doubled; N'...' where the server must keep
//   characters outside its code page (SQL Server's national literal);
//   any other character, NUL included, is written as it is (callers that
//   bind outside text refuse NUL first: a driver ends the text there);
// - a name the embedded engine must read as a name (schema, table,
//   column) goes in between double quotes, every double quote inside
//   doubled;
// - a key (or any integer) goes in unquoted, and only when it is an
//   integer's text; anything else, the empty text of a null included, is
//   refused with an AppError before a statement is sent;
// - a template-type code, which statements place between two quotes that
//   belong to their fixed fragments, must consist of [0-9A-Za-z_] only;
// - dates are always written dd/mm/yyyy, the form the statements' "Set
//   DateFormat dmy;" makes the server read day first, whatever the
//   workstation's short date format says.
class SqlValues {
public:
    // 'text' with inner quotes doubled. A null QString gives ''.
    [[nodiscard]] static QString quoted(const QString &text);
    // N'text', the same inside.
    [[nodiscard]] static QString nationalQuoted(const QString &text);
    // The inside of a literal: text with every single quote doubled, for a
    // statement whose fixed fragments hold the enclosing quotes.
    [[nodiscard]] static QString doubledQuotes(const QString &text);
    // "name" with inner double quotes doubled.
    [[nodiscard]] static QString quotedName(const QString &name);

    // The integer text itself, surrounding blanks removed. Accepts an
    // optional minus sign and decimal digits that fit in 64 bits; throws
    // AppError naming the value otherwise.
    [[nodiscard]] static QString key(const QString &text);
    [[nodiscard]] static QString key(qint64 value);
    [[nodiscard]] static bool isKey(const QString &text);

    // The code itself; throws AppError unless it is one or more of
    // [0-9A-Za-z_].
    [[nodiscard]] static QString templateCode(const QString &code);

    // dd/mm/yyyy, unquoted.
    // An invalid date throws AppError.
    [[nodiscard]] static QString dateText(const QDate &date);
    // The same, as a string literal: '05/06/2022'.
    [[nodiscard]] static QString quotedDate(const QDate &date);
    // The whole days first to last as a half-open range on a column, so
    // that an index on the column serves it: first's date, the statement's
    // fragment upTo (its "… < "), then the day after last, both quoted.
    [[nodiscard]] static QString dayRange(const QDate &first, const QString &upTo, const QDate &last);
};
