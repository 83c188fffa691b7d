#include "OdbcEngine.h"

#include "FreeTdsCheckedLink.h"
#include "OdbcConnectionString.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#ifdef BANDELI_HAVE_ODBC_API
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#endif

namespace {
const QString qtDriverName = QStringLiteral("QODBC");
// A login that hangs on a half-open network must end; the driver's own
// default waits without limit.
const QString connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15");

// Texts the drivers use when the link itself failed (FreeTDS and
// Microsoft's driver), for when no SQLSTATE is at hand.
const char *const linkFailureTexts[] = {
    "communication link failure", "unexpected eof from the server", "read from the server failed", "write to the server failed",
    "server closed the connection", "connection is not open", "connection is busy", "tcp provider",
    "connection was forcibly closed", "broken pipe",
};

QAtomicInt connectionCounter;

// Passwords shorter than this are not searched for in error texts: they
// would match ordinary words, and the server does not echo passwords.
constexpr int minScrubbedPassword = 4;

QString withoutPassword(QString text, const QString &password)
{
    if (password.size() >= minScrubbedPassword)
        text.replace(password, QStringLiteral("****"));
    return text;
}

QString errorText(const QSqlError &error)
{
    const QString server = error.databaseText().trimmed();
    return server.isEmpty() ? error.driverText().trimmed() : server;
}

int nativeCode(const QSqlError &error)
{
    // Several diagnostic records may be joined; the first number counts.
    const QString codes = error.nativeErrorCode();
    bool ok = false;
    const int code = codes.section(u';', 0, 0).trimmed().toInt(&ok);
    return ok ? code : 0;
}

bool textSaysLinkFailed(const QString &text)
{
    const QString lower = text.toLower();
    for (const char *needle : linkFailureTexts) {
        if (lower.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

// The drivers' words for a query cut off by its timeout (ODBC's HYT00),
// where the diagnostics can no longer be asked.
bool textSaysTimedOut(const QString &text)
{
    return text.contains(QLatin1String("query timeout expired"), Qt::CaseInsensitive);
}

// The session's limit on a wait for a lock, in milliseconds. FreeTDS
// takes no session-wide query timeout, and Qt gives no statement to set
// one on before it runs; the server itself ends a statement that waited
// this long for a lock another program holds (error 1222), which is what
// keeps a data view or a queue statement from holding a queue while the
// ERP keeps a transaction open.
const QString setLockTimeout = QStringLiteral("SET LOCK_TIMEOUT %1");

// SQL Server's error numbers of a session that waited too long for a lock
// (SET LOCK_TIMEOUT) and of a deadlock victim.
constexpr int sqlServerLockTimeout = 1222;
constexpr int sqlServerDeadlock = 1205;

// ODBC's type codes of SQL Server's decimal and numeric columns.
constexpr int odbcNumeric = 2;
constexpr int odbcDecimal = 3;

// Decimal columns are read as the driver's exact text. Up to 15 significant
// digits a double stands for the decimal exactly (it reads back as the same
// digits), so such values stay the numbers they always were; a longer one,
// as a large sum can be, stays the exact text, which the report formats read
// digit by digit.
QVariant decimalValue(const QString &text)
{
    int significant = 0;
    bool leading = true;
    int pendingZeros = 0;
    const qsizetype dot = text.indexOf(u'.');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        if (c == u'0' && dot >= 0 && i > dot) {
            ++pendingZeros; // trailing zeros of the fraction do not count
            continue;
        }
        significant += pendingZeros + 1;
        pendingZeros = 0;
    }
    if (dot < 0)
        significant += pendingZeros;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && significant <= 15 ? QVariant(number) : QVariant(text.trimmed());
}

QVariant typed(const QVariant &value, const QSqlField &field)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString && field.metaType().id() == QMetaType::Double) {
        if (field.typeID() == odbcNumeric || field.typeID() == odbcDecimal)
            return decimalValue(value.toString());
        return QVariant(value.toString().toDouble());
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QDate:
        return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        return value;
    }
}

#ifdef BANDELI_HAVE_ODBC_API
SQLHANDLE handleOf(const QVariant &handle)
{
    // Qt hands the handle over as a void pointer (typedef SQLHANDLE).
    if (handle.isValid() && (handle.typeId() == QMetaType::VoidStar || qstrcmp(handle.typeName(), "SQLHANDLE") == 0))
        return *static_cast<SQLHANDLE const *>(handle.constData());
    return nullptr;
}

// One diagnostic record of the handle: its SQLSTATE and, when asked, its
// message; false when there is no such record. Windows builds are Unicode
// and call the wide entry points (Wine's odbc32 aborts on the ANSI ones).
bool diagnosticRecord(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, QString *state, QString *message)
{
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
#ifdef Q_OS_WIN
    SQLWCHAR sqlState[SQL_SQLSTATE_SIZE + 1] = {};
    SQLWCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
    const SQLRETURN r = SQLGetDiagRecW(type, handle, record, sqlState, &native, message ? text : nullptr,
                                       message ? SQLSMALLINT(SQL_MAX_MESSAGE_LENGTH) : SQLSMALLINT(0), &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return false;
    *state = QString::fromUtf16(reinterpret_cast<const char16_t *>(sqlState));
    if (message)
        *message = QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
#else
    SQLCHAR sqlState[SQL_SQLSTATE_SIZE + 1] = {};
    SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
    const SQLRETURN r = SQLGetDiagRecA(type, handle, record, sqlState, &native, message ? text : nullptr,
                                       message ? SQLSMALLINT(sizeof text) : SQLSMALLINT(0), &length);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return false;
    *state = QString::fromLatin1(reinterpret_cast<const char *>(sqlState));
    if (message)
        *message = QString::fromUtf8(reinterpret_cast<const char *>(text));
#endif
    return true;
}

// Whether any diagnostic record of the handle has a SQLSTATE that `wanted`
// accepts.
template <typename Wanted>
bool anyDiagnostic(SQLSMALLINT type, SQLHANDLE handle, Wanted wanted)
{
    if (!handle)
        return false;
    QString state;
    for (SQLSMALLINT record = 1; diagnosticRecord(type, handle, record, &state, nullptr); ++record)
        if (wanted(state))
            return true;
    return false;
}

bool diagnosticsSayLinkFailed(SQLSMALLINT type, SQLHANDLE handle)
{
    // Class 08 is "connection exception"; HYT01 a timed-out link.
    return anyDiagnostic(type, handle, [](const QString &state) {
        return state.startsWith(QLatin1String("08")) || state == QLatin1String("HYT01");
    });
}

// Whether a statement's diagnostics hold HYT00, ODBC's "timeout expired"
// of a query.
bool diagnosticsSayTimedOut(SQLHANDLE statement)
{
    return anyDiagnostic(SQL_HANDLE_STMT, statement,
                         [](const QString &state) { return state == QLatin1String("HYT00"); });
}

QString diagnosticText(SQLHANDLE statement)
{
    QString text;
    QString state;
    QString message;
    for (SQLSMALLINT record = 1; diagnosticRecord(SQL_HANDLE_STMT, statement, record, &state, &message); ++record) {
        if (!text.isEmpty())
            text += u' ';
        text += message;
    }
    return text;
}
#endif
}

OdbcEngine::OdbcEngine()
    : m_connectionName(QStringLiteral("bandeli-odbc-%1").arg(connectionCounter.fetchAndAddRelaxed(1) + 1))
{
}

OdbcEngine::~OdbcEngine() { close(); }

QSqlDatabase OdbcEngine::database() const { return QSqlDatabase::database(m_connectionName, false); }

void OdbcEngine::open(const ConnectionSettings &settings)
{
    close();
    if (!QSqlDatabase::isDriverAvailable(qtDriverName))
        throw DbError(QStringLiteral("O driver ODBC do Qt (QODBC) não está instalado."), DbError::Kind::Connect);
    // Built before anything is opened: a value that cannot be written
    // safely stops here.
    const OdbcConnectionString builder;
    const QString connectionString = builder.build(settings);
#ifndef Q_OS_WIN
    // FreeTDS checks the certificate only with what its configuration file
    // says; that is written before the driver reads it.
    if (settings.encryption == LinkEncryption::Required && OdbcConnectionString::isFreeTds(builder.driver()))
        FreeTdsCheckedLink::prepare(settings.server);
#endif

    QString failure;
    int code = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(qtDriverName, m_connectionName);
        db.setDatabaseName(connectionString);
        // User name and password stay empty here: Qt would append them to
        // the string unquoted.
        db.setConnectOptions(connectOptions);
        if (db.open()) {
            m_linkLost = false;
            m_timeLimitSeconds = settings.statementTimeoutSeconds;
#ifdef BANDELI_HAVE_ODBC_API
            // ODBC's query timeout, as a default for every statement of the
            // session (the driver cancels a statement that runs longer and
            // reports HYT00); Qt makes a new statement for each batch.
            if (const SQLHANDLE connection = handleOf(db.driver()->handle()); connection && m_timeLimitSeconds > 0)
                SQLSetConnectAttr(connection, SQL_ATTR_QUERY_TIMEOUT,
                                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_timeLimitSeconds)), 0);
#endif
            if (m_timeLimitSeconds > 0) {
                QSqlQuery limit(db);
                limit.setForwardOnly(true); // a scrollable one would be a server cursor
                if (!limit.exec(setLockTimeout.arg(qint64(m_timeLimitSeconds) * 1000))) {
                    failure = errorText(limit.lastError());
                    code = nativeCode(limit.lastError());
                }
            }
            if (failure.isEmpty()) {
                learnDriverVersion(builder.driver());
                return;
            }
        } else {
            failure = withoutPassword(errorText(db.lastError()), settings.password);
            code = nativeCode(db.lastError());
        }
        db.close();
    }
    // The driver manager's own words for a missing driver ("Data source
    // name not found", "Can't open lib") do not tell a store what to install.
    if (OdbcConnectionString::canListDrivers()) {
        const QString missing =
            OdbcConnectionString::missingDriverMessage(builder.driver(), OdbcConnectionString::installedDrivers());
        if (!missing.isEmpty())
            failure = missing;
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    throw DbError(failure.isEmpty() ? QStringLiteral("Não foi possível conectar.") : failure, DbError::Kind::Connect, code);
}

