#include "Guia1.h"

#include "ProgramState.h"
#include "MarkedPrint.h"
#include "QueueNotices.h"
#include "QueuePrint.h"
#include "connection/SqlValues.h"
#include "StoredEntry.h"
#include "connection/Conexao.h"
#include "ReportPrinting.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/ErrorNotices.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/TimerSwitch.h"
#include "util/UserDialogs.h"

#include <QScopeGuard>

#include <exception>
#include <functional>

namespace {
// Settled sales of the chosen day without a "1_1" entry, latest first.
const QString buscarPedidosSql = QStringLiteral(
    " Set DateFormat dmy;  Select     M.Sequencia,     M.Qtde_Total_Prod Qtde_Produto,     M.Preco_Final_Somado,     Convert(Varchar,Data_Efetivado_Financeiro,103) Data,     M.Ordem Ordem_Registro,     M.Ordem_Funcionario_Efetivacao_Financeiro Ordem_Usuario     From M7_Real..Movimento M       Inner Join M7_Real..Financeiro_Contas FC         On M.Ordem_Financeiro = FC.Ordem       Inner Join M7_Real..Funcionarios F         On M.Ordem_Vendedor1 = F.Ordem       Inner Join M7_Real..Cli_For C         On M.Ordem_Cli_For = C.Ordem       Left Join VX_Principal..VX_Bandeli_Registros BR         On M.Ordem = BR.Ordem_Registro           and BR.Template_Tipo = '1_1'     where 1=1       and M.Tipo_Operacao in( 'VPC','VPC','VND' )       and M.Ordem_Filial = 1       and Desefetivado_Financeiro = 0       and M.Desefetivado_Estoque = 0       and M.Efetivado_Financeiro = 1  and M.Data_Efetivado_Financeiro >= ");
// The day is a half-open range on the column itself, so that an index on
// it can serve the test; the upper bound is the start of the next day.
const QString buscarPedidosAte = QStringLiteral(" and M.Data_Efetivado_Financeiro < ");
const QString buscarPedidosSemRegistro = QStringLiteral(" and BR.Ordem Is Null   ");
const QString buscarPedidosOrdem = QStringLiteral(" Order by M.Data_Efetivado_Financeiro Desc ");

// One "1_1" entry; Gerada, Impresso and Prioridade take the table's defaults.
const QString inserirPedidoSql = QStringLiteral(
    " Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,Ordem_Registro,  Quantidade,Versao)  Values (1,1,'1_1',");
const QString inserirPedidoFim = QStringLiteral("); ");
const QString quantidade = QStringLiteral("1");

// Unprinted entries of branch 1 queued on the chosen day, whatever their
// queue, lowest Prioridade first, then the most recently queued.
const QString pendentesSql = QStringLiteral(
    " Set DateFormat dmy;   Select R.Ordem,R.Gerada,R.Template_Tipo,R.Ordem_Registro,   Case When R.Template_Tipo = '1_1' Then M.Ordem        When R.Template_Tipo = '2_1' Then OS.Numero     Else R.Ordem_Registro   End Registro,   T.ID_Template   From VX_PRINCIPAL..VX_Bandeli_Registros R   Inner Join VX_PRINCIPAL..VX_Bandeli_Template T     On T.Template_Tipo = R.Template_Tipo   Left Join M7_Real..Movimento M     On M.Ordem = R.Ordem_Registro       and T.Template_Tipo = '1_1'   Left Join M7_Real..Movimento_Ordem_Servico OS     On OS.Ordem_Movimento = R.Ordem_Registro       and R.Template_Tipo = '2_1'   Where 1 = 1     and R.Ordem_Filial = 1     and R.Impresso is Null     and R.Gerada >= ");
const QString pendentesAte = QStringLiteral("     and R.Gerada < ");
const QString pendentesOrdem = QStringLiteral(" Order by R.Prioridade Asc, R.Gerada Desc ");

// Printed entries of branch 1 queued from the first day up to the end of
// the last one.
const QString impressosSql = QStringLiteral(
    " Set DateFormat dmy;   Select R.Ordem,R.Gerada,R.Template_Tipo,R.Ordem_Registro,   Case When R.Template_Tipo = '2_1'    Then OS.Numero     Else R.Ordem_Registro   End Registro,   T.ID_Template   From VX_PRINCIPAL..VX_Bandeli_Registros R   Inner Join VX_PRINCIPAL..VX_Bandeli_Template T      On R.Template_Tipo = T.Template_Tipo   Left Join M7_Real..Movimento_Ordem_Servico OS     On OS.Ordem_Movimento = R.Ordem_Registro   Where 1 = 1     and R.Ordem_Filial = 1     and R.Impresso is not Null     and R.Gerada >= ");
const QString impressosAte = QStringLiteral("    and R.Gerada < ");
const QString impressosOrdem = QStringLiteral(" Order by R.Gerada Desc ");

const QString marcarImpressoSql = QStringLiteral(
    " Update VX_Principal..VX_Bandeli_Registros  Set Impresso = GetDate()  Where Ordem = ");


// A value the insert cannot take (a null key) is an error of the insert
// like one the server reports: the user sees the same "Erro: " box before
// the error goes on to the handler's guard.
QString insertStatement(const std::function<QString()> &build)
{
    try {
        return build();
    } catch (const AppError &error) {
        ErrorNotices::error(QStringLiteral("Erro: ") + error.message());
        throw;
    }
}
}

