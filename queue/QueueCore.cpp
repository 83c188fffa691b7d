/*
 * Holds the work both queues share: the print question, building a print request from an entry and
 * running it through MarkedPrint, and what follows from PrintJobs' answers. A completed job marks
 * its entry, and a mark that fails is kept in m_unmarked for a later retry. A failed or canceled
 * job is recorded in m_failures, with a notice only when the cause is new. Each tick first catches
 * up (reconciliation, retried marks), then waits while the printer holds too many of our jobs. It
 * then takes the first entry whose stored row still waits. m_failures also annotates the refilled
 * lists and feeds the status line.
 */
#include "QueueCore.h"

#include "MarkedPrint.h"
#include "ProgramState.h"
#include "QueueNotices.h"
#include "connection/SqlValues.h"
#include "connection/Conexao.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/TimerSwitch.h"
#include "util/UserDialogs.h"

#include <QTimer>

#include <utility>

namespace {
// The printed lists' range of queuing days and their order.
const QString impressosAte = QStringLiteral("    and R.Gerada < ");
const QString impressosOrdem = QStringLiteral(" Order by R.Gerada Desc ");

// The customer of an ERP document, for the print question.
const QString clienteSql = QStringLiteral(
    " Select C.Nome  From M7_Real..Movimento M  Inner Join M7_Real..Cli_For C    On C.Ordem = M.Ordem_Cli_For  Where M.Ordem = ");
}

// The search, list and print timers repeat every 5, 8 and 4 seconds; drain, at 0 ms and
// single-shot, fires once on the event loop's next pass after each start.
void connectQueueTimers(QObject *owner, const QueueTimers &timers, const QueueHandlers &handlers)
{
    connectTimer(timers.search, 5000, owner, handlers.search);
    connectTimer(timers.list, 8000, owner, handlers.list);
    connectTimer(timers.print, 4000, owner, handlers.print);
    connectTimer(timers.drain, 0, owner, handlers.drain);
    timers.drain.setSingleShot(true);
}

QueueCore::QueueCore(Conexao &conexao, ProgramState &state, ReportPrinting &printing, int guia, StillWaits stillWaits,
                     Hooks hooks)
    : m_conexao(conexao), m_state(state), m_printing(printing), m_guia(guia),
      m_name(QStringLiteral("Guia %1").arg(guia)), m_stillWaits(stillWaits), m_mark(std::move(hooks.mark)),
      m_jobs(conexao, guia)
{
    // The marked hook runs only when the mark reached the database; a failed mark leaves the entry
    // in m_unmarked instead.
    m_jobs.onCompleted = [this, marked = std::move(hooks.marked)](const QueueEntry &entry) {
        if (jobCompleted(entry))
            marked();
    };
    m_jobs.onFailed = [this](const QueueEntry &entry, const PrintOutcome &outcome) { jobFailed(entry, outcome); };
    m_jobs.onChanged = std::move(hooks.changed);
}

const QString &QueueCore::printer() const
{
    // Any guia other than 1 takes queue 2's printer.
    return m_guia == 1 ? m_state.Impressora_Guia1 : m_state.Impressora_Guia2;
}

bool QueueCore::jobCompleted(const QueueEntry &entry)
{
    try {
        // When m_mark throws, printed() is never reached, so the entry's failure record stays as
        // it was.
        m_mark(entry.ordem);
        m_failures.printed(entry.ordem);
        return true;
    } catch (const AppError &error) {
        // The paper is out: never printed again; the mark is retried.
        m_unmarked.add(entry.ordem);
        logLine(QStringLiteral("%1: entry %2 printed but its mark failed (%3); retried at the next tick")
                    .arg(m_name, entry.ordem, error.message()));
        UserDialogs::current().notice(unmarkedNotice(entry));
        return false;
    }
}

