/*
 * Keeps, for one queue, a row in VX_Principal..VX_Bandeli_Trabalhos for each print, follows the
 * spooler's job until it ends, and tells the queue through onCompleted, onFailed and onChanged. A
 * print calls begin() before handing the document over and handedOver() after; a printed job with
 * an id goes into m_followed, and followTimer calls follow() to poll the spooler within
 * followBudgetMs per round. reconcileOnce() purges old rows daily and, the first time, settles
 * rows a previous run left unfinished. tracking() decides once whether any of this is written;
 * without the table begin() returns 0 and nothing is followed.
 */
#include "PrintJobs.h"

#include "connection/SqlValues.h"
#include "StoredEntry.h"
#include "connection/Conexao.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/FileStem.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/Spooler.h"
#include "util/UserDialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSysInfo>

#include <algorithm>

namespace {
// Naming every column the later statements use means a missing column fails the probe, not a later
// print.
const QString probeSql = QStringLiteral(
    " Select top 1 Ordem,Ordem_Bandeli,Guia,Impressora,Titulo,Trabalho,Enviado,Estado,Motivo,Finalizado,Estacao,  Template_Tipo,Ordem_Registro,ID_Template  From VX_Principal..VX_Bandeli_Trabalhos ");

const QString inserirSql = QStringLiteral(
    " Insert Into VX_Principal..VX_Bandeli_Trabalhos  (Ordem_Bandeli,Guia,Impressora,Titulo,Enviado,Estado,Estacao,  Template_Tipo,Ordem_Registro,ID_Template)  output Inserted.Ordem   Values (");
const QString inserirFim = QStringLiteral(") ");

const QString trabalhoSql = QStringLiteral(" Update VX_Principal..VX_Bandeli_Trabalhos  Set Trabalho = ");
const QString estadoSql = QStringLiteral(" Update VX_Principal..VX_Bandeli_Trabalhos  Set Estado = ");
const QString motivoSet = QStringLiteral(", Motivo = ");
const QString impressoraSet = QStringLiteral(", Impressora = ");
const QString estadoSet = QStringLiteral(", Estado = ");
const QString finalizadoSet = QStringLiteral(", Finalizado = Getdate() ");
const QString whereOrdem = QStringLiteral(" Where Ordem = ");

// Rows this workstation left unfinished for a queue, oldest first.
const QString inacabadosSql = QStringLiteral(
    " Select Ordem,Ordem_Bandeli,Impressora,Titulo,Trabalho,Enviado,Template_Tipo,Ordem_Registro,ID_Template  From VX_Principal..VX_Bandeli_Trabalhos  Where Finalizado is null  and Guia = ");
const QString inacabadosEstacao = QStringLiteral("  and Estacao = ");
const QString inacabadosOrdem = QStringLiteral("  Order by Ordem ");

// Jobs that completed while the entry's mark never reached the database.
const QString naoMarcadosSql = QStringLiteral(
    " Set DateFormat dmy;  Select T.Ordem_Bandeli  From VX_Principal..VX_Bandeli_Trabalhos T  Inner Join VX_Principal..VX_Bandeli_Registros R    On R.Ordem = T.Ordem_Bandeli  Where T.Estado = 'concluido'  and R.Gerada <= T.Enviado  and (R.Impresso is null or R.Impresso < T.Enviado)  and T.Guia = ");
// Entries still pending whose last job ended without paper.
const QString falhasSql = QStringLiteral(
    " Set DateFormat dmy;  Select T.Ordem_Bandeli,T.Impressora,T.Estado,T.Motivo,T.Template_Tipo,T.Ordem_Registro,T.ID_Template  From VX_Principal..VX_Bandeli_Trabalhos T  Inner Join VX_Principal..VX_Bandeli_Registros R    On R.Ordem = T.Ordem_Bandeli  Where T.Finalizado is not null  and T.Estado <> 'concluido'  and (R.Impresso is null or R.Impresso < T.Enviado)  and T.Ordem = (Select Max(U.Ordem) From VX_Principal..VX_Bandeli_Trabalhos U Where U.Ordem_Bandeli = T.Ordem_Bandeli)  and T.Guia = ");
// Appended with a date reconcileHorizonDays before today, so both catch-up queries ignore rows
// sent before the horizon.
const QString desdeSql = QStringLiteral("  and T.Enviado >= ");
// Finished rows older than the horizon say nothing any more: the table
// keeps only what a restart may still need.
const QString expurgarSql = QStringLiteral(
    " Set DateFormat dmy;  Delete From VX_Principal..VX_Bandeli_Trabalhos  Where Finalizado is not null  and Finalizado < ");
const QString porOrdemSql = QStringLiteral("  Order by T.Ordem ");

const QString semTabelaNotice = QStringLiteral(
    "Não foi possível usar a tabela VX_Bandeli_Trabalhos neste banco: os documentos passam a contar como impressos "
    "quando o spooler aceita o trabalho, sem acompanhar se o papel saiu.");

// The spooler's clock and the database's may differ a little.
constexpr int clockSlackSeconds = 120;

// The workstation's name, with the branch when it is not 1: two consoles
// of two branches on one workstation each settle only their own rows.
QString estacao(const Conexao &conexao)
{
    const int filial = conexao.settings().filial;
    const QString host = QSysInfo::machineHostName();
    // Branch 1 gives the host name alone; branch 2 on host A gives "A (Filial 2)". begin() writes
    // this text and reconcile() selects by it, so the two always agree.
    return filial == 1 ? host : QStringLiteral("%1 (Filial %2)").arg(host).arg(filial);
}

// A branch above 1 looks at the entries of its own branch only.
const QString daFilialSql = QStringLiteral("  and R.Ordem_Filial = ");
// Branch 1 adds no filter and sees every branch's entries; any other branch appends its own key to
// R.Ordem_Filial.
QString ofBranch(const Conexao &conexao)
{
    const int filial = conexao.settings().filial;
    return filial == 1 ? QString() : daFilialSql + SqlValues::key(filial);
}

// A "PDF:" prefix, in any case, marks a folder path; pdfWritten() drops its four characters.
bool isPdfPrinter(const QString &printer) { return printer.startsWith(QLatin1String("PDF:"), Qt::CaseInsensitive); }

QString describe(const QueueEntry &entry)
{
    return QStringLiteral("O registro %1 (%2 %3)").arg(entry.ordem, entry.templateTipo, entry.registro);
}
}