void OdbcEngine::learnDriverVersion(const QString &driver)
{
#ifdef BANDELI_HAVE_ODBC_API
    // How the driver reads a '}' in a value depends on its version, which
    // it tells once connected.
    const SQLHANDLE connection = handleOf(database().driver()->handle());
    SQLSMALLINT length = 0;
#ifdef Q_OS_WIN
    SQLWCHAR version[64] = {};
    if (connection && SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DRIVER_VER, version, SQLSMALLINT(sizeof version), &length)))
        OdbcConnectionString::learnDriverVersion(driver, QString::fromUtf16(reinterpret_cast<const char16_t *>(version)));
#else
    SQLCHAR version[64] = {};
    if (connection && SQL_SUCCEEDED(SQLGetInfoA(connection, SQL_DRIVER_VER, version, SQLSMALLINT(sizeof version), &length)))
        OdbcConnectionString::learnDriverVersion(driver, QString::fromLatin1(reinterpret_cast<const char *>(version)));
#endif
#else
    Q_UNUSED(driver)
#endif
}

void OdbcEngine::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_linkLost = false;
}

bool OdbcEngine::isOpen() const
{
    return !m_linkLost && QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

DbError OdbcEngine::statementError(const QSqlError &error, const QSqlQuery *query)
{
    const QString text = errorText(error);
    bool lost = textSaysLinkFailed(text);
#ifdef BANDELI_HAVE_ODBC_API
    const SQLHANDLE connection = handleOf(database().driver()->handle());
    if (!lost && query && query->result())
        lost = diagnosticsSayLinkFailed(SQL_HANDLE_STMT, handleOf(query->result()->handle()));
    if (!lost)
        lost = diagnosticsSayLinkFailed(SQL_HANDLE_DBC, connection);
    if (!lost && connection) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
            lost = dead == SQL_CD_TRUE;
    }
#else
    Q_UNUSED(query)
#endif
    if (lost) {
        m_linkLost = true;
        return DbError(text, DbError::Kind::ConnectionLost, nativeCode(error));
    }
#ifdef BANDELI_HAVE_ODBC_API
    if (query && query->result() && diagnosticsSayTimedOut(handleOf(query->result()->handle())))
        return DbError(QStringLiteral("o comando passou do limite de %1 s e foi interrompido (%2)").arg(m_timeLimitSeconds).arg(text),
                       DbError::Kind::TimedOut, nativeCode(error));
#endif
    // SQL Server's "lock request time out period exceeded": the statement
    // waited for a lock as long as its limit allows (setLockTimeout).
    if (const int code = nativeCode(error); code == sqlServerLockTimeout)
        return DbError(QStringLiteral("o comando passou do limite de %1 s esperando por um bloqueio e foi interrompido (%2)")
                           .arg(m_timeLimitSeconds)
                           .arg(text),
                       DbError::Kind::TimedOut, code);
    // A deadlock victim: the store is busy, not wrong.
    if (const int code = nativeCode(error); code == sqlServerDeadlock)
        return DbError(text, DbError::Kind::Busy, code);
    if (textSaysTimedOut(text))
        return DbError(QStringLiteral("o comando passou do limite de %1 s e foi interrompido (%2)").arg(m_timeLimitSeconds).arg(text),
                       DbError::Kind::TimedOut, nativeCode(error));
    return DbError(text, DbError::Kind::Statement, nativeCode(error));
}

