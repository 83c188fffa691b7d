/*
 * Sends the SQL statements for one queue's rows in VX_Principal..VX_Bandeli_Trabalhos: a probe
 * whose outcome decides, once, whether rows are kept; an insert that returns the new row's key;
 * updates of a row's job, state and end; and a daily delete of old finished rows. Values are
 * spliced into the statement text through SqlValues, and reasons are cut to 255 characters to fit
 * Motivo. purgeOld() consults tracking(), so the probe runs before any purge.
 */
#include "PrintJobRows.h"

#include "PrintJobs.h"
#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QSysInfo>

namespace {
// Naming every column the later statements use means a missing column fails here, at the probe,
// and not at a later print.
const QString probeSql = QStringLiteral(
    " Select top 1 Ordem,Ordem_Bandeli,Guia,Impressora,Titulo,Trabalho,Enviado,Estado,Motivo,Finalizado,Estacao,  "
    "Template_Tipo,Ordem_Registro,ID_Template  From VX_Principal..VX_Bandeli_Trabalhos ");

// The output clause returns the new row's Ordem as a one-row result, which insert() reads as the
// key.
const QString inserirSql = QStringLiteral(
    " Insert Into VX_Principal..VX_Bandeli_Trabalhos  (Ordem_Bandeli,Guia,Impressora,Titulo,Enviado,Estado,Estacao,  "
    "Template_Tipo,Ordem_Registro,ID_Template)  output Inserted.Ordem   Values (");
const QString inserirFim = QStringLiteral(") ");

const QString trabalhoSql = QStringLiteral(" Update VX_Principal..VX_Bandeli_Trabalhos  Set Trabalho = ");
const QString estadoSql = QStringLiteral(" Update VX_Principal..VX_Bandeli_Trabalhos  Set Estado = ");
const QString motivoSet = QStringLiteral(", Motivo = ");
const QString impressoraSet = QStringLiteral(", Impressora = ");
const QString estadoSet = QStringLiteral(", Estado = ");
const QString finalizadoSet = QStringLiteral(", Finalizado = Getdate() ");
const QString whereOrdem = QStringLiteral(" Where Ordem = ");

// Finished rows older than the horizon say nothing any more: the table
// keeps only what a restart may still need.
const QString expurgarSql = QStringLiteral(" Set DateFormat dmy;  Delete From VX_Principal..VX_Bandeli_Trabalhos  "
                                           "Where Finalizado is not null  and Finalizado < ");

const QString semTabelaNotice = QStringLiteral(
    "Não foi possível usar a tabela VX_Bandeli_Trabalhos neste banco: os documentos passam a contar como impressos "
    "quando o spooler aceita o trabalho, sem acompanhar se o papel saiu.");
}

PrintJobRows::PrintJobRows(Conexao &conexao, int guia) : m_conexao(conexao), m_guia(guia) {}

// m_tracking stays empty until the probe runs or fails for a reason other than a lost link; after
// that the answer is fixed for this object. A lost connection rethrows and leaves it empty, so the
// next call probes again.
bool PrintJobRows::tracking()
{
    if (!m_tracking) {
        try {
            (void)m_conexao.query(probeSql); // a probe: only whether it runs counts
            m_tracking = true;
        } catch (const AppError &error) {
            if (error.connectionLost())
                throw; // says nothing about the table
            m_tracking = false;
            logLine(QStringLiteral("Guia %1: the table %2 cannot be used (%3); a print counts as done when the "
                                   "spooler accepted its job")
                        .arg(m_guia)
                        .arg(PrintJobs::tableName, error.message()));
            UserDialogs::current().lastingNotice(semTabelaNotice);
        }
    }
    return *m_tracking;
}

qint64 PrintJobRows::insert(const QueueEntry &entry, const QString &printer, const QString &title)
{
    const ResultSet inserted = m_conexao.execute(
        inserirSql + SqlValues::key(entry.ordem) + QLatin1Char(',') + QString::number(m_guia) + QLatin1Char(',')
        + SqlValues::quoted(printer) + QLatin1Char(',') + SqlValues::quoted(title) + QStringLiteral(",Getdate(),")
        + SqlValues::quoted(PrintJobs::stateSending) + QLatin1Char(',') + SqlValues::quoted(station())
        + QLatin1Char(',') + SqlValues::quoted(entry.templateTipo) + QLatin1Char(',')
        + SqlValues::quoted(entry.registro) + QLatin1Char(',') + SqlValues::quoted(entry.idTemplate) + inserirFim);
    // An empty result gives 0, the value the header names for a missing key.
    return inserted.isEmpty() ? 0 : inserted.text(0, QStringLiteral("Ordem")).toLongLong();
}

void PrintJobRows::setJob(qint64 row, int jobId, const QString &printer, const QString &state)
{
    m_conexao.execute(trabalhoSql + QString::number(jobId) + impressoraSet + SqlValues::quoted(printer) + estadoSet
                      + SqlValues::quoted(state) + whereOrdem + QString::number(row));
}

void PrintJobRows::setJobId(qint64 row, int jobId)
{
    m_conexao.execute(trabalhoSql + QString::number(jobId) + whereOrdem + QString::number(row));
}

void PrintJobRows::setState(qint64 row, const QString &state, const QString &reason)
{
    // reason.left(255) keeps the text within Motivo's 255 characters; a 300-character reason loses
    // its last 45.
    m_conexao.execute(estadoSql + SqlValues::quoted(state) + motivoSet + SqlValues::quoted(reason.left(255))
                      + whereOrdem + QString::number(row));
}

void PrintJobRows::end(qint64 row, const QString &state, const QString &reason)
{
    // Like setState() but also stamps Finalizado with the database's Getdate(), which takes the
    // row out of the unfinished query and in reach of the purge.
    m_conexao.execute(estadoSql + SqlValues::quoted(state) + motivoSet + SqlValues::quoted(reason.left(255))
                      + finalizadoSet + whereOrdem + QString::number(row));
}

// m_purgedOn holds the day of the last attempt, successful or not, so the delete runs at most once
// a day; a lost connection rethrows before setting it, so the next call retries.
void PrintJobRows::purgeOld()
{
    const QDate today = Clock::current().today();
    if (m_purgedOn == today || !tracking())
        return;
    try {
        // The delete has no Guia or Estacao filter: it removes the old finished rows of every
        // queue and workstation.
        m_conexao.execute(expurgarSql + SqlValues::quotedDate(today.addDays(-PrintJobs::reconcileHorizonDays)));
        m_purgedOn = today;
    } catch (const AppError &error) {
        if (error.connectionLost())
            throw;
        // Only the table's size suffers: tried again tomorrow.
        m_purgedOn = today;
        logLine(QStringLiteral("Guia %1: old rows of %2 not deleted: %3")
                    .arg(m_guia)
                    .arg(PrintJobs::tableName, error.message()));
    }
}

// Branch 1 gives the host name alone; branch 2 on host A gives "A (Filial 2)". Reconciliation
// matches Estacao against this exact text, so rows written under another format would no longer be
// found.
QString PrintJobRows::station() const
{
    const int filial = m_conexao.settings().filial;
    const QString host = QSysInfo::machineHostName();
    return filial == 1 ? host : QStringLiteral("%1 (Filial %2)").arg(host).arg(filial);
}
