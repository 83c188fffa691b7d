#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A test peer, not a product: what the loopback TDS peer runs the client's
// statements on.

// The wire types the peer answers with.
// Numeric is decimal(38, s), with s the most decimals any of the column's
// values has.
enum class TdsType { Int, BigInt, Float, Bit, DateTime, VarChar, NVarChar, Image, VarBinaryMax, Numeric };

struct PeerColumn {
    QString name;
    TdsType type = TdsType::NVarChar;
};

// The outcome of one statement of a batch: rows, a row count, or an error
// (errorNumber != 0), which ends the batch.
struct PeerStatementResult {
    QList<PeerColumn> columns; // empty when the statement returns no rows
    QList<QVariantList> rows;
    qint64 rowsAffected = -1; // -1: the statement reports no count
    int errorNumber = 0;
    QString errorText;

    static PeerStatementResult error(int number, const QString &text)
    {
        PeerStatementResult r;
        r.errorNumber = number;
        r.errorText = text;
        return r;
    }
    static PeerStatementResult count(qint64 rows)
    {
        PeerStatementResult r;
        r.rowsAffected = rows;
        return r;
    }
};

// One backend per client session, created and used on the session's own
// thread.
class PeerBackend {
public:
    virtual ~PeerBackend() = default;
    // The results of the batch's statements in order; an error result is
    // the last one.
    virtual QList<PeerStatementResult> runBatch(const QString &batch) = 0;
    virtual void beginTransaction() {}
    virtual void commit() {}
    virtual void rollback() {}
};

using PeerBackendFactory = std::function<std::unique_ptr<PeerBackend>()>;

// A backend answering from a function, for protocol cases that need no
// database.
class CannedBackend : public PeerBackend {
public:
    using Answer = std::function<QList<PeerStatementResult>(const QString &batch)>;
    explicit CannedBackend(Answer answer) : m_answer(std::move(answer)) {}
    QList<PeerStatementResult> runBatch(const QString &batch) override { return m_answer(batch); }

private:
    Answer m_answer;
};
