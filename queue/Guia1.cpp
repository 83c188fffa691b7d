#include "Guia1.h"

#include "PrintFailures.h"
#include "ProgramState.h"
#include "QueueNotices.h"
#include "QueueBranch.h"
#include "QueuePrint.h"
#include "StoredEntry.h"
#include "connection/Conexao.h"
#include "connection/SqlValues.h"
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

// One "1_1" entry of the branch; Gerada, Impresso and Prioridade take the
// table's defaults.
const QString inserirPedidoSql = QStringLiteral(
    " Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,Ordem_Registro,  Quantidade,Versao)  Values (1,");
const QString inserirPedidoCodigo = QStringLiteral(",'1_1',");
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

// Open orders are queue 2's: printed on its printer, their lines marked
// with them. Queue 1 lists them while they wait, and prints one only when
// a person double-clicks it.
const QString templateTipoPedido = QStringLiteral("1_2");
const QString aguardaGuia2 = QStringLiteral("aguarda a Guia 2");

bool isQueue2s(const QueueEntry &entry) { return entry.templateTipo == templateTipoPedido; }

// The pending rows with queue 2's entries said to be its own in "Falha":
// what became of queue 2's print of it (failed, cancelled), else that it
// waits for queue 2; a failure of its print here says more and stays.
ResultSet markQueue2s(const ResultSet &rows, const PrintFailures *guia2)
{
    const int falha = rows.columnIndex(PrintFailures::columnName);
    if (falha < 0)
        return rows;
    QList<QVariantList> marked = rows.rows();
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (!isQueue2s(QueueEntry::fromRow(rows, row)) || !rows.text(row, PrintFailures::columnName).isEmpty())
            continue;
        const QString said = guia2 ? guia2->said(rows.text(row, QStringLiteral("Ordem"))) : QString();
        marked[row][falha] = said.isEmpty() ? aguardaGuia2 : said;
    }
    return ResultSet(rows.columns(), marked, rows.rowsAffected());
}

const QString marcarImpressoSql = QStringLiteral(
    " Update VX_Principal..VX_Bandeli_Registros  Set Impresso = GetDate()  Where Ordem = ");

// The look between searches: how many documents were settled on the chosen
// day and the latest settlement. Both come from the index on the settlement
// column alone (a seek to the day and a scan of its entries, no row of the
// table), so the look costs the same at any size of the history; a new
// settlement moves one of them.
const QString probeSql = QStringLiteral(
    " Set DateFormat dmy;  Select Count(*) Liquidadas, Max(M.Data_Efetivado_Financeiro) Ultima  From M7_Real..Movimento M  Where M.Data_Efetivado_Financeiro >= ");
const QString probeAte = QStringLiteral(" and M.Data_Efetivado_Financeiro < ");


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

QString Guia1::buscarPedidosStatement(const QDate &day, int filial)
{
    return QueueBranch::forBranch(buscarPedidosSql, filial) + SqlValues::dayRange(day, buscarPedidosAte, day)
        + buscarPedidosSemRegistro + buscarPedidosOrdem;
}

QString Guia1::probeStatement(const QDate &day)
{
    return probeSql + SqlValues::dayRange(day, probeAte, day);
}

QString Guia1::pendentesStatement(const QDate &day, int filial)
{
    return QueueBranch::forBranch(pendentesSql, filial) + SqlValues::dayRange(day, pendentesAte, day) + pendentesOrdem;
}

Guia1::Guia1(Conexao &conexao, ProgramState &state, ReportPrinting &printing, QObject *parent)
    : QObject(parent), m_conexao(conexao), m_state(state),
      m_probe(conexao,
              {.statement = [this] { return probeStatement(DtGuia1RegPendentes); },
               // Only while the search runs by itself: not during a reprint
               // question, nor on a console that does not print.
               .mayLook = [this] { return TimeGuia1Buscar_Ped.isActive() && m_state.queuesMayRun(); },
               .moved = [this] { TimeGuia1Buscar_PedTimer(); }},
              this),
      m_core(conexao, state, printing, 1, &StoredEntry::neverPrinted,
             {.mark = [this](const QString &ordem) { markPrinted(ordem); },
              // Only a job that completed lets the next one start at once:
              // one that failed waits for the next cycle, as any printer
              // fault does, so a printer that refuses everything is not
              // sent jobs in a loop.
              .marked =
                  [this] {
                      m_listFresh = false;
                      scheduleDrain();
                  },
              .changed =
                  [this] {
                      refreshPendentes();
                      emit statusChanged();
                  }})
{
    connectQueueTimers(this, {TimeGuia1Buscar_Ped, TimeGuia1Listar_Reg, TimeAuto_Impressora1, m_drain},
                       {[this] { TimeGuia1Buscar_PedTimer(); }, [this] { TimeGuia1Listar_RegTimer(); },
                        [this] { TimeAuto_Impressora1Timer(); }, [this] { drain(); }});
}