// Each column with its SQL type, built once on first call and shared by every caller; the key
// Ordem, which the statements read, is not in the list.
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

// followTimer is tied to follow() at followIntervalMs; startFollowing() starts it and follow()
// stops it once nothing is followed.
PrintJobs::PrintJobs(Conexao &conexao, int guia, QObject *parent) : QObject(parent), m_conexao(conexao), m_guia(guia)
{
    connectTimer(followTimer, followIntervalMs, this, [this] { follow(); });
}

// The answer is cached in m_tracking; a lost connection rethrows and leaves it unset so the next
// call probes again, while any other error fixes it at false with a log line and a lasting notice.
bool PrintJobs::tracking()
{
    if (!m_tracking) {
        try {
            (void)m_conexao.query(probeSql); // only whether the table can be read
            m_tracking = true;
        } catch (const AppError &error) {
            if (error.connectionLost())
                throw; // says nothing about the table
            m_tracking = false;
            logLine(QStringLiteral("Guia %1: the table %2 cannot be used (%3); a print counts as done when the "
                                   "spooler accepted its job")
                        .arg(m_guia)
                        .arg(tableName, error.message()));
            UserDialogs::current().lastingNotice(semTabelaNotice);
        }
    }
    return *m_tracking;
}

// Returns 0 without writing when the table cannot be used. The row starts in stateSending with
// Enviado from the database's clock, so a crash between this insert and handedOver() leaves an
// unfinished row that reconcile() finds by station.
qint64 PrintJobs::begin(const QueueEntry &entry, const QString &printer, const QString &title)
{
    if (!tracking())
        return 0;
    const ResultSet inserted = m_conexao.execute(
        inserirSql + SqlValues::key(entry.ordem) + QLatin1Char(',') + QString::number(m_guia) + QLatin1Char(',')
        + SqlValues::quoted(printer) + QLatin1Char(',') + SqlValues::quoted(title) + QStringLiteral(",Getdate(),")
        + SqlValues::quoted(stateSending) + QLatin1Char(',') + SqlValues::quoted(estacao(m_conexao)) + QLatin1Char(',')
        + SqlValues::quoted(entry.templateTipo) + QLatin1Char(',') + SqlValues::quoted(entry.registro)
        + QLatin1Char(',') + SqlValues::quoted(entry.idTemplate) + inserirFim);
    const qint64 row = inserted.isEmpty() ? 0 : inserted.text(0, QStringLiteral("Ordem")).toLongLong();
    // A 0 key is logged here and then makes handedOver() return at once, so such a print is
    // neither followed nor closed.
    if (row == 0)
        logLine(QStringLiteral("Guia %1: the row of entry %2 in %3 gave no key; this print is not followed")
                    .arg(m_guia)
                    .arg(entry.ordem, tableName));
    return row;
}

