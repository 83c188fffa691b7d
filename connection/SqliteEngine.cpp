#include "SqliteEngine.h"

#include "SqliteClock.h"
#include "SqliteDateTime.h"
#include "SqliteNumberFormat.h"
#include "SqlValues.h"
#include "TsqlDialect.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSet>
#include <QSysInfo>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {
// SQLite takes file names as UTF-8 on Windows and converts them to the
// wide API itself; the ANSI code page of QFile::encodeName would lose a
// folder's letters beyond it. Elsewhere the bytes go to open() unchanged,
// so they are the file system's own encoding.
QByteArray sqliteFileName(const QString &path)
{
#if defined(Q_OS_WIN)
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// How long a statement waits for a file that another process has locked.
constexpr int busyTimeoutMs = 5000;
// SQLite's virtual machine steps between two looks at the time limit: a
// few microseconds of work.
constexpr int progressSteps = 4000;

// A schema's journal switched to write-ahead logging (%1 its quoted name),
// and another database file attached under its quoted name (%1), the
// file's path bound as ?1.
const QString writeAheadLogStatement = u"PRAGMA %1.journal_mode=WAL; PRAGMA %1.synchronous=NORMAL"_s;
const QString attachStatement = u"ATTACH DATABASE ?1 AS %1"_s;

const QSet<QString> dateTimeTypes = {u"datetime"_s, u"smalldatetime"_s, u"datetime2"_s, u"date"_s,
                                     u"datetimeoffset"_s};

struct Statement {
    Statement() = default;
    ~Statement() { sqlite3_finalize(handle); }
    Q_DISABLE_COPY_MOVE(Statement)
    sqlite3_stmt *handle = nullptr;
};

DbError statementError(sqlite3 *db)
{
    return DbError(QString::fromUtf8(sqlite3_errmsg(db)), DbError::Kind::Statement, sqlite3_extended_errcode(db));
}

bool isDateTimeColumn(sqlite3_stmt *stmt, int column)
{
    const char *declared = sqlite3_column_decltype(stmt, column);
    if (!declared)
        return false;
    QString type = QString::fromUtf8(declared).toLower();
    type.truncate(type.indexOf(u'(') < 0 ? type.size() : type.indexOf(u'('));
    return dateTimeTypes.contains(type.trimmed());
}

QVariant columnValue(sqlite3_stmt *stmt, int column, bool dateTime)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        const QString value = QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
        if (dateTime) {
            const QDateTime stamp = SqliteDateTime::fromStorage(value);
            if (stamp.isValid())
                return stamp;
        }
        return value;
    }
    case SQLITE_BLOB: {
        const int size = sqlite3_column_bytes(stmt, column);
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        return size > 0 ? QByteArray(data, size) : QByteArray("");
    }
    default:
        return QVariant();
    }
}

