#pragma once

#include "connection/SqlEngine.h"

#include <QString>

// A test engine, not a product: runs each statement verbatim on Qt's SQLite
// driver ("<folder>/<Database>.db"), so the wire suites depend on nothing
// but the protocol. Statements must be in the part of the language both
// dialects share; "output Inserted.<column>" is the one clause rewritten
// (to "returning <column>").
class PlainSqliteEngine : public SqlEngine {
public:
    PlainSqliteEngine();
    ~PlainSqliteEngine() override;

    void open(const ConnectionSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    ResultSet run(const QString &batch) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

private:
    void exec(const QString &statement);

    QString m_connectionName;
};