// Returns true only when the job is now followed: printed and with a spooler id. A printed outcome
// without an id closes the row as completed at once; any other outcome closes it as failed with
// its reason. Row 0 returns false with no writes.
bool PrintJobs::handedOver(qint64 row, const QueueEntry &entry, const QString &title, const PrintOutcome &outcome)
{
    if (row == 0)
        return false;
    if (outcome.status == PrintOutcome::Printed && outcome.jobId > 0) {
        const QString pending = Spooler::stateName(Spooler::Job::State::Pending);
        // Following starts before the row is updated, so a failed write does not drop the job; the
        // wait starts now, in the Pending state.
        startFollowing({row, entry, outcome.jobPrinter, title, outcome.jobId, Clock::current().now(), pending, {}});
        // A failure here is only logged; the row keeps an empty Trabalho and stateSending, which
        // reconcile() reads as job 0 and resolves by title.
        try {
            m_conexao.execute(trabalhoSql + QString::number(outcome.jobId) + impressoraSet
                              + SqlValues::quoted(outcome.jobPrinter) + estadoSet + SqlValues::quoted(pending)
                              + whereOrdem + QString::number(row));
        } catch (const AppError &error) {
            // The job is followed all the same; after a restart it is found
            // again by its title.
            logLine(QStringLiteral("Guia %1: job %2 of entry %3 not written to %4: %5")
                        .arg(m_guia)
                        .arg(outcome.jobId)
                        .arg(entry.ordem, tableName, error.message()));
        }
        return true;
    }
    // A failure to close the row is logged and swallowed, so the print's own outcome still reaches
    // the caller.
    try {
        if (outcome.status == PrintOutcome::Printed)
            endRow(row, stateCompleted, QString());
        else
            endRow(row, stateFailed, outcome.reason);
    } catch (const AppError &error) {
        logLine(QStringLiteral("Guia %1: row %2 of %3 not completed: %4").arg(m_guia).arg(row).arg(tableName, error.message()));
    }
    return false;
}

bool PrintJobs::inFlight(const QString &ordem) const
{
    for (const Followed &job : m_followed)
        if (job.entry.ordem == ordem)
            return true;
    return false;
}