void QueueCore::jobFailed(const QueueEntry &entry, const PrintOutcome &outcome)
{
    if (outcome.status == PrintOutcome::Canceled) {
        // A person's decision: said once, and not retried by itself.
        const PrintFailures::Failure *known = m_failures.find(entry.ordem);
        // Read before record() updates the entry, so a second cancel of the same entry shows no
        // notice.
        const bool told = known && known->canceled();
        m_failures.record(m_conexao, entry, outcome, Clock::current().now());
        if (!told)
            UserDialogs::current().notice(canceledNotice(entry, outcome));
        return;
    }
    // Pending again, retried like any printer fault.
    const bool known = !m_failures.cause().isEmpty() && PrintFailures::sameCause(m_failures.causeOutcome(), outcome);
    m_failures.record(m_conexao, entry, outcome, Clock::current().now());
    if (!known)
        UserDialogs::current().notice(failureNotice(entry, outcome));
}

PrintOutcome QueueCore::print(QueueEntry &entry, bool reimpressao, const QueuePrintTimers &timers,
                              bool recordFailure, bool marks)
{
    PrintRequest request;
    request.preview = m_state.CkBoxPreview;
    request.itemId = entry.idTemplate;
    request.ordemRegistro = entry.registro;
    request.printer = printer();
    request.reimpressao = reimpressao;
    request.document = QStringLiteral("%1 registro %2 (%3 %4)").arg(m_name, entry.ordem, entry.templateTipo, entry.registro);

    MarkedPrint marked{m_conexao, m_unmarked, m_failures, m_name, &m_jobs};
    // With marks false, an empty Mark is handed over in place of m_mark.
    return marked.run(m_printing, request, timers, entry, recordFailure, marks ? m_mark : Mark());
}

bool QueueCore::printable(const QueueEntry &entry, const QDateTime &now) const
{
    // An entry is printable only when m_failures does not hold it and no job of it is still
    // followed.
    return !m_failures.isHeld(entry, now) && !m_jobs.inFlight(entry.ordem);
}

void QueueCore::releaseChangedTemplates()
{
    m_failures.releaseChangedTemplates(m_conexao);
}

void QueueCore::tick(const Tick &queue)
{
    // catchUp comes first, so a restart's rows are settled before the first print, and failed
    // marks are retried even while the printer is full.
    catchUp();
    // The next print waits for one of our jobs at the printer to end.
    if (printerFull())
        return;
    // passed counts the entries passed over so far. If the first two were printed elsewhere,
    // next(0) and next(1) are passed over and next(2) is printed; the loop ends at the first print
    // or when next gives none.
    for (int passed = 0;; ++passed) {
        std::optional<QueueEntry> entry = queue.next(passed);
        if (!entry)
            return;
        // Reprints go straight to print; only the other entries are checked against their stored
        // row.
        if (!entry->reimpressao) {
            const Recheck check = recheck(*entry);
            if (!check.waiting()) {
                queue.passedOver(*entry, check);
                continue;
            }
        }
        queue.print(*entry);
        return;
    }
}

void QueueCore::catchUp()
{
    // Reconciliation waits while the queues may not run (ending, or another console holds the
    // claim); retrying marks does not.
    if (m_state.queuesMayRun())
        m_jobs.reconcileOnce();
    m_unmarked.retry([this](const QString &ordem) {
        m_mark(ordem);
        logLine(QStringLiteral("%1: entry %2 marked printed at the retry").arg(m_name, ordem));
    });
}

