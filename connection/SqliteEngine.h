#pragma once

#include "SqlEngine.h"

// The embedded engine: one SQLite file per database in a folder
// ("<folder>/<Database>.db"). The connection's database is the main file;
// the others are attached under their names, so three-part names resolve.
// Statements arrive in the server's dialect and are translated by
// TsqlDialect before they run.
class SqliteEngine : public SqlEngine {
public:
    SqliteEngine();
    ~SqliteEngine() override;

    void open(const ConnectionSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    ResultSet run(const QString &batch) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

private:
    struct Private;
    Private *d;
};
