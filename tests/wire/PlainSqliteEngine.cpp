/*
 * Runs statements on a SQLite file through Qt SQL, under one connection name per engine. open
 * finds the file from the settings' embedded folder and database name plus ".db", and close
 * removes the registered connection. run turns a SQL Server "output Inserted.col" clause into
 * SQLite's "returning col", runs the statement, and packs the columns, rows and counts into a
 * ResultSet. The transaction calls are plain statements sent through exec.
 */
#include "PlainSqliteEngine.h"

#include <QAtomicInt>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Shared by every engine and atomic, so engines built on different threads still get distinct
// connection names.
QAtomicInt engineCounter;
}

PlainSqliteEngine::PlainSqliteEngine()
    : m_connectionName(QStringLiteral("wire-plain-sqlite-%1").arg(engineCounter.fetchAndAddRelaxed(1) + 1))
{
}

PlainSqliteEngine::~PlainSqliteEngine() { close(); }

void PlainSqliteEngine::open(const ConnectionSettings &settings)
{
    close();
    const QString file = QDir(settings.embeddedFolder()).filePath(settings.database + QStringLiteral(".db"));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open())
            return;
        failure = db.lastError().text();
    }
    // A failed open unregisters the name, so a later open can add it again.
    QSqlDatabase::removeDatabase(m_connectionName);
    throw DbError(failure, DbError::Kind::Connect);
}

void PlainSqliteEngine::close()
{
    // Does nothing when the engine was never opened or is already closed, so open and the
    // destructor can call it freely.
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool PlainSqliteEngine::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

ResultSet PlainSqliteEngine::run(const QString &batch)
{
    // Example: "insert into t (a) output Inserted.Ordem values (1)" becomes "insert into t (a)
    // values (1) returning Ordem".
    static const QRegularExpression output(QStringLiteral("\\s+output\\s+Inserted\\.(\\w+)(.*)$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    QString statement = batch;
    const QRegularExpressionMatch m = output.match(statement);
    if (m.hasMatch())
        statement = statement.left(m.capturedStart()) + m.captured(2) + QStringLiteral(" returning ") + m.captured(1);

    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // Rows are only read forward, so Qt need not keep earlier rows.
    query.setForwardOnly(true);
    if (!query.exec(statement))
        throw DbError(query.lastError().databaseText(), DbError::Kind::Statement, 208);
    // Statements that return no rows report only the number of rows they changed.
    if (!query.isSelect())
        return ResultSet({}, {}, query.numRowsAffected());
    QStringList columns;
    for (int i = 0; i < query.record().count(); ++i)
        columns << query.record().fieldName(i);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = query.value(i);
            // A NULL of any column type arrives as the same invalid QVariant.
            row << (v.isNull() ? QVariant() : v);
        }
        rows << row;
    }
    // A row count is given only for rewritten output statements, where each returned row is one
    // inserted row; plain selects report -1.
    return ResultSet(columns, rows, m.hasMatch() ? rows.size() : -1);
}

void PlainSqliteEngine::exec(const QString &statement)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(statement))
        throw DbError(query.lastError().databaseText());
}

void PlainSqliteEngine::beginTransaction() { exec(QStringLiteral("begin")); }
void PlainSqliteEngine::commit() { exec(QStringLiteral("commit")); }
void PlainSqliteEngine::rollback() { exec(QStringLiteral("rollback")); }