// Printer names compare case-insensitively here, in stalled() and in stopFollowing(), so "HP" and
// "hp" count as one printer.
int PrintJobs::unfinishedOn(const QString &printer) const
{
    int count = 0;
    for (const Followed &job : m_followed)
        if (job.printer.compare(printer, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

std::optional<PrintJobs::Stall> PrintJobs::stalled() const
{
    // Only the first of our jobs on each printer counts: those behind it
    // wait for it, not for a stuck printer, and its wait is timed from
    // when it began (handover, its last move, or the end of the job before
    // it).
    const QDateTime now = Clock::current().now();
    QStringList printers;
    // m_followed is oldest first, so the first job seen for a printer heads its line there and
    // later ones are skipped. With stalledAfterSeconds 300 and jobs on P waiting since 10:00 and
    // 10:04, at 10:05 the first has waited 300 s and is reported.
    for (const Followed &job : m_followed) {
        if (printers.contains(job.printer, Qt::CaseInsensitive))
            continue;
        printers << job.printer;
        if (job.since.secsTo(now) >= stalledAfterSeconds)
            return Stall{job.printer, job.reason.isEmpty() ? QStringLiteral("trabalho %1").arg(job.state) : job.reason};
    }
    return std::nullopt;
}

// Appending keeps m_followed oldest first; the timer is started only when idle, since starting a
// running QTimer would restart its interval.
void PrintJobs::startFollowing(const Followed &job)
{
    m_followed << job;
    if (!followTimer.isActive())
        followTimer.start();
}

void PrintJobs::setState(qint64 row, const QString &state, const QString &reason)
{
    m_conexao.execute(estadoSql + SqlValues::quoted(state) + motivoSet + SqlValues::quoted(reason.left(255)) + whereOrdem
                      + QString::number(row));
}

void PrintJobs::endRow(qint64 row, const QString &state, const QString &reason)
{
    m_conexao.execute(estadoSql + SqlValues::quoted(state) + motivoSet + SqlValues::quoted(reason.left(255))
                      + finalizadoSet + whereOrdem + QString::number(row));
}

void PrintJobs::follow()
{
    Spooler *spooler = Spooler::current();
    // Taken before any job changes, so the end of the round can tell the queue when a stall
    // appeared or cleared.
    const bool wasStalled = stalled().has_value();
    bool changed = false;
    // Each printer is asked once per round, however many jobs it has.
    QHash<QString, Spooler::Printer> printers;
    // Caches the spooler's answer per printer name for this round, so a printer with five jobs is
    // asked once; with no spooler it yields a default Printer.
    const auto printerNow = [&](const QString &printer) {
        if (!printers.contains(printer))
            printers.insert(printer, spooler ? spooler->printer(printer) : Spooler::Printer{});
        return printers.value(printer);
    };
    const auto printerReason = [&](const QString &printer) { return printerNow(printer).reason; };
    // A round asks about the jobs for at most followBudgetMs of the
    // window's thread; the next one starts where it stopped, so with many
    // jobs in flight each is still asked every few rounds.
    QList<qint64> rows;
    for (const Followed &job : std::as_const(m_followed))
        rows << job.row;
    // Rotates the rows so the round starts at m_resumeRow; if that row has ended, indexOf gives -1
    // and qMax makes it 0, the oldest. Rows 11, 12, 13, 14 with m_resumeRow 13 become 13, 14, 11,
    // 12.
    const qsizetype start = qMax<qsizetype>(rows.indexOf(m_resumeRow), 0);
    std::rotate(rows.begin(), rows.begin() + start, rows.end());
    // Cleared so that a round which reaches every row starts the next one from the oldest.
    m_resumeRow = 0;
    QElapsedTimer spent;
    spent.start();
    for (qsizetype k = 0; k < rows.size(); ++k) {
        // The first job is asked whatever the time spent, so each round makes progress; once
        // followBudgetMs has passed, the next row is kept for the next round.
        if (k > 0 && spent.elapsed() >= followBudgetMs) {
            m_resumeRow = rows.at(k);
            break;
        }
        // The index is looked up again by row because stopFollowing() may have removed earlier
        // jobs in this round and shifted positions.
        const qsizetype i = std::find_if(m_followed.cbegin(), m_followed.cend(),
                                         [&](const Followed &job) { return job.row == rows.at(k); })
            - m_followed.cbegin();
        if (i >= m_followed.size())
            continue;
        // A copy, since stopFollowing() below removes the element it came from.
        const Followed job = m_followed.at(i);
        Spooler::Job now = spooler ? spooler->job(job.printer, job.jobId) : Spooler::Job{};
        if (now.id != 0 && now.state != Spooler::Job::State::Completed) {
            // The printer's own words first: "pausada" says more than the
            // job's "held".
            const QString reason = printerReason(job.printer);
            if (!reason.isEmpty())
                now.reason = reason;
        }
        // A job the spooler no longer reports ends the row as lost and goes to the queue as
        // printer unavailable, so the entry is pending again.
        if (now.id == 0) {
            const QString why = QStringLiteral("o spooler não conhece mais o trabalho %1 da impressora %2")
                                    .arg(job.jobId)
                                    .arg(job.printer);
            endRow(job.row, stateLost, why);
            stopFollowing(i);
            changed = true;
            logLine(QStringLiteral("Guia %1: entry %2: %3").arg(m_guia).arg(job.entry.ordem, why));
            if (onFailed)
                onFailed(job.entry, {PrintOutcome::PrinterUnavailable, why});
            continue;
        }
        // Only the spooler's Completed state closes the row as completed and calls onCompleted.
        if (now.state == Spooler::Job::State::Completed) {
            endRow(job.row, stateCompleted, QString());
            stopFollowing(i);
            changed = true;
            logLine(QStringLiteral("Guia %1: job %2 of entry %3 completed on %4")
                        .arg(m_guia)
                        .arg(job.jobId)
                        .arg(job.entry.ordem, job.printer));
            if (onCompleted)
                onCompleted(job.entry);
            continue;
        }
        // The row keeps the spooler's own state name, which reconcile() later compares to
        // recognise a cancellation after a restart.
        if (now.state == Spooler::Job::State::Canceled) {
            // A person cancelled it (the print panel, `cancel`): a
            // decision, not a fault. The entry stays pending, not retried.
            QString why = QStringLiteral("o trabalho %1 foi cancelado na impressora %2").arg(job.jobId).arg(job.printer);
            if (!now.reason.isEmpty())
                why += QStringLiteral(" (%1)").arg(now.reason);
            endRow(job.row, Spooler::stateName(now.state), why);
            stopFollowing(i);
            changed = true;
            logLine(QStringLiteral("Guia %1: entry %2: %3; left pending, not retried").arg(m_guia).arg(job.entry.ordem, why));
            if (onFailed)
                onFailed(job.entry, {PrintOutcome::Canceled, why});
            continue;
        }
        if (now.state == Spooler::Job::State::Aborted) {
            QString why = QStringLiteral("o trabalho %1 foi abortado pela impressora %2").arg(job.jobId).arg(job.printer);
            if (!now.reason.isEmpty())
                why += QStringLiteral(" (%1)").arg(now.reason);
            // A printer that is paused, off line or refusing says first
            // what the store can do about it.
            if (const Spooler::Printer printer = printerNow(job.printer); printer.trouble != Spooler::Trouble::None)
                why = Spooler::troubleText(printer.trouble, job.printer, why);
            endRow(job.row, Spooler::stateName(now.state), why);
            stopFollowing(i);
            changed = true;
            logLine(QStringLiteral("Guia %1: entry %2: %3; pending again").arg(m_guia).arg(job.entry.ordem, why));
            if (onFailed)
                onFailed(job.entry, {PrintOutcome::PrinterUnavailable, why});
            continue;
        }
        // Still under way, or the spooler did not answer (state unknown):
        // the last known state stands.
        const QString state = now.state == Spooler::Job::State::Unknown ? job.state : Spooler::stateName(now.state);
        if (state != job.state || now.reason != job.reason) {
            setState(job.row, state, now.reason);
            // A job that moved is not stuck: its wait starts again.
            if (state != job.state)
                m_followed[i].since = Clock::current().now();
            m_followed[i].state = state;
            m_followed[i].reason = now.reason;
            changed = true;
        }
    }
    // The timer stops only after the round, once nothing is left to follow.
    if (m_followed.isEmpty())
        followTimer.stop();
    // A stall appearing or clearing counts as a change even when no job moved.
    if (stalled().has_value() != wasStalled)
        changed = true;
    if (changed && onChanged)
        onChanged();
}

// wasFirst is true when no earlier job uses the same printer; only then does the next job there
// begin its own wait. With jobs A on P, B on Q, C on P, removing A moves C's since to now;
// removing C leaves A alone.
void PrintJobs::stopFollowing(qsizetype i)
{
    const QString printer = m_followed.at(i).printer;
    const bool wasFirst = std::none_of(m_followed.cbegin(), m_followed.cbegin() + i, [&](const Followed &job) {
        return job.printer.compare(printer, Qt::CaseInsensitive) == 0;
    });
    m_followed.removeAt(i);
    if (!wasFirst)
        return;
    // The next of ours on that printer only now waits for the printer
    // itself; before, it waited behind the one that ended.
    for (Followed &job : m_followed)
        if (job.printer.compare(printer, Qt::CaseInsensitive) == 0) {
            // qMax never moves since backwards, so a later time already set is kept.
            job.since = qMax(job.since, Clock::current().now());
            break;
        }
}

// m_purgedOn records the day of the last attempt, successful or not, so the delete of every
// workstation's old finished rows runs at most once a day; a lost connection rethrows before it is
// set, so the next call retries.
void PrintJobs::purgeOldRows()
{
    const QDate today = Clock::current().today();
    if (m_purgedOn == today || !tracking())
        return;
    try {
        m_conexao.execute(expurgarSql + SqlValues::quotedDate(today.addDays(-reconcileHorizonDays)));
        m_purgedOn = today;
    } catch (const AppError &error) {
        if (error.connectionLost())
            throw;
        // Only the table's size suffers: tried again tomorrow.
        m_purgedOn = today;
        logLine(QStringLiteral("Guia %1: old rows of %2 not deleted: %3").arg(m_guia).arg(tableName, error.message()));
    }
}

// The purge runs before the m_reconciled check, so it goes on daily after the first
// reconciliation. m_reconciled is set only after reconcile() returns; an exception leaves it false
// and the next call tries again.
void PrintJobs::reconcileOnce()
{
    // Once a day, whoever reconciled: the finished rows of every
    // workstation past the horizon go.
    purgeOldRows();
    if (m_reconciled)
        return;
    if (!tracking()) {
        m_reconciled = true;
        return;
    }
    reconcile();
    m_reconciled = true;
}

// Settles this station's unfinished rows first, then reports completed-but-unmarked entries and
// failed last jobs of pending entries within the horizon, and calls onChanged once at the end.
void PrintJobs::reconcile()
{
    const QString guia = QString::number(m_guia);
    // A quoted date reconcileHorizonDays before today on the program's clock, compared with
    // T.Enviado by both catch-up queries.
    const QString since = SqlValues::quotedDate(Clock::current().today().addDays(-reconcileHorizonDays));

    const ResultSet unfinished = m_conexao.query(inacabadosSql + guia + inacabadosEstacao
                                                 + SqlValues::quoted(estacao(m_conexao)) + inacabadosOrdem);
    for (int row = 0; row < unfinished.rowCount(); ++row) {
        Followed job;
        job.row = unfinished.text(row, QStringLiteral("Ordem")).toLongLong();
        job.entry = {unfinished.text(row, QStringLiteral("Ordem_Bandeli")),
                     unfinished.text(row, QStringLiteral("Ordem_Registro")),
                     unfinished.text(row, QStringLiteral("Template_Tipo")),
                     unfinished.text(row, QStringLiteral("ID_Template"))};
        job.printer = unfinished.text(row, QStringLiteral("Impressora"));
        job.title = unfinished.text(row, QStringLiteral("Titulo"));
        job.jobId = unfinished.text(row, QStringLiteral("Trabalho")).toInt();
        settleUnfinished(job, unfinished.value(row, QStringLiteral("Enviado")).toDateTime());
    }

    const ResultSet unmarked = m_conexao.query(naoMarcadosSql + guia + ofBranch(m_conexao) + desdeSql + since + porOrdemSql);
    for (int row = 0; row < unmarked.rowCount(); ++row) {
        const QString ordem = unmarked.text(row, QStringLiteral("Ordem_Bandeli"));
        logLine(QStringLiteral("Guia %1: entry %2 printed in an earlier run but not marked; marked now").arg(m_guia).arg(ordem));
        if (onCompleted)
            onCompleted({ordem, {}, {}, {}});
    }

    const ResultSet failed = m_conexao.query(falhasSql + guia + ofBranch(m_conexao) + desdeSql + since + porOrdemSql);
    for (int row = 0; row < failed.rowCount(); ++row) {
        const QueueEntry entry{failed.text(row, QStringLiteral("Ordem_Bandeli")),
                               failed.text(row, QStringLiteral("Ordem_Registro")),
                               failed.text(row, QStringLiteral("Template_Tipo")),
                               failed.text(row, QStringLiteral("ID_Template"))};
        // An entry already being followed is skipped, so a live job is not also reported as
        // failed.
        if (inFlight(entry.ordem))
            continue;
        const QString estado = failed.text(row, QStringLiteral("Estado"));
        QString reason = failed.text(row, QStringLiteral("Motivo"));
        if (reason.isEmpty())
            reason = estado;
        // A job a person cancelled stays a decision across a restart.
        const bool canceled = estado == Spooler::stateName(Spooler::Job::State::Canceled);
        // Canceled keeps the person's decision; an empty Motivo was replaced by the state name,
        // and every other state counts as printer unavailable.
        if (onFailed)
            onFailed(entry, {canceled ? PrintOutcome::Canceled : PrintOutcome::PrinterUnavailable, reason});
    }
    if (onChanged)
        onChanged();
}

// Decides in order: entry gone, entry marked at or after the send, PDF file written or not, no
// spooler, spooler lookup by id or by title; only a job the spooler still has is followed again.
void PrintJobs::settleUnfinished(const Followed &job, const QDateTime &sent)
{
    const StoredEntry stored = StoredEntry::read(m_conexao, job.entry.ordem);
    if (!stored.exists) {
        endRow(job.row, stateLost, QStringLiteral("o registro não está mais na fila"));
        return;
    }
    // A mark at or after Enviado means the earlier run finished this print; the row is closed
    // without onCompleted, since the entry is already marked.
    if (stored.impresso.isValid() && stored.impresso >= sent) {
        endRow(job.row, stateCompleted, QString());
        return;
    }
    // Sent at 10:00:00 gives from 09:58:00, so a file or job stamped up to 120 seconds before the
    // database's send time still counts.
    const QDateTime from = sent.addSecs(-clockSlackSeconds);
    if (isPdfPrinter(job.printer)) {
        if (pdfWritten(job.printer, job.title, from)) {
            endRow(job.row, stateCompleted, QString());
            logLine(QStringLiteral("Guia %1: entry %2 was written as PDF before the restart; marked now")
                        .arg(m_guia)
                        .arg(job.entry.ordem));
            if (onCompleted)
                onCompleted(job.entry);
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
    // Trabalho 0 means the id was never written, so the job is searched for by title among the
    // jobs since from.
    const Spooler::Job known = job.jobId > 0 ? spooler->job(job.printer, job.jobId)
                                             : spooler->findJob(job.printer, job.title, from);
    if (known.id == 0) {
        printAgain(job, QStringLiteral("o spooler não tem o trabalho na impressora %1").arg(job.printer));
        return;
    }
    Followed followed = job;
    followed.jobId = known.id;
    // The wait restarts now, so the stall time counts from this restart rather than from the
    // original send.
    followed.since = Clock::current().now();
    followed.state = Spooler::stateName(known.state);
    // The id found by title is written back so a later restart can ask by id.
    if (job.jobId == 0)
        m_conexao.execute(trabalhoSql + QString::number(known.id) + whereOrdem + QString::number(job.row));
    logLine(QStringLiteral("Guia %1: entry %2 has job %3 on %4 from before the restart; followed")
                .arg(m_guia)
                .arg(job.entry.ordem)
                .arg(known.id)
                .arg(job.printer));
    startFollowing(followed);
}

// Ends the row as lost before reporting, so it is not unfinished at the next start; the notice
// warns that the document may come out twice.
void PrintJobs::printAgain(const Followed &job, const QString &why)
{
    endRow(job.row, stateLost, why);
    logLine(QStringLiteral("Guia %1: entry %2 is printed again after the restart: %3").arg(m_guia).arg(job.entry.ordem, why));
    UserDialogs::current().notice(
        QStringLiteral("%1 será impresso de novo: a impressão anterior foi interrompida e %2. Pode sair em duplicidade.")
            .arg(describe(job.entry), why));
    if (onFailed)
        onFailed(job.entry, {PrintOutcome::PrinterUnavailable, why});
}

// Matches files named anything, "_", the title's stem and ".pdf", or the same with "-" and
// anything before ".pdf", in the folder after "PDF:".
bool PrintJobs::pdfWritten(const QString &printer, const QString &title, const QDateTime &since)
{
    const QDir folder(printer.mid(4));
    const QString stem = fileStem(title);
    const QStringList files = folder.entryList(
        {QStringLiteral("*_") + stem + QStringLiteral(".pdf"), QStringLiteral("*_") + stem + QStringLiteral("-*.pdf")},
        QDir::Files);
    for (const QString &file : files) {
        // The folder names each file after the time it wrote it.
        const QDateTime written = QDateTime::fromString(file.left(19), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        // The first 19 characters must parse as yyyyMMdd-HHmmss-zzz (8+1+6+1+3) and be at or after
        // since; an older file of the same title does not count.
        if (written.isValid() && written >= since)
            return true;
    }
    return false;
}
