#pragma once

#include "SqlEngine.h"

#include <memory>

// The embedded engine: one SQLite file per database in a folder
// ("<folder>/<Database>.db"). The connection's database is the main file;
// every other "*.db" of the folder is attached under its file's base name,
// so three-part names resolve. Statements arrive in the server's dialect
// and are translated by TsqlDialect before they run.
//
// Opening never creates a database: a missing folder or main file is a
// DbError of kind Connect. Other processes may write the same files; a
// locked file is waited for a few seconds before the statement fails.
//
// Values come back typed as on the server: a column declared as a
// date-time type as QDateTime (local time), integers as qlonglong, reals
// as double, blobs as QByteArray, text as QString, NULL as an invalid
// QVariant. Expressions without a declared type keep SQLite's type.
class SqliteEngine : public SqlEngine {
public:
    SqliteEngine();
    ~SqliteEngine() override;
    // One engine owns one SQLite handle: it is neither copied nor moved.
    Q_DISABLE_COPY_MOVE(SqliteEngine)

    void open(const ConnectionSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    // Runs every statement of the batch in order, outside a transaction
    // unless one was begun: on an error the statements before it have
    // taken effect. Returns the first result that has columns (a SELECT or
    // a RETURNING), with the rows changed by all writes of the batch.
    ResultSet run(const QString &batch) override;
    // The server's rules (ReadOnlyStatement), and then SQLite is asked:
    // the translated statement must be one statement that
    // yields rows and that SQLite's own analysis finds writes nothing
    // (sqlite3_stmt_readonly), with nothing but blanks and comments after
    // it.
    void checkRead(const QString &statement) override;
    // Opened in SQLite's multi-thread mode: any thread, one at a time.
    bool usableFromAnyThread() const override { return true; }
    // Each batch runs at most ConnectionSettings::statementTimeoutSeconds.
    void setGiveUpCheck(std::function<bool()> giveUp) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

private:
    struct Private;
    const std::unique_ptr<Private> d;
};
