#pragma once

#include "PeerBackend.h"

#include "connection/ConnectionSettings.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

class SqlEngine;

// A test peer, not a product: answers a client's batches from an SqlEngine
// (the embedded SQLite files, normally), one statement at a time so that
// each statement gets its own result, as on the server. A failing statement
// ends the batch with its error; the statements before it have run.
//
// The engine's SET options last for one batch, the server's for the
// session: a SET that ran is remembered (the latest per option) and sent
// again ahead of every later statement of the session.
//
// The wire type of a column comes from `typeHints` (by column name, any
// case) or else from its values: integers int or bigint, text nvarchar,
// binary varbinary(max), date-times datetime.
class SqlEngineBackend : public PeerBackend {
public:
    // Opens the engine; throws DbError when it cannot.
    SqlEngineBackend(std::unique_ptr<SqlEngine> engine, const ConnectionSettings &settings,
                     QHash<QString, TdsType> typeHints = {});
    ~SqlEngineBackend() override;

    QList<PeerStatementResult> runBatch(const QString &batch) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

    // Splits a batch at the semicolons that end statements: not inside
    // quotes, brackets, comments, BEGIN…END or CASE…END.
    static QStringList splitStatements(const QString &batch);

private:
    void rememberOption(const QString &setStatement);

    std::unique_ptr<SqlEngine> m_engine;
    QHash<QString, TdsType> m_typeHints;
    QList<QPair<QString, QString>> m_sessionOptions; // option name (upper case), its SET statement
};
