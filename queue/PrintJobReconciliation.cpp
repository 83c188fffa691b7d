/*
 * Settles, after a restart, the rows one workstation left open for one queue, then replays two
 * kinds of earlier outcome into the queue's answers. run() reads this station's unfinished rows
 * and hands each to settleUnfinished(), which ends the row as lost or completed, or follows the
 * job again through m_follower. Rows with no evidence of paper go through printAgain(), which ends
 * the row, warns the user and reports a failure. It then reports completed jobs whose entry was
 * never marked and the failed last jobs of still-pending entries, both bounded by the reconcile
 * horizon.
 */
#include "PrintJobReconciliation.h"

#include "PrintJobRows.h"
#include "PrintJobs.h"
#include "StoredEntry.h"
#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "util/Clock.h"
#include "util/FileStem.h"
#include "util/Log.h"
#include "util/Spooler.h"
#include "util/UserDialogs.h"

#include <QDir>

namespace {
// Rows this workstation left unfinished for a queue, oldest first.
const QString inacabadosSql = QStringLiteral(
    " Select Ordem,Ordem_Bandeli,Impressora,Titulo,Trabalho,Enviado,Template_Tipo,Ordem_Registro,ID_Template  From "
    "VX_Principal..VX_Bandeli_Trabalhos  Where Finalizado is null  and Guia = ");
// Limits the unfinished rows to this station's own name, which carries the branch, so each console
// settles only the rows it wrote; ordering by Ordem keeps them oldest first.
const QString inacabadosEstacao = QStringLiteral("  and Estacao = ");
const QString inacabadosOrdem = QStringLiteral("  Order by Ordem ");

// Jobs that completed while the entry's mark never reached the database.
const QString naoMarcadosSql = QStringLiteral(
    " Set DateFormat dmy;  Select T.Ordem_Bandeli  From VX_Principal..VX_Bandeli_Trabalhos T  Inner Join "
    "VX_Principal..VX_Bandeli_Registros R    On R.Ordem = T.Ordem_Bandeli  Where T.Estado = 'concluido'  and R.Gerada "
    "<= T.Enviado  and (R.Impresso is null or R.Impresso < T.Enviado)  and T.Guia = ");
// Entries still pending whose last job ended without paper.
const QString falhasSql =
    QStringLiteral(" Set DateFormat dmy;  Select "
                   "T.Ordem_Bandeli,T.Impressora,T.Estado,T.Motivo,T.Template_Tipo,T.Ordem_Registro,T.ID_Template  "
                   "From VX_Principal..VX_Bandeli_Trabalhos T  Inner Join VX_Principal..VX_Bandeli_Registros R    On "
                   "R.Ordem = T.Ordem_Bandeli  Where T.Finalizado is not null  and T.Estado <> 'concluido'  and "
                   "(R.Impresso is null or R.Impresso < T.Enviado)  and T.Ordem = (Select Max(U.Ordem) From "
                   "VX_Principal..VX_Bandeli_Trabalhos U Where U.Ordem_Bandeli = T.Ordem_Bandeli)  and T.Guia = ");
// Appended to both catch-up queries with a date reconcileHorizonDays before today, so rows sent
// before the horizon are ignored.
const QString desdeSql = QStringLiteral("  and T.Enviado >= ");
const QString porOrdemSql = QStringLiteral("  Order by T.Ordem ");

// The spooler's clock and the database's may differ a little.
constexpr int clockSlackSeconds = 120;

// A branch above 1 looks at the entries of its own branch only.
const QString daFilialSql = QStringLiteral("  and R.Ordem_Filial = ");
// Branch 1 adds no filter and so sees the entries of every branch; branch 3, for example, appends
// "and R.Ordem_Filial = " followed by SqlValues::key(3).
QString ofBranch(const Conexao &conexao)
{
    const int filial = conexao.settings().filial;
    return filial == 1 ? QString() : daFilialSql + SqlValues::key(filial);
}

// A printer named "PDF:" plus a path stands for a folder; the prefix is matched
// case-insensitively, and pdfWritten() takes the text after its four characters as the folder.
bool isPdfPrinter(const QString &printer) { return printer.startsWith(QLatin1String("PDF:"), Qt::CaseInsensitive); }

QString describe(const QueueEntry &entry)
{
    return QStringLiteral("O registro %1 (%2 %3)").arg(entry.ordem, entry.templateTipo, entry.registro);
}
}

