#pragma once

#include "ConnectionSettings.h"
#include "DbError.h"
#include "ResultSet.h"

// One engine behind the connection: SQL Server over ODBC, or the embedded
// SQLite files. Statements are always written in the server's dialect;
// an engine that speaks another one translates them itself.
class SqlEngine {
public:
    virtual ~SqlEngine() = default;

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

    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};