void OdbcEngine::drainAfterError(QSqlQuery &query, QString &message)
{
    // A statement that failed does not stop a batch on the server: the
    // rest runs and its results wait. Qt does not read past a failed
    // execute, and freeing the statement unread would cancel them.
#ifdef BANDELI_HAVE_ODBC_API
    const SQLHANDLE statement = query.result() ? handleOf(query.result()->handle()) : nullptr;
    if (!statement)
        return;
    for (;;) {
        const SQLRETURN r = SQLMoreResults(statement);
        if (r == SQL_NO_DATA || r == SQL_INVALID_HANDLE)
            return;
        if (r == SQL_ERROR) {
            const QString more = diagnosticText(statement);
            if (more.isEmpty() || textSaysLinkFailed(more))
                return;
            message += u' ' + more;
        }
    }
#else
    Q_UNUSED(query)
    Q_UNUSED(message)
#endif
}

ResultSet OdbcEngine::run(const QString &batch)
{
    if (!isOpen())
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    QSqlQuery query(database());
    // Scrollable queries become server cursors, which refuse batches.
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.exec(batch)) {
        DbError error = statementError(query.lastError(), &query);
        if (error.connectionLost())
            throw error;
        QString message = error.message();
        drainAfterError(query, message);
        throw DbError(message, error.kind(), error.nativeCode());
    }

    ResultSet first;
    bool haveFirst = false;
    qint64 affected = -1;
    do {
        if (query.isSelect()) {
            if (haveFirst) {
                while (query.next()) {
                }
                continue;
            }
            const QSqlRecord record = query.record();
            QStringList columns;
            for (int i = 0; i < record.count(); ++i)
                columns << record.fieldName(i);
            // Decimal columns are fetched as the driver's text, so that no
            // digit of a large sum is lost; the rest as before (FreeTDS
            // refuses to give a float column as text of the column's size).
            // Qt's ODBC driver fetches each column when it is first read,
            // with the policy in force then.
            QList<bool> decimal;
            for (int i = 0; i < record.count(); ++i)
                decimal << (record.field(i).typeID() == odbcNumeric || record.field(i).typeID() == odbcDecimal);
            QList<QVariantList> rows;
            while (query.next()) {
                QVariantList row;
                row.reserve(columns.size());
                for (int i = 0; i < columns.size(); ++i) {
                    query.setNumericalPrecisionPolicy(decimal.at(i) ? QSql::HighPrecision : QSql::LowPrecisionDouble);
                    row << typed(query.value(i), record.field(i));
                }
                rows << row;
            }
            first = ResultSet(columns, rows);
            haveFirst = true;
        } else {
            const int count = query.numRowsAffected();
            if (count >= 0)
                affected = qMax<qint64>(affected, 0) + count;
        }
    } while (query.nextResult());

    // An error of a later statement, or of a row fetch, only shows here.
    const QSqlError error = query.lastError();
    if (error.type() != QSqlError::NoError)
        throw statementError(error, &query);
    first.setRowsAffected(affected);
    return first;
}

void OdbcEngine::beginTransaction()
{
    QSqlDatabase db = database();
    if (!isOpen())
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    if (!db.transaction())
        throw statementError(db.lastError(), nullptr);
}

void OdbcEngine::commit()
{
    QSqlDatabase db = database();
    if (!isOpen())
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    if (!db.commit())
        throw statementError(db.lastError(), nullptr);
}

void OdbcEngine::rollback()
{
    QSqlDatabase db = database();
    if (!isOpen())
        return;
    if (!db.rollback())
        throw statementError(db.lastError(), nullptr);
}
