/*
 * Runs each prepared data view's statement when first needed, binding report parameters and the
 * master view's current row, and caches the rows per view with a current row and a generation
 * counter. A view whose master has moved to another row or been reread since it loaded is read
 * again on its next use. Reads go through readOnConnectionThread, which sends them to the
 * application thread when the connection cannot be used from the layout's thread. Every failed
 * read becomes a ReportError naming the view.
 */
#include "ReportData.h"

#include "RenderWorker.h"
#include "ReportError.h"

#include "connection/Conexao.h"
#include "connection/DbError.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

// A null connection also picks the SqlServer dialect; m_states holds one entry per view, indexed
// like report.views.
ReportData::ReportData(const PreparedReport &report, Conexao *connection, ParameterLookup parameters)
    : m_report(report), m_connection(connection), m_parameters(std::move(parameters)),
      m_dialect(connection && connection->settings().isEmbedded() ? SqlBinder::Dialect::Sqlite : SqlBinder::Dialect::SqlServer),
      m_states(report.views.size())
{
}

ResultSet ReportData::readOnConnectionThread(const QString &sql)
{
    // The connection is the application thread's. A layout on a worker
    // thread reads through it directly where the engine allows that (the
    // embedded files); otherwise (an ODBC session may only be used on the
    // thread that opened it) it asks that thread, which waits in an event
    // loop meanwhile, and waits for the answer.
    QObject *home = QCoreApplication::instance();
    // Reads in place when there is no application, the caller is already on its thread, or the
    // connection allows any thread.
    if (!home || QThread::currentThread() == home->thread() || m_connection->readsFromAnyThread())
        return m_connection->read(sql);
    ResultSet rows;
    std::exception_ptr failure;
    // Blocks this thread until the application thread, waiting in RenderWorker's loop, has run the
    // read; that is why the lambda can capture locals by reference. The exception is caught there
    // and rethrown here, on the layout's thread.
    QMetaObject::invokeMethod(
        home,
        [&] {
            try {
                rows = m_connection->read(sql);
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return rows;
}

void ReportData::ensure(int view)
{
    const PreparedReport::View &v = m_report.views[size_t(view)];
    State &s = m_states[size_t(view)];
    quint64 masterGeneration = 0;
    if (v.master >= 0) {
        // The master is brought up to date first, recursively, so its generation is current: a
        // detail loaded at master generation 1 is reread once the master moves to row 1 and its
        // generation becomes 2.
        ensure(v.master);
        masterGeneration = m_states[size_t(v.master)].generation;
    }
    // Views without a master compare against 0, so they are read once and then served from the
    // cache.
    if (s.loaded && s.masterSeen == masterGeneration)
        return;

    const auto lookup = [&](const QString &name, QVariant *value) {
        // A name with a dot takes the column after the first dot from the master's current row;
        // any other name is a report parameter.
        const int dot = int(name.indexOf(QLatin1Char('.')));
        if (dot < 0)
            return m_parameters(name, value);
        // Checked when the template was prepared: the part before the dot is the master.
        State &master = m_states[size_t(v.master)];
        const QString column = name.mid(dot + 1);
        // A master past its last row, or empty, binds null rather than failing.
        if (master.current >= master.rows.rowCount()) {
            *value = QVariant();
            return true;
        }
        if (!master.rows.hasColumn(column))
            return false;
        *value = master.rows.value(master.current, column);
        return true;
    };
    const QString sql = v.sql.bind(lookup, m_dialect);
    // Checked before every read, so a layout abandoned while the program ends stops before
    // querying.
    RenderWorker::throwIfAbandoned();
    if (!m_connection)
        throw ReportError(QStringLiteral("a consulta \"%1\" não tem conexão com o banco").arg(v.name));
    try {
        s.rows = readOnConnectionThread(sql);
    } catch (const DbError &error) {
        // A refused statement, a timeout (which quotes the configured limit) and any other failure
        // get their own messages.
        if (error.kind() == DbError::Kind::NotARead)
            throw ReportError(QStringLiteral("a consulta \"%1\" foi recusada: %2").arg(v.name, error.message()));
        if (error.kind() == DbError::Kind::TimedOut)
            throw ReportError(QStringLiteral("a consulta \"%1\" demorou demais e foi interrompida depois de %2 s; o "
                                             "documento continua pendente e será tentado de novo. Peça ao responsável "
                                             "pelo relatório que torne a consulta mais rápida.")
                                  .arg(v.name)
                                  .arg(m_connection->settings().statementTimeoutSeconds));
        throw ReportError(QStringLiteral("a consulta \"%1\" falhou: %2").arg(v.name, error.message()));
    } catch (const AppError &error) {
        throw ReportError(QStringLiteral("a consulta \"%1\" falhou: %2").arg(v.name, error.message()));
    }
    // Reached only after a successful read; a throw leaves the state as it was.
    s.loaded = true;
    s.masterSeen = masterGeneration;
    s.current = 0;
    // The new generation makes every view whose master this is read again.
    ++s.generation;
}

int ReportData::rowCount(int view)
{
    ensure(view);
    return m_states[size_t(view)].rows.rowCount();
}

void ReportData::setCurrentRow(int view, int row)
{
    ensure(view);
    State &s = m_states[size_t(view)];
    // Setting the same row changes nothing, so detail views are not reread.
    if (s.current != row) {
        s.current = row;
        ++s.generation;
    }
}

QVariant ReportData::field(int view, const QString &column)
{
    ensure(view);
    const State &s = m_states[size_t(view)];
    const int index = s.rows.columnIndex(column);
    // Thrown even when the view has no rows.
    if (index < 0)
        throw ReportError(QStringLiteral("a consulta \"%1\" não tem a coluna \"%2\"")
                              .arg(m_report.views[size_t(view)].name, column));
    // Past the last row, the field is null.
    if (s.current >= s.rows.rowCount())
        return {};
    return s.rows.rows().at(s.current).at(index);
}

void ReportData::rewind()
{
    // Each moved view gets a new generation, so its detail views are reread on their next use.
    for (State &s : m_states)
        if (s.current != 0) {
            s.current = 0;
            ++s.generation;
        }
}