PrintJobReconciliation::PrintJobReconciliation(PrintJobRows &rows, PrintJobFollower &follower,
                                               const PrintJobAnswers &answers)
    : m_rows(rows), m_follower(follower), m_answers(answers)
{
}

// m_done is set even when tracking() is false, so a workstation without the table never asks
// again; an exception from tracking() or run() skips the assignment, and the next call tries
// again.
void PrintJobReconciliation::runOnce()
{
    if (m_done)
        return;
    if (m_rows.tracking())
        run();
    m_done = true;
}

void PrintJobReconciliation::run()
{
    const QString guia = QString::number(m_rows.guia());
    // A quoted date reconcileHorizonDays before today on the program's clock; both catch-up
    // queries compare T.Enviado with it.
    const QString since = SqlValues::quotedDate(Clock::current().today().addDays(-PrintJobs::reconcileHorizonDays));

    const ResultSet unfinished = m_rows.conexao().query(inacabadosSql + guia + inacabadosEstacao
                                                        + SqlValues::quoted(m_rows.station()) + inacabadosOrdem);
    for (int row = 0; row < unfinished.rowCount(); ++row) {
        PrintJobFollower::Job job;
        job.row = unfinished.text(row, QStringLiteral("Ordem")).toLongLong();
        job.entry = {unfinished.text(row, QStringLiteral("Ordem_Bandeli")),
                     unfinished.text(row, QStringLiteral("Ordem_Registro")),
                     unfinished.text(row, QStringLiteral("Template_Tipo")),
                     unfinished.text(row, QStringLiteral("ID_Template"))};
        job.printer = unfinished.text(row, QStringLiteral("Impressora"));
        job.title = unfinished.text(row, QStringLiteral("Titulo"));
        job.jobId = unfinished.text(row, QStringLiteral("Trabalho")).toInt();
        // Enviado is passed as a date-time so settleUnfinished() can compare it with the entry's
        // printed mark and widen it by the clock slack.
        settleUnfinished(job, unfinished.value(row, QStringLiteral("Enviado")).toDateTime());
    }

    const ResultSet unmarked =
        m_rows.conexao().query(naoMarcadosSql + guia + ofBranch(m_rows.conexao()) + desdeSql + since + porOrdemSql);
    for (int row = 0; row < unmarked.rowCount(); ++row) {
        const QString ordem = unmarked.text(row, QStringLiteral("Ordem_Bandeli"));
        logLine(QStringLiteral("Guia %1: entry %2 printed in an earlier run but not marked; marked now")
                    .arg(m_rows.guia())
                    .arg(ordem));
        // Only the ordem is known from this query; the other three fields of the entry reach
        // onCompleted empty.
        if (m_answers.onCompleted)
            m_answers.onCompleted({ordem, {}, {}, {}});
    }

    const ResultSet failed =
        m_rows.conexao().query(falhasSql + guia + ofBranch(m_rows.conexao()) + desdeSql + since + porOrdemSql);
    for (int row = 0; row < failed.rowCount(); ++row) {
        const QueueEntry entry{
            failed.text(row, QStringLiteral("Ordem_Bandeli")), failed.text(row, QStringLiteral("Ordem_Registro")),
            failed.text(row, QStringLiteral("Template_Tipo")), failed.text(row, QStringLiteral("ID_Template"))};
        // An entry the follower is already following is skipped, so a live job is not also
        // reported as failed.
        if (m_follower.inFlight(entry.ordem))
            continue;
        const QString estado = failed.text(row, QStringLiteral("Estado"));
        QString reason = failed.text(row, QStringLiteral("Motivo"));
        // An empty Motivo falls back to the state name, so the reported reason carries at least
        // the row's Estado.
        if (reason.isEmpty())
            reason = estado;
        // A job a person cancelled stays a decision across a restart.
        const bool canceled = estado == Spooler::stateName(Spooler::Job::State::Canceled);
        // Canceled keeps the person's decision as the outcome; every other ended state is reported
        // as the printer being unavailable.
        if (m_answers.onFailed)
            m_answers.onFailed(entry, {canceled ? PrintOutcome::Canceled : PrintOutcome::PrinterUnavailable, reason});
    }
    // Runs once at the end of the pass, even when all three queries returned no rows.
    if (m_answers.onChanged)
        m_answers.onChanged();
}