bool changesRows(sqlite3_stmt *stmt)
{
    if (sqlite3_stmt_readonly(stmt))
        return false;
    const QString sql = QString::fromUtf8(sqlite3_sql(stmt)).trimmed();
    for (const char *word : {"INSERT", "UPDATE", "DELETE", "REPLACE"}) {
        if (sql.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString valueText(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

// The server's FORMAT(value, pattern[, culture]) for numbers.
void formatFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QString number;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        number = QString::number(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT:
        number = SqliteNumberFormat::decimalText(sqlite3_value_double(argv[0]));
        break;
    case SQLITE_TEXT:
        number = valueText(argv[0]);
        break;
    default:
        sqlite3_result_null(context);
        return;
    }
    const QString culture = argc > 2 ? valueText(argv[2]) : u"pt-BR"_s;
    const auto text = SqliteNumberFormat::format(number, valueText(argv[1]), culture);
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray utf8 = text->toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

}

struct SqliteEngine::Private {
    Private() = default;
    Q_DISABLE_COPY_MOVE(Private)
    sqlite3 *db = nullptr;
    TsqlDialect::Catalog catalog;
    // The time limit of a batch, and what gives it up early; the progress
    // handler looks at both every few thousand steps of SQLite's machine.
    int timeLimitSeconds = ConnectionSettings::defaultStatementTimeoutSeconds;
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    std::function<bool()> giveUp;
    DbError::Kind interruptedFor = DbError::Kind::Statement;

    static int progress(void *data)
    {
        auto *self = static_cast<Private *>(data);
        if (self->deadline.hasExpired()) {
            self->interruptedFor = DbError::Kind::TimedOut;
            return 1;
        }
        if (self->giveUp && self->giveUp()) {
            self->interruptedFor = DbError::Kind::Cancelled;
            return 1;
        }
        return 0;
    }

    // The error of the statement that just failed; an interrupt says why.
    DbError failure() const
    {
        if (sqlite3_errcode(db) == SQLITE_INTERRUPT && interruptedFor == DbError::Kind::TimedOut)
            return DbError(u"o comando passou do limite de %1 s e foi interrompido"_s.arg(timeLimitSeconds),
                           DbError::Kind::TimedOut, SQLITE_INTERRUPT);
        if (sqlite3_errcode(db) == SQLITE_INTERRUPT && interruptedFor == DbError::Kind::Cancelled)
            return DbError(u"o comando foi interrompido: o programa está sendo encerrado"_s, DbError::Kind::Cancelled,
                           SQLITE_INTERRUPT);
        const int code = sqlite3_extended_errcode(db);
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            return DbError(QString::fromUtf8(sqlite3_errmsg(db)), DbError::Kind::Busy, code);
        return statementError(db);
    }

    void execute(const char *sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw failure();
    }

    // Runs one translated step's SQL to its end. The first result with
    // columns is kept in `result`; written rows are added to `affected`.
    void runSql(const QString &sql, ResultSet &result, bool &haveResult, qint64 &affected)
    {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = utf8.constData();
        const char *const stop = tail + utf8.size();
        while (tail < stop) {
            Statement stmt;
            const char *before = tail;
            if (sqlite3_prepare_v2(db, tail, int(stop - tail), &stmt.handle, &tail) != SQLITE_OK)
                throw failure();
            if (!stmt.handle) {
                if (tail == before)
                    break;
                continue;
            }
            const int columns = sqlite3_column_count(stmt.handle);
            const bool keep = columns > 0 && !haveResult;
            QStringList names;
            QList<bool> dateTime;
            QList<QVariantList> rows;
            if (keep) {
                for (int c = 0; c < columns; ++c) {
                    names.append(QString::fromUtf8(sqlite3_column_name(stmt.handle, c)));
                    dateTime.append(isDateTimeColumn(stmt.handle, c));
                }
            }
            int rc;
            while ((rc = sqlite3_step(stmt.handle)) == SQLITE_ROW) {
                if (!keep)
                    continue;
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row.append(columnValue(stmt.handle, c, dateTime[c]));
                rows.append(std::move(row));
            }
            if (rc != SQLITE_DONE)
                throw failure();
            if (keep) {
                result = ResultSet(names, rows);
                haveResult = true;
            }
            if (changesRows(stmt.handle))
                affected = std::max<qint64>(affected, 0) + sqlite3_changes64(db);
        }
    }

    // Write-ahead logging lets another process write while this one reads
    // and spares a disk flush per statement; with synchronous NORMAL a
    // crash of the program loses nothing, a power cut at most the last
    // writes, and the file stays sound. A file that cannot switch (read
    // only, say) keeps its journal.
    void useWriteAheadLog(const QString &schema)
    {
        const QByteArray sql = writeAheadLogStatement.arg(SqlValues::quotedName(schema)).toUtf8();
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }

    // The value of a condition step: false for 0 and NULL.
    bool test(const QString &sql)
    {
        Statement stmt;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt.handle, nullptr) != SQLITE_OK)
            throw failure();
        const int rc = sqlite3_step(stmt.handle);
        if (rc == SQLITE_ROW)
            return sqlite3_column_int64(stmt.handle, 0) != 0;
        if (rc != SQLITE_DONE)
            throw failure();
        return false;
    }
};

SqliteEngine::SqliteEngine() : d(std::make_unique<Private>()) {}

SqliteEngine::~SqliteEngine() { close(); }

void SqliteEngine::open(const ConnectionSettings &settings)
{
    close();
    const QString folder = settings.embeddedFolder();
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw DbError(u"A pasta do banco de dados embutido \"%1\" não existe."_s.arg(folder), DbError::Kind::Connect);

    const QFileInfoList files = dir.entryInfoList({u"*.db"_s}, QDir::Files, QDir::Name);
    QFileInfo mainFile;
    for (const QFileInfo &file : files) {
        if (file.completeBaseName().compare(settings.database, Qt::CaseInsensitive) == 0)
            mainFile = file;
    }
    if (mainFile.filePath().isEmpty()) {
        throw DbError(u"Não foi possível abrir o banco de dados \"%1\": não há o arquivo %1.db em \"%2\"."_s.arg(settings.database, folder),
                      DbError::Kind::Connect);
    }

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(sqliteFileName(mainFile.filePath()).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, SqliteClock::vfsName());
    if (rc != SQLITE_OK) {
        const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DbError(u"Não foi possível abrir o arquivo de banco de dados \"%1\": %2"_s.arg(mainFile.filePath(), reason), DbError::Kind::Connect);
    }
    d->db = db;
    sqlite3_busy_timeout(db, busyTimeoutMs);
    d->timeLimitSeconds = settings.statementTimeoutSeconds;
    sqlite3_progress_handler(db, progressSteps, &Private::progress, d.get());

    TsqlDialect::Catalog catalog;
    catalog.currentDatabase = mainFile.completeBaseName();
    catalog.databases.append(catalog.currentDatabase);
    catalog.hostName = QSysInfo::machineHostName();
    try {
        d->execute("SELECT count(*) FROM sqlite_master"); // fails on a file that is no database
        for (const QFileInfo &file : files) {
            const QString name = file.completeBaseName();
            if (file == mainFile || name.compare(u"main"_s, Qt::CaseInsensitive) == 0
                || name.compare(u"temp"_s, Qt::CaseInsensitive) == 0)
                continue;
            Statement attach;
            const QByteArray sql = attachStatement.arg(SqlValues::quotedName(name)).toUtf8();
            const QByteArray path = sqliteFileName(file.filePath());
            if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &attach.handle, nullptr) != SQLITE_OK
                || sqlite3_bind_text(attach.handle, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT)
                       != SQLITE_OK
                || sqlite3_step(attach.handle) != SQLITE_DONE)
                throw statementError(db);
            catalog.databases.append(name);
        }
        for (const QString &name : catalog.databases)
            d->useWriteAheadLog(name == catalog.currentDatabase ? u"main"_s : name);
        if (sqlite3_create_function_v2(db, TsqlDialect::formatFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, formatFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw statementError(db);
    } catch (const DbError &error) {
        close();
        throw DbError(u"Não foi possível abrir os bancos de dados em \"%1\": %2"_s.arg(folder, error.message()), DbError::Kind::Connect);
    }
    d->catalog = catalog;
}

void SqliteEngine::close()
{
    if (d->db)
        sqlite3_close_v2(d->db);
    d->db = nullptr;
}

bool SqliteEngine::isOpen() const { return d->db != nullptr; }

void SqliteEngine::setGiveUpCheck(std::function<bool()> giveUp) { d->giveUp = std::move(giveUp); }

ResultSet SqliteEngine::run(const QString &batch)
{
    if (!d->db)
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    const QList<TsqlDialect::Step> steps = TsqlDialect::translate(batch, d->catalog);
    d->deadline = d->timeLimitSeconds > 0 ? QDeadlineTimer(qint64(d->timeLimitSeconds) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
    d->interruptedFor = DbError::Kind::Statement;
    ResultSet result;
    bool haveResult = false;
    qint64 affected = -1;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const TsqlDialect::Step &step = steps[i];
        switch (step.kind) {
        case TsqlDialect::Step::Kind::Run:
            d->runSql(step.sql, result, haveResult, affected);
            break;
        case TsqlDialect::Step::Kind::Test:
            if (!d->test(step.sql))
                i += step.jump;
            break;
        case TsqlDialect::Step::Kind::Skip:
            i += step.jump;
            break;
        case TsqlDialect::Step::Kind::Fail:
            throw DbError(step.sql, DbError::Kind::Statement);
        }
    }
    result.setRowsAffected(affected);
    return result;
}

void SqliteEngine::checkRead(const QString &statement)
{
    if (!d->db)
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    const DbError refused(ReadOnlyStatement::refusal, DbError::Kind::NotARead);
    // The server's rules first, so that both engines refuse the same texts
    // with the same reason; then SQLite's own judgement of what it runs.
    SqlEngine::checkRead(statement);
    // Options of the session ("Set DateFormat dmy") leave no step; a
    // condition, a second statement or a refused form leaves more, or
    // another kind.
    const QList<TsqlDialect::Step> steps = TsqlDialect::translate(statement, d->catalog);
    for (const TsqlDialect::Step &step : steps)
        if (step.kind == TsqlDialect::Step::Kind::Fail)
            throw DbError(step.sql, DbError::Kind::Statement);
    if (steps.size() != 1 || steps.first().kind != TsqlDialect::Step::Kind::Run)
        throw refused;
    const QByteArray utf8 = steps.first().sql.toUtf8();
    const char *tail = nullptr;
    const char *const stop = utf8.constData() + utf8.size();
    Statement stmt;
    if (sqlite3_prepare_v2(d->db, utf8.constData(), int(utf8.size()), &stmt.handle, &tail) != SQLITE_OK)
        throw statementError(d->db);
    // Transaction control, ATTACH and some pragmas count as read-only to
    // SQLite: a read must also yield columns.
    if (!stmt.handle || !sqlite3_stmt_readonly(stmt.handle) || sqlite3_column_count(stmt.handle) == 0)
        throw refused;
    // What SQLite reads after the statement must be blanks and comments:
    // preparing them gives no statement.
    while (tail && tail < stop) {
        Statement next;
        const char *before = tail;
        if (sqlite3_prepare_v2(d->db, tail, int(stop - tail), &next.handle, &tail) != SQLITE_OK || next.handle)
            throw refused;
        if (tail == before)
            break;
    }
}

void SqliteEngine::beginTransaction()
{
    if (!d->db)
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    d->execute("BEGIN");
}

void SqliteEngine::commit()
{
    if (!d->db)
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    d->execute("COMMIT");
}

void SqliteEngine::rollback()
{
    if (!d->db)
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    if (!sqlite3_get_autocommit(d->db))
        d->execute("ROLLBACK");
}
