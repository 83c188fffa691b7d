#include "PrintJobs.h"

#include "util/AppError.h"
#include "util/Clock.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/Spooler.h"

const QList<PrintJobs::Column> &PrintJobs::columns()
{
    static const QList<Column> all{
        {QStringLiteral("Ordem_Bandeli"), QStringLiteral("int")},
        {QStringLiteral("Guia"), QStringLiteral("int")},
        {QStringLiteral("Impressora"), QStringLiteral("Varchar(255)")},
        {QStringLiteral("Titulo"), QStringLiteral("Varchar(255)")},
        {QStringLiteral("Trabalho"), QStringLiteral("int")},
        {QStringLiteral("Enviado"), QStringLiteral("DateTime")},
        {QStringLiteral("Estado"), QStringLiteral("Varchar(20)")},
        {QStringLiteral("Motivo"), QStringLiteral("Varchar(255)")},
        {QStringLiteral("Finalizado"), QStringLiteral("DateTime")},
        {QStringLiteral("Estacao"), QStringLiteral("Varchar(100)")},
        {QStringLiteral("Template_Tipo"), QStringLiteral("Varchar(10)")},
        {QStringLiteral("Ordem_Registro"), QStringLiteral("Varchar(50)")},
        {QStringLiteral("ID_Template"), QStringLiteral("Varchar(20)")},
    };
    return all;
}

PrintJobs::PrintJobs(Conexao &conexao, int guia, QObject *parent)
    : QObject(parent), m_rows(conexao, guia), m_follower(m_rows, *this, followTimer, stalledAfterSeconds),
      m_reconciliation(m_rows, m_follower, *this)
{
    connectTimer(followTimer, followIntervalMs, this, [this] { follow(); });
}

bool PrintJobs::tracking() { return m_rows.tracking(); }

qint64 PrintJobs::begin(const QueueEntry &entry, const QString &printer, const QString &title)
{
    if (!tracking())
        return 0;
    const qint64 row = m_rows.insert(entry, printer, title);
    if (row == 0)
        logLine(QStringLiteral("Guia %1: the row of entry %2 in %3 gave no key; this print is not followed")
                    .arg(m_rows.guia())
                    .arg(entry.ordem, tableName));
    return row;
}

bool PrintJobs::handedOver(qint64 row, const QueueEntry &entry, const QString &title, const PrintOutcome &outcome)
{
    if (row == 0)
        return false;
    if (outcome.status == PrintOutcome::Printed && outcome.jobId > 0) {
        const QString pending = Spooler::stateName(Spooler::Job::State::Pending);
        m_follower.start({row, entry, outcome.jobPrinter, title, outcome.jobId, Clock::current().now(), pending, {}});
        try {
            m_rows.setJob(row, outcome.jobId, outcome.jobPrinter, pending);
        } catch (const AppError &error) {
            // The job is followed all the same; after a restart it is found
            // again by its title.
            logLine(QStringLiteral("Guia %1: job %2 of entry %3 not written to %4: %5")
                        .arg(m_rows.guia())
                        .arg(outcome.jobId)
                        .arg(entry.ordem, tableName, error.message()));
        }
        return true;
    }
    try {
        if (outcome.status == PrintOutcome::Printed)
            m_rows.end(row, stateCompleted, QString());
        else
            m_rows.end(row, stateFailed, outcome.reason);
    } catch (const AppError &error) {
        logLine(QStringLiteral("Guia %1: row %2 of %3 not completed: %4").arg(m_rows.guia()).arg(row).arg(tableName, error.message()));
    }
    return false;
}

void PrintJobs::reconcileOnce()
{
    // Once a day, whoever reconciled: the finished rows of every
    // workstation past the horizon go.
    m_rows.purgeOld();
    m_reconciliation.runOnce();
}