void Guia1::start()
{
    switchOn(TimeGuia1Buscar_Ped);
    switchOn(TimeGuia1Listar_Reg);
}

void Guia1::stop()
{
    m_probe.stop();
    for (QTimer *timer : {&TimeGuia1Buscar_Ped, &TimeGuia1Listar_Reg, &TimeAuto_Impressora1, &m_drain})
        switchOff(*timer);
}

void Guia1::Buscar_Pedidos_Guia1()
{
    const QDate day = DtGuia1RegPendentes;
    if (m_lastSearchDay.isValid() && m_lastSearchDay == day.addDays(-1)) {
        const ResultSet ended = m_conexao.query(buscarPedidosStatement(m_lastSearchDay, m_state.Filial));
        if (!ended.isEmpty())
            Inserir_Pedido_Guia1(ended);
    }
    m_lastSearchDay = day;
    const ResultSet qry = m_conexao.query(buscarPedidosStatement(day, m_state.Filial));
    if (!qry.isEmpty())
        Inserir_Pedido_Guia1(qry);
}

void Guia1::Inserir_Pedido_Guia1(const ResultSet &qry)
{
    for (int row = 0; row < qry.rowCount(); ++row) {
        const QString usuario = qry.text(row, QStringLiteral("Ordem_Usuario"));
        const QString registro = qry.text(row, QStringLiteral("Ordem_Registro"));
        m_gerais.ExecuteQry(m_conexao, insertStatement([&] {
            return inserirPedidoSql + SqlValues::key(m_state.Filial) + inserirPedidoCodigo + SqlValues::key(usuario)
                + QLatin1Char(',') + SqlValues::key(registro)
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
    const QString statement = pendentesStatement(DtGuia1RegPendentes, m_state.Filial);

    m_pendentesStatement = statement;
    // A template saved again since an entry failed lets it print now.
    m_core.releaseChangedTemplates();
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

QString Guia1::impressosStatement(const QDate &first, const QDate &last, int filial)
{
    return QueueCore::impressosStatement(QueueBranch::forBranch(impressosSql, filial), first, last);
}

void Guia1::Listar_Registros_Impressos_Guia1()
{
    m_core.refill(m_impressos, impressosStatement(DtGuia1RegImpressos1, DtGuia1RegImpressos2, m_state.Filial), false,
                  [this] { emit impressosChanged(); });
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
    m_core.catchUp();
    Listar_Registros_Nao_Impressos_Guia1();
    Listar_Registros_Impressos_Guia1();
    Contar_Pendentes_Anteriores_Guia1();
}

void Guia1::Contar_Pendentes_Anteriores_Guia1()
{
    const EarlierPending anteriores = EarlierPending::read(m_conexao, Clock::current().today(), m_state.Filial);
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
    m_core.tick({
        // The current entry; nothing is selected once it has been printed
        // (by a double-click meanwhile), and the next listing selects the
        // next one. One printed meanwhile (by queue 2, say) is passed over
        // with a log line, and the next of the list read again is taken.
        .next = [this](int passed) -> std::optional<Entry> {
            if (passed > 0) {
                refreshPendentes();
                if (passed > m_pendentes.rowCount() + 1 || !selectCurrent())
                    return std::nullopt;
            }
            if (Ordem_Bandeli.isEmpty())
                return std::nullopt;
            return Entry{Ordem_Bandeli, Ordem_Registro, Template_Tipo, ID_Template};
        },
        .passedOver = [this](const Entry &entry, const QueueCore::Recheck &) { forgetCurrent(entry); },
        .print =
            [this](Entry &entry) {
                switchOff(TimeGuia1Listar_Reg);
                const PrintOutcome outcome = print(entry, true);
                Template_Tipo = entry.templateTipo;
                refreshPendentes();
                if (outcome.marksPrinted()) {
                    m_listFresh = true;
                    scheduleDrain();
                }
            },
    });
}

void Guia1::scheduleDrain()
{
    if (CBoxGuia1PrintAuto && DtGuia1RegPendentes == Clock::current().today() && !m_drain.isActive())
        m_drain.start();
}

void Guia1::drain()
{
    if (!CBoxGuia1PrintAuto || DtGuia1RegPendentes != Clock::current().today() || !m_state.queuesMayRun()
        || m_core.printerFull())
        return;
    // Also before the first list tick: the list is today's. Right after a
    // print the list was just read again; it is not read a second time.
    const QString statement = pendentesStatement(DtGuia1RegPendentes, m_state.Filial);
    if (!m_listFresh || statement != m_pendentesStatement) {
        m_pendentesStatement = statement;
        refreshPendentes();
    }
    m_listFresh = false;
    if (selectCurrent())
        TimeAuto_Impressora1Timer();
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
            earlier = m_conexao.query(pendentesStatement(today.addDays(-back), m_state.Filial));
            for (int row = 0; row < earlier.rowCount() && earlierRow < 0; ++row) {
                const Entry entry = Entry::fromRow(earlier, row);
                if (!isQueue2s(entry) && m_core.printable(entry, now))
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
    std::optional<Entry> entry = m_core.confirmedRow(m_pendentes, row);
    if (!entry) {
        resumeTimers();
        return;
    }
    // The automatic print may have printed it while the question was open.
    m_core.catchUp();
    if (!stillPending(*entry)) {
        resumeTimers();
        refreshPendentes();
        return;
    }
    print(*entry, true);
    refreshPendentes();
}

void Guia1::DBGridGuia1ImpressosDblClick(int row)
{
    std::optional<Entry> entry =
        m_core.confirmedReprint(m_impressos, row, TimeGuia1Buscar_Ped, TimeGuia1Listar_Reg);
    if (!entry) {
        resumeTimers();
        return;
    }
    try {
        m_core.catchUp();
    } catch (...) {
        resumeTimers();
        throw;
    }
    // A reprint from this list leaves Impresso as it was.
    print(*entry, false);
}

PrintOutcome Guia1::print(Entry &entry, bool marks)
{
    const QueuePrintTimers timers{{&TimeGuia1Buscar_Ped, &TimeGuia1Listar_Reg}, {&TimeGuia1Buscar_Ped, &TimeGuia1Listar_Reg}};
    // Reported whatever happens, the mark's error included.
    const auto changed = qScopeGuard([this] { emit statusChanged(); });
    const PrintOutcome outcome = m_core.print(entry, m_state.Reimpressao, timers, marks, marks);
    // At the printer now: the automatic print takes the next one.
    if (m_core.atPrinter(entry.ordem))
        forgetCurrent(entry);
    return outcome;
}

bool Guia1::stillPending(const Entry &entry)
{
    const QueueCore::Recheck check = m_core.recheck(entry);
    if (check.waiting())
        return true;
    forgetCurrent(entry);
    UserDialogs::current().notice(check.result == QueueCore::Recheck::AtPrinter
                                      ? atPrinterNotice(entry)
                                      : alreadyPrintedNotice(entry, check.stored));
    return false;
}

void Guia1::forgetCurrent(const Entry &entry)
{
    if (entry.ordem == Ordem_Bandeli)
        Ordem_Bandeli.clear();
}

int Guia1::firstPrintableRow() const
{
    const QDateTime now = Clock::current().now();
    for (int row = 0; row < m_pendentes.rowCount(); ++row) {
        const Entry entry = Entry::fromRow(m_pendentes, row);
        if (!isQueue2s(entry) && m_core.printable(entry, now))
            return row;
    }
    return -1;
}

QString Guia1::statusLine() const
{
    const int waiting = m_pendentes.rowCount();
    return m_core.statusLine(waiting, waiting);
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
    m_core.refill(m_pendentes, m_pendentesStatement, true, [this] {
        m_pendentes = markQueue2s(m_pendentes, m_state.failuresGuia2);
        emit pendentesChanged();
    });
    emit statusChanged();
}

void Guia1::resumeTimers()
{
    switchOn(TimeGuia1Buscar_Ped);
    switchOn(TimeGuia1Listar_Reg);
}
