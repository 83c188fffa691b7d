#pragma once

#include <QString>
#include <QStringView>

// The test a statement from outside the program (a report's data view)
// passes before it runs on a SQL Server: one statement that reads.
//
// Judged on the tokens of the server's dialect, so that nothing inside a
// quoted text, a bracketed name or a comment counts:
//   - it starts with Select or With (after an optional "Set DateFormat x;",
//     the session option the program's own reads begin with);
//   - no ';' is followed by anything but blanks and comments;
//   - none of the words that write, run code or end a transaction appears
//     (Into, Exec, Insert, Update, Delete, Merge, ...). They are reserved
//     words of the dialect, so a read never holds one bare.
//
// The test errs towards refusing; what it lets pass still runs inside a
// transaction that is rolled back (Conexao::read). The embedded engine
// asks SQLite itself instead (SqliteEngine::checkRead).
class ReadOnlyStatement {
public:
    // The reason every refusal gives.
    static const QString refusal;

    static bool isOneRead(QStringView sql);
};