QString Guia1::buscarPedidosStatement(const QDate &day)
{
    return buscarPedidosSql + SqlValues::quotedDate(day) + buscarPedidosAte + SqlValues::quotedDate(day.addDays(1))
        + buscarPedidosSemRegistro + buscarPedidosOrdem;
}

QString Guia1::pendentesStatement(const QDate &day)
{
    return pendentesSql + SqlValues::quotedDate(day) + pendentesAte + SqlValues::quotedDate(day.addDays(1))
        + pendentesOrdem;
}

QString Guia1::impressosStatement(const QDate &first, const QDate &last)
{
    return impressosSql + SqlValues::quotedDate(first) + impressosAte + SqlValues::quotedDate(last.addDays(1))
        + impressosOrdem;
}

Guia1::Guia1(Conexao &conexao, ProgramState &state, ReportPrinting &printing, QObject *parent)
    : QObject(parent), m_conexao(conexao), m_state(state), m_printing(printing), m_jobs(conexao, 1)
{
    connectTimer(TimeGuia1Buscar_Ped, 5000, this, [this] { TimeGuia1Buscar_PedTimer(); });
    connectTimer(TimeGuia1Listar_Reg, 8000, this, [this] { TimeGuia1Listar_RegTimer(); });
    connectTimer(TimeAuto_Impressora1, 4000, this, [this] { TimeAuto_Impressora1Timer(); });
    connectTimer(m_drain, 0, this, [this] { drain(); });
    m_drain.setSingleShot(true);
    m_jobs.onCompleted = [this](const Entry &entry) { jobCompleted(entry); };
    m_jobs.onFailed = [this](const Entry &entry, const PrintOutcome &outcome) { jobFailed(entry, outcome); };
    // Only a job that completed lets the next one start at once: one that
    // failed waits for the next cycle, as any printer fault does, so a
    // printer that refuses everything is not sent jobs in a loop.
    m_jobs.onChanged = [this] {
        refreshPendentes();
        emit statusChanged();
    };
}

void Guia1::Buscar_Pedidos_Guia1()
{
    const QDate day = DtGuia1RegPendentes;
    if (m_lastSearchDay.isValid() && m_lastSearchDay == day.addDays(-1)) {
        const ResultSet ended = m_conexao.query(buscarPedidosStatement(m_lastSearchDay));
        if (!ended.isEmpty())
            Inserir_Pedido_Guia1(ended);
    }
    m_lastSearchDay = day;
    const ResultSet qry = m_conexao.query(buscarPedidosStatement(day));
    if (!qry.isEmpty())
        Inserir_Pedido_Guia1(qry);
}

void Guia1::Inserir_Pedido_Guia1(const ResultSet &qry)
{
    for (int row = 0; row < qry.rowCount(); ++row) {
        const QString usuario = qry.text(row, QStringLiteral("Ordem_Usuario"));
        const QString registro = qry.text(row, QStringLiteral("Ordem_Registro"));
        m_gerais.ExecuteQry(m_conexao, insertStatement([&] {
            return inserirPedidoSql + SqlValues::key(usuario) + QLatin1Char(',') + SqlValues::key(registro)
                + QLatin1Char(',') + quantidade + QLatin1Char(',') + SqlValues::quoted(m_state.Versao) + inserirPedidoFim;
        }));
        ++m_queued;
        m_listFresh = false;
        logLine(QStringLiteral("Guia 1: sale %1 queued (1_1)").arg(registro));
    }
}

