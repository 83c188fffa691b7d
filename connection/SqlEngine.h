#pragma once

#include "ConnectionSettings.h"
#include "DbError.h"
#include "ResultSet.h"
#include "ReadOnlyStatement.h"

#include <QtGlobal>

#include <functional>

// One engine behind the connection: SQL Server over ODBC, or the embedded
// SQLite files. Statements are always written in the server's dialect;
// an engine that speaks another one translates them itself.
class SqlEngine {
public:
    SqlEngine() = default;
    virtual ~SqlEngine() = default;
    // An engine owns its session: a copy would close it twice.
    Q_DISABLE_COPY_MOVE(SqlEngine)

    // Opens a session. Errors are DbError of kind Connect with a text that
    // says what went wrong and holds no password.
    virtual void open(const ConnectionSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Runs a whole batch and reads every result of it to its end. Returns
    // the first result set found past row counts (an empty ResultSet
    // without columns when the batch selects nothing), with the rows
    // affected by the batch. An error of any statement of the batch is
    // thrown as DbError; a broken link as DbError of kind ConnectionLost.
    virtual ResultSet run(const QString &batch) = 0;

    // Throws DbError of kind NotARead unless `statement` is one statement
    // that only reads; runs nothing. The text is judged by the read
    // grammar (ReadOnlyStatement), whose refusal says where it stopped; an
    // engine that can ask its database does so as well.
    virtual void checkRead(const QString &statement)
    {
        const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(statement);
        if (!verdict.read)
            throw DbError(ReadOnlyStatement::refusalFor(verdict), DbError::Kind::NotARead);
    }

    // Whether the session may be used from another thread than the one
    // that opened it (never from two at once: Conexao sees to that).
    virtual bool usableFromAnyThread() const { return false; }

    // Checked often while a statement runs, where the engine can: when it
    // says so, the statement is given up with DbError of kind Cancelled.
    // Empty: never. Set by the connection around a data view's read.
    virtual void setGiveUpCheck(std::function<bool()> giveUp) { Q_UNUSED(giveUp) }

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};