QueueCore::Recheck QueueCore::recheck(const QueueEntry &entry)
{
    Recheck check;
    // A followed job answers without reading the database.
    if (m_jobs.inFlight(entry.ordem)) {
        logLine(QStringLiteral("%1: entry %2 not printed: its job is at the printer").arg(m_name, entry.ordem));
        check.result = Recheck::AtPrinter;
        return check;
    }
    check.stored = StoredEntry::read(m_conexao, entry.ordem);
    // m_stillWaits is the queue's own StoredEntry predicate, called on the row just read.
    if ((check.stored.*m_stillWaits)())
        return check;
    check.result = Recheck::NotWaiting;
    // The entry no longer waits, so its failure record is dropped.
    m_failures.forget(entry.ordem);
    logLine(QStringLiteral("%1: entry %2 (%3 %4) not printed: %5")
                .arg(m_name, entry.ordem, entry.templateTipo, entry.registro,
                     check.stored.exists
                         ? QStringLiteral("already printed at ") + check.stored.impresso.toString(Qt::ISODate)
                         : QStringLiteral("no longer in the queue")));
    return check;
}

QString QueueCore::statusLine(int waiting, int waitingAtStall) const
{
    // A stalled job comes first, then a stopped printer behind the current failure cause, and only
    // then the ordinary status line.
    if (const auto stall = m_jobs.stalled())
        return stoppedPrinterLine(stall->printer, stall->reason, waitingAtStall);
    const PrintOutcome &cause = m_failures.causeOutcome();
    if (!m_failures.cause().isEmpty() && cause.printerStopped)
        return stoppedPrinterLine(cause.jobPrinter, cause.printerState.isEmpty() ? cause.reason : cause.printerState,
                                  waiting);
    return queueStatusLine(m_failures.cause(), waiting);
}

QString QueueCore::customerOf(const ResultSet &rows, int row)
{
    // The ERP document's key: "Ordem_Registro" where the list has it (queue
    // 1's "Registro" is a service order's number for "2_1"), else queue 2's
    // "Registro", which is that key.
    const QString registro = rows.text(row, rows.hasColumn(QStringLiteral("Ordem_Registro")) ? QStringLiteral("Ordem_Registro")
                                                                                             : QStringLiteral("Registro"));
    // A value that is not a key gives no customer and sends no statement.
    if (!SqlValues::isKey(registro))
        return QString();
    try {
        return m_conexao.query(clienteSql + SqlValues::key(registro)).text(0, QStringLiteral("Nome")).trimmed();
    } catch (const AppError &error) {
        logLine(QStringLiteral("%1: customer of document %2 not read: %3").arg(m_name, registro, error.message()));
        return QString();
    }
}

std::optional<QueueEntry> QueueCore::confirmedRow(const ResultSet &rows, int row)
{
    // A row outside the list gives nothing, and no question is asked.
    if (row < 0 || row >= rows.rowCount())
        return std::nullopt;
    QueueEntry entry = QueueEntry::fromRow(rows, row);
    const QString question = printQuestion(entry, customerOf(rows, row), printer(), m_state.CkBoxPreview);
    if (!UserDialogs::current().question(question, perguntaTitulo))
        return std::nullopt;
    return entry;
}

std::optional<QueueEntry> QueueCore::confirmedReprint(const ResultSet &rows, int row, QTimer &search, QTimer &list)
{
    // Both timers are switched off before the question is asked, whatever the answer.
    switchOff(search);
    switchOff(list);
    return confirmedRow(rows, row);
}

QString QueueCore::impressosStatement(const QString &select, const QDate &first, const QDate &last)
{
    // The day range sits between the select and the order, which puts the newest queuing first.
    return select + SqlValues::dayRange(first, impressosAte, last) + impressosOrdem;
}

void QueueCore::refill(ResultSet &list, const QString &statement, bool annotated,
                       const std::function<void()> &changed)
{
    // The list is emptied first, as its query is closed before it runs
    // again; after an error it stays empty.
    list = ResultSet();
    try {
        const ResultSet rows = m_conexao.query(statement);
        // Annotated lists carry the failures m_failures knows about.
        list = annotated ? m_failures.annotate(rows) : rows;
    } catch (...) {
        // changed runs on both paths, so the view shows the emptied list before the error goes on
        // to the caller.
        changed();
        throw;
    }
    changed();
}