void Guia1::Listar_Registros_Nao_Impressos_Guia1()
{
    const bool printAuto = CBoxGuia1PrintAuto;
    const QDate today = Clock::current().today();
    const QString statement = pendentesStatement(DtGuia1RegPendentes);

    m_pendentesStatement = statement;
    // A template saved again since an entry failed lets it print now.
    m_failures.releaseChangedTemplates(m_conexao);
    refreshPendentes();
    // Entries held back by a failed print stay listed; the first of the
    // others is the current entry.
    if (!selectCurrent()) {
        switchOff(TimeAuto_Impressora1);
        return;
    }

    // The days are compared as dates: the automatic print must not depend
    // on how the workstation writes a date.
    if (printAuto) {
        if (DtGuia1RegPendentes == today)
            switchOn(TimeAuto_Impressora1);
        else
            switchOff(TimeAuto_Impressora1);
    }
}

void Guia1::Listar_Registros_Impressos_Guia1()
{
    const QString statement = impressosStatement(DtGuia1RegImpressos1, DtGuia1RegImpressos2);
    m_impressos = ResultSet();
    try {
        m_impressos = m_conexao.query(statement);
    } catch (...) {
        emit impressosChanged();
        throw;
    }
    emit impressosChanged();
}

void Guia1::TimeGuia1Buscar_PedTimer()
{
    if (!m_state.queuesMayRun())
        return;
    const qint64 queuedBefore = m_queued;
    Buscar_Pedidos_Guia1();
    // A sale just settled prints now, not after the next list tick and the
    // print timer's interval: the search's cadence alone sets how soon
    // paper comes. The list tick still lists as before.
    if (m_queued > queuedBefore)
        scheduleDrain();
}

void Guia1::TimeGuia1Listar_RegTimer()
{
    if (m_state.queuesMayRun())
        m_jobs.reconcileOnce();
    retryMarks();
    Listar_Registros_Nao_Impressos_Guia1();
    Listar_Registros_Impressos_Guia1();
    Contar_Pendentes_Anteriores_Guia1();
}

void Guia1::Contar_Pendentes_Anteriores_Guia1()
{
    const EarlierPending anteriores = EarlierPending::read(m_conexao, Clock::current().today());
    if (anteriores.count != m_anteriores.count || anteriores.oldestDay != m_anteriores.oldestDay) {
        m_anteriores = anteriores;
        if (anteriores.count > 0)
            logLine(QStringLiteral("Guia 1: %1 entries pending from earlier days, oldest %2")
                        .arg(anteriores.count)
                        .arg(anteriores.oldestDay.toString(Qt::ISODate)));
        emit anterioresChanged();
    }
}

void Guia1::TimeAuto_Impressora1Timer()
{
    switchOff(TimeAuto_Impressora1);
    if (!m_state.queuesMayRun())
        return;
    m_jobs.reconcileOnce();
    // Nothing is selected once the current entry has been printed (by a
    // double-click meanwhile); the next listing selects the next one.
    if (Ordem_Bandeli.isEmpty())
        return;
    // The printer has as many of our jobs as it may hold: the next print
    // waits for one of them to end.
    if (m_jobs.full(m_state.Impressora_Guia1))
        return;
    retryMarks();
    Entry entry{Ordem_Bandeli, Ordem_Registro, Template_Tipo, ID_Template};
    // An entry printed meanwhile (by queue 2, say) is passed over with a
    // log line, and the next one is taken in the same tick.
    for (int passed = 0; !stillPending(entry, true); ++passed) {
        refreshPendentes();
        if (passed > m_pendentes.rowCount() || !selectCurrent())
            return;
        entry = {Ordem_Bandeli, Ordem_Registro, Template_Tipo, ID_Template};
    }
    switchOff(TimeGuia1Listar_Reg);

    const PrintOutcome outcome = print(entry, true);
    Template_Tipo = entry.templateTipo;
    refreshPendentes();
    if (outcome.marksPrinted()) {
        m_listFresh = true;
        scheduleDrain();
    }
}

void Guia1::scheduleDrain()
{
    if (CBoxGuia1PrintAuto && DtGuia1RegPendentes == Clock::current().today() && !m_drain.isActive())
        m_drain.start();
}