// Decides in order: the entry gone means lost; a mark at or after the send time means completed; a
// PDF printer is judged by its file; with no spooler, or a job the spooler does not have, the
// entry is printed again; a job it has is followed again.
void PrintJobReconciliation::settleUnfinished(const PrintJobFollower::Job &job, const QDateTime &sent)
{
    const StoredEntry stored = StoredEntry::read(m_rows.conexao(), job.entry.ordem);
    if (!stored.exists) {
        m_rows.end(job.row, PrintJobs::stateLost, QStringLiteral("o registro não está mais na fila"));
        return;
    }
    // A mark at or after Enviado means the earlier run finished this print; the row is closed
    // without calling onCompleted, since the entry is already marked.
    if (stored.impresso.isValid() && stored.impresso >= sent) {
        m_rows.end(job.row, PrintJobs::stateCompleted, QString());
        return;
    }
    // Worked number: sent at 10:00:00 gives from 09:58:00, so a file or job stamped up to 120
    // seconds before the database's send time still counts as this print's.
    const QDateTime from = sent.addSecs(-clockSlackSeconds);
    if (isPdfPrinter(job.printer)) {
        if (pdfWritten(job.printer, job.title, from)) {
            m_rows.end(job.row, PrintJobs::stateCompleted, QString());
            logLine(QStringLiteral("Guia %1: entry %2 was written as PDF before the restart; marked now")
                        .arg(m_rows.guia())
                        .arg(job.entry.ordem));
            if (m_answers.onCompleted)
                m_answers.onCompleted(job.entry);
        } else {
            printAgain(job, QStringLiteral("o arquivo PDF não chegou a ser gravado"));
        }
        return;
    }
    Spooler *spooler = Spooler::current();
    if (!spooler) {
        printAgain(job, QStringLiteral("não há como saber se o documento saiu na impressora %1").arg(job.printer));
        return;
    }
    // A row whose Trabalho is still 0 (the program ended between handover and writing the id) is
    // searched for by title among the jobs since from.
    const Spooler::Job known =
        job.jobId > 0 ? spooler->job(job.printer, job.jobId) : spooler->findJob(job.printer, job.title, from);
    if (known.id == 0) {
        printAgain(job, QStringLiteral("o spooler não tem o trabalho na impressora %1").arg(job.printer));
        return;
    }
    PrintJobFollower::Job followed = job;
    followed.jobId = known.id;
    // since restarts now, so the stall time counts from this restart and not from the original
    // send.
    followed.since = Clock::current().now();
    followed.state = Spooler::stateName(known.state);
    // The id found by title is written back, so a later restart can ask the spooler by id.
    if (job.jobId == 0)
        m_rows.setJobId(job.row, known.id);
    logLine(QStringLiteral("Guia %1: entry %2 has job %3 on %4 from before the restart; followed")
                .arg(m_rows.guia())
                .arg(job.entry.ordem)
                .arg(known.id)
                .arg(job.printer));
    m_follower.start(followed);
}

// Ends the row as lost before reporting, so the next run's unfinished query no longer returns it;
// the notice warns that the document may come out twice.
void PrintJobReconciliation::printAgain(const PrintJobFollower::Job &job, const QString &why)
{
    m_rows.end(job.row, PrintJobs::stateLost, why);
    logLine(QStringLiteral("Guia %1: entry %2 is printed again after the restart: %3")
                .arg(m_rows.guia())
                .arg(job.entry.ordem, why));
    UserDialogs::current().notice(
        QStringLiteral(
            "%1 será impresso de novo: a impressão anterior foi interrompida e %2. Pode sair em duplicidade.")
            .arg(describe(job.entry), why));
    if (m_answers.onFailed)
        m_answers.onFailed(job.entry, {PrintOutcome::PrinterUnavailable, why});
}

// Looks in the folder after "PDF:" for files named anything, then "_", then the title's stem,
// ending in ".pdf" or "-" plus anything plus ".pdf", and reads the first 19 characters of each
// name as its write time.
bool PrintJobReconciliation::pdfWritten(const QString &printer, const QString &title, const QDateTime &since)
{
    const QDir folder(printer.mid(4));
    const QString stem = fileStem(title);
    const QStringList files = folder.entryList(
        {QStringLiteral("*_") + stem + QStringLiteral(".pdf"), QStringLiteral("*_") + stem + QStringLiteral("-*.pdf")},
        QDir::Files);
    for (const QString &file : files) {
        // The folder names each file after the time it wrote it.
        const QDateTime written = QDateTime::fromString(file.left(19), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        // yyyyMMdd-HHmmss-zzz is 8+1+6+1+3 = 19 characters; a name that does not parse, or a file
        // written before since, is not taken as this print's file.
        if (written.isValid() && written >= since)
            return true;
    }
    return false;
}