void Guia1::drain()
{
    if (!CBoxGuia1PrintAuto || DtGuia1RegPendentes != Clock::current().today() || !m_state.queuesMayRun()
        || m_jobs.full(m_state.Impressora_Guia1))
        return;
    // Also before the first list tick: the list is today's. Right after a
    // print the list was just read again; it is not read a second time.
    const QString statement = pendentesStatement(DtGuia1RegPendentes);
    if (!m_listFresh || statement != m_pendentesStatement) {
        m_pendentesStatement = statement;
        refreshPendentes();
    }
    m_listFresh = false;
    if (selectCurrent())
        TimeAuto_Impressora1Timer();
}

void Guia1::jobCompleted(const Entry &entry)
{
    try {
        markPrinted(entry.ordem);
        m_failures.printed(entry.ordem);
        m_listFresh = false;
        scheduleDrain();
    } catch (const AppError &error) {
        // The paper is out: never printed again; the mark is retried.
        m_unmarked.add(entry.ordem);
        logLine(QStringLiteral("Guia 1: entry %1 printed but its mark failed (%2); retried at the next tick")
                    .arg(entry.ordem, error.message()));
        UserDialogs::current().notice(unmarkedNotice(entry));
    }
}

void Guia1::jobFailed(const Entry &entry, const PrintOutcome &outcome)
{
    const QString before = m_failures.cause();
    m_failures.record(m_conexao, entry, outcome, Clock::current().now());
    if (before != outcome.reason)
        UserDialogs::current().notice(failureNotice(entry, outcome));
}

bool Guia1::selectCurrent()
{
    const int printable = firstPrintableRow();
    ResultSet earlier;
    int earlierRow = -1;
    const QDate today = Clock::current().today();
    if (printable < 0 && CBoxGuia1PrintAuto && DtGuia1RegPendentes == today) {
        // Left over from the days before (a program that ran past midnight,
        // or was closed with entries waiting): in each day's own order.
        const QDateTime now = Clock::current().now();
        for (int back = earlierDaysHorizon; back >= 1 && earlierRow < 0; --back) {
            earlier = m_conexao.query(pendentesStatement(today.addDays(-back)));
            for (int row = 0; row < earlier.rowCount() && earlierRow < 0; ++row) {
                const Entry entry = Entry::fromRow(earlier, row);
                if (!m_failures.isHeld(entry, now) && !m_jobs.inFlight(entry.ordem))
                    earlierRow = row;
            }
        }
    }
    if (printable < 0 && earlierRow < 0) {
        Ordem_Bandeli.clear();
        return false;
    }
    const Entry first = printable >= 0 ? Entry::fromRow(m_pendentes, printable) : Entry::fromRow(earlier, earlierRow);
    Ordem_Bandeli = first.ordem;
    Ordem_Registro = first.registro;
    Template_Tipo = first.templateTipo;
    ID_Template = first.idTemplate;
    return true;
}

void Guia1::DBGridGuia1PendentesDblClick(int row)
{
    if (row < 0 || row >= m_pendentes.rowCount()) {
        resumeTimers();
        return;
    }
    // The row is taken now: a list tick while the question is open may
    // refill the grid.
    Entry entry = Entry::fromRow(m_pendentes, row);
    if (!UserDialogs::current().question(perguntaTexto, perguntaTitulo)) {
        resumeTimers();
        return;
    }
    // The automatic print may have printed it while the question was open.
    retryMarks();
    if (!stillPending(entry)) {
        resumeTimers();
        refreshPendentes();
        return;
    }
    print(entry, true);
    refreshPendentes();
}

void Guia1::DBGridGuia1ImpressosDblClick(int row)
{
    switchOff(TimeGuia1Buscar_Ped);
    switchOff(TimeGuia1Listar_Reg);
    if (row < 0 || row >= m_impressos.rowCount()) {
        resumeTimers();
        return;
    }
    Entry entry = Entry::fromRow(m_impressos, row);
    if (!UserDialogs::current().question(perguntaTexto, perguntaTitulo)) {
        resumeTimers();
        return;
    }
    try {
        retryMarks();
    } catch (...) {
        resumeTimers();
        throw;
    }
    // A reprint from this list leaves Impresso as it was.
    print(entry, false);
}

PrintOutcome Guia1::print(Entry &entry, bool marks)
{
    PrintRequest request;
    request.preview = m_state.CkBoxPreview;
    request.itemId = entry.idTemplate;
    request.ordemRegistro = entry.registro;
    request.printer = m_state.Impressora_Guia1;
    request.reimpressao = m_state.Reimpressao;
    request.document = QStringLiteral("Guia 1 registro %1 (%2 %3)").arg(entry.ordem, entry.templateTipo, entry.registro);

    const QueuePrintTimers timers{{&TimeGuia1Buscar_Ped, &TimeGuia1Listar_Reg}, {&TimeGuia1Buscar_Ped, &TimeGuia1Listar_Reg}};
    // Reported whatever happens, the mark's error included.
    const auto changed = qScopeGuard([this] { emit statusChanged(); });
    std::function<void(const QString &)> mark;
    if (marks)
        mark = [this](const QString &ordem) { markPrinted(ordem); };
    MarkedPrint marked{m_conexao, m_unmarked, m_failures, QStringLiteral("Guia 1"), &m_jobs};
    const PrintOutcome outcome = marked.run(m_printing, request, timers, entry, marks, mark);
    // At the printer now: the automatic print takes the next one.
    if (m_jobs.inFlight(entry.ordem) && entry.ordem == Ordem_Bandeli)
        Ordem_Bandeli.clear();
    return outcome;
}

void Guia1::retryMarks()
{
    m_unmarked.retry([this](const QString &ordem) {
        markPrinted(ordem);
        logLine(QStringLiteral("Guia 1: entry %1 marked printed at the retry").arg(ordem));
    });
}

bool Guia1::stillPending(const Entry &entry, bool quiet)
{
    if (m_jobs.inFlight(entry.ordem)) {
        logLine(QStringLiteral("Guia 1: entry %1 not printed: its job is at the printer").arg(entry.ordem));
        if (entry.ordem == Ordem_Bandeli)
            Ordem_Bandeli.clear();
        if (!quiet)
            UserDialogs::current().notice(
                QStringLiteral("O registro %1 (%2 %3) já está na impressora e não será enviado de novo.")
                    .arg(entry.ordem, entry.templateTipo, entry.registro));
        return false;
    }
    const StoredEntry stored = StoredEntry::read(m_conexao, entry.ordem);
    if (stored.neverPrinted())
        return true;
    m_failures.forget(entry.ordem);
    if (entry.ordem == Ordem_Bandeli)
        Ordem_Bandeli.clear();
    logLine(QStringLiteral("Guia 1: entry %1 (%2 %3) not printed: %4")
                .arg(entry.ordem, entry.templateTipo, entry.registro,
                     stored.exists ? QStringLiteral("already printed at ") + stored.impresso.toString(Qt::ISODate)
                                   : QStringLiteral("no longer in the queue")));
    if (!quiet)
        UserDialogs::current().notice(alreadyPrintedNotice(entry, stored));
    return false;
}

int Guia1::firstPrintableRow() const
{
    const QDateTime now = Clock::current().now();
    for (int row = 0; row < m_pendentes.rowCount(); ++row) {
        const Entry entry = Entry::fromRow(m_pendentes, row);
        if (!m_failures.isHeld(entry, now) && !m_jobs.inFlight(entry.ordem))
            return row;
    }
    return -1;
}

QString Guia1::statusLine() const
{
    const int waiting = m_pendentes.rowCount();
    if (const auto stall = m_jobs.stalled())
        return stoppedPrinterLine(stall->printer, stall->reason, waiting);
    const PrintOutcome &cause = m_failures.causeOutcome();
    if (!m_failures.cause().isEmpty() && cause.printerStopped)
        return stoppedPrinterLine(cause.jobPrinter, cause.printerState.isEmpty() ? cause.reason : cause.printerState,
                                  waiting);
    return queueStatusLine(m_failures.cause(), waiting);
}

void Guia1::markPrinted(const QString &ordem)
{
    m_conexao.execute(marcarImpressoSql + SqlValues::key(ordem));
    logLine(QStringLiteral("Guia 1: entry %1 marked printed").arg(ordem));
    // Once printed, the entry is no longer the automatic print's to print.
    if (ordem == Ordem_Bandeli)
        Ordem_Bandeli.clear();
}

void Guia1::refreshPendentes()
{
    if (m_pendentesStatement.isEmpty())
        return;
    // The grid is emptied first, as the list's query is closed before it
    // runs again; after an error it stays empty.
    m_pendentes = ResultSet();
    try {
        m_pendentes = m_failures.annotate(m_conexao.query(m_pendentesStatement));
    } catch (...) {
        emit pendentesChanged();
        throw;
    }
    emit pendentesChanged();
    emit statusChanged();
}

void Guia1::resumeTimers()
{
    switchOn(TimeGuia1Buscar_Ped);
    switchOn(TimeGuia1Listar_Reg);
}
