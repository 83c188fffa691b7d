#include "Guia2.h"

#include "ProgramState.h"
#include "QueueBranch.h"
#include "QueuePrint.h"
#include "connection/SqlValues.h"
#include "StoredEntry.h"
#include "connection/Conexao.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/Pause.h"
#include "util/TimerSwitch.h"
#include "util/UserDialogs.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <functional>

namespace {
const QString templateTipoPedido = QStringLiteral("1_2");

// The one open order of the chosen day, changed longest ago, that has no
// entry of the code, or one not stamped, or one stamped before its change.
const QString buscarPedidoSql = QStringLiteral(
    " Set DateFormat dmy;  Select top 1     M.Sequencia,     M.Qtde_Total_Prod Qtde_Produto,     M.Preco_Final_Somado,     Convert(Varchar,M.Data_Alteracao,103) Data,     M.Ordem Ordem_Registro,     M.Ordem_Operador Ordem_Usuario,     BR.Ordem Ordem_Bandeli     From M7_Real..Movimento M       Inner Join M7_Real..Funcionarios F         On M.Ordem_Vendedor1 = F.Ordem       Inner Join M7_Real..Cli_For C         On M.Ordem_Cli_For = C.Ordem       Left Join VX_Principal..VX_Bandeli_Registros BR         On M.Ordem = BR.Ordem_Registro           and BR.Template_Tipo = '");
const QString buscarPedidoFechaCodigo = QStringLiteral("' ");
const QString buscarPedidoWhere = QStringLiteral("    where 1=1 ");
// The day of creation is a half-open range on the column itself, so that an
// index on it can serve the test.
const QString buscarPedidoCriacao = QStringLiteral("      and M.Data_Criacao >= ");
const QString buscarPedidoCriacaoAte = QStringLiteral(" and M.Data_Criacao < ");
const QString buscarPedidoFiltros = QStringLiteral(
    "      and M.Tipo_Operacao in( 'VPC','VPC','VND' ) "
    "      and M.Ordem_Filial = 1 "
    "      and Desefetivado_Financeiro = 0 "
    "      and M.Desefetivado_Estoque = 0 "
    "      and M.Data_Passou_Efetivacao_Estoque is null "
    " and (BR.Gerada is null or M.Data_Alteracao > BR.Gerada ) "
    " Order by M.Data_Alteracao Asc ");

const QString templateSql = QStringLiteral(
    " Select T.ID_Template From VX_PRINCIPAL..VX_Bandeli_Template T   Where T.Template_Tipo = '");
const QString templateFim = QStringLiteral("' ");

const QString reenfileirarSql = QStringLiteral(
    " Update VX_Principal..VX_Bandeli_Registros  Set Gerada = Getdate() where Ordem = ");

// A new "1_2" entry of the branch; the row it returns carries the new key
// in "Ordem".
const QString inserirPedidoSql = QStringLiteral(
    " Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,  Ordem_Registro,Quantidade,Versao,Gerada)  output Inserted.Ordem   Values (2,");
const QString inserirPedidoCodigo = QStringLiteral(",'1_2',");
const QString inserirPedidoFim = QStringLiteral(",Getdate()); ");
const QString quantidade = QStringLiteral("1");

// The order's lines, not deleted and not yet recorded for the entry, by
// line number.
const QString produtosSql = QStringLiteral(
    " Select MPS.Ordem_Funcionario_Alteracao,   MPS.Ordem Ordem_Movimento_Prod_Serv  From M7_Real..Movimento_Prod_Serv MPS  Left Join VX_Principal..VX_Bandeli_Registros_Produtos BRP    On MPS.Ordem = BRP.Ordem_Movimento_Prod_Serv      and BRP.Ordem_Bandeli = ");
const QString produtosWhere = QStringLiteral(" Where 1=1  and MPS.Linha_Excluida = 0  and MPS.Ordem_Movimento = ");
const QString produtosFim = QStringLiteral(" and BRP.Ordem is null  Order by MPS.Numero_Linha ");

const QString gravarSql = QStringLiteral(
    "Insert Into VX_Principal..VX_Bandeli_Registros_Produtos  (Ordem_Bandeli,Ordem_Movimento_Prod_Serv,Ordem_Operador)  Values (");

// The entry and every line of it, those printed before included.
const QString marcarImpressoSql = QStringLiteral(
    " Set DateFormat dmy;  Update VX_Principal..VX_Bandeli_Registros  Set Impresso = GetDate()  Where Ordem = ");
const QString marcarProdutosSql = QStringLiteral(
    " Update VX_Principal..VX_Bandeli_Registros_Produtos  Set Impresso = GetDate()  Where Ordem_Bandeli = ");

// Entries of branch 1 queued from the first day up to the end of the last
// one, printed or not, that belong to an ERP document.
const QString impressosSql = QStringLiteral(
    " Set DateFormat dmy;   Select R.Ordem,M.Sequencia, R.Gerada,R.Template_Tipo,   R.Ordem_Registro Registro,   T.ID_Template   From VX_PRINCIPAL..VX_Bandeli_Registros R   Inner Join VX_PRINCIPAL..VX_Bandeli_Template T      On R.Template_Tipo = T.Template_Tipo   Inner Join M7_Real..Movimento M On M.Ordem = R.Ordem_Registro   Where 1 = 1     and R.Ordem_Filial = 1     and R.Gerada >= ");

// The look between searches: how many documents created on the chosen day
// have not passed to stock settlement, and the latest change among them,
// found through the index on the creation column (the day's documents
// only, whatever the size of the history). A new order, or a change of
// one, moves them.
const QString probeSql = QStringLiteral(
    " Set DateFormat dmy;  Select Count(*) Pedidos, Max(M.Data_Alteracao) Ultima  From M7_Real..Movimento M  Where M.Data_Criacao >= ");
const QString probeAte = QStringLiteral(" and M.Data_Criacao < ");
const QString probeFiltro = QStringLiteral(" and M.Data_Passou_Efetivacao_Estoque is null ");

// The timers each state runs, in the order of Guia2::State.
struct StateTimers {
    bool search;
    bool list;
    bool printRun;
};
constexpr StateTimers timersOf[] = {
    {false, false, false}, // Off
    {true, true, false},   // Searching
    {false, true, true},   // WaitingToPrint
    {false, true, false},  // Stopped
    {false, false, true},  // Reprinting
};

// Queue 2 waits this long after every search before anything else of it
// runs, so that the print run's tick comes well after the queuing. The
// rest of the program goes on meanwhile.
constexpr int pausaAposBusca = 3000;
}

QString Guia2::templateStatement(const QString &templateTipo)
{
    return templateSql + SqlValues::templateCode(templateTipo) + templateFim;
}

QString Guia2::buscarPedidoStatement(const QString &templateTipo, const QDate &day, int filial)
{
    return buscarPedidoSql + SqlValues::templateCode(templateTipo) + buscarPedidoFechaCodigo + buscarPedidoWhere
        + buscarPedidoCriacao + SqlValues::dayRange(day, buscarPedidoCriacaoAte, day)
        + QueueBranch::forBranch(buscarPedidoFiltros, filial);
}

QString Guia2::produtosStatement(const QString &ordemBandeli, const QString &ordemRegistro)
{
    return produtosSql + SqlValues::key(ordemBandeli) + produtosWhere + SqlValues::key(ordemRegistro) + produtosFim;
}

QString Guia2::probeStatement(const QDate &day)
{
    return probeSql + SqlValues::dayRange(day, probeAte, day) + probeFiltro;
}

QString Guia2::impressosStatement(const QDate &first, const QDate &last, int filial)
{
    return QueueCore::impressosStatement(QueueBranch::forBranch(impressosSql, filial), first, last);
}

Guia2::Guia2(Conexao &conexao, ProgramState &state, ReportPrinting &printing, QObject *parent)
    : QObject(parent), m_conexao(conexao), m_state(state),
      m_probe(conexao,
              {.statement = [this] { return probeStatement(DtGuia2RegPendentes); },
               // Only while searching: whatever the search found waits
               // for its print first, and nothing runs during the pause.
               .mayLook = [this] { return m_stateNow == State::Searching && !m_paused && m_state.queuesMayRun(); },
               .moved = [this] { TimeGuia2Buscar_PedTimer(); }},
              this),
      m_core(conexao, state, printing, 2, &StoredEntry::waitsSinceQueued,
             {.mark = [this](const QString &ordem) { markPrinted(ordem); },
              // The printer has room again for the orders still found.
              .marked = [this] { if (!m_found.isEmpty()) m_drain.start(); },
              .changed = [this] { emit statusChanged(); }})
{
    connectQueueTimers(this, {TimeGuia2Buscar_Ped, TimeGuia2Listar_Reg, TimeAuto_Impressora2, m_drain},
                       {[this] { TimeGuia2Buscar_PedTimer(); }, [this] { TimeGuia2Listar_RegTimer(); },
                        [this] { TimeAuto_Impressora2Timer(); }, [this] { drain(); }});
    m_state.failuresGuia2 = &m_core.failures();
}

Guia2::~Guia2()
{
    if (m_state.failuresGuia2 == &m_core.failures())
        m_state.failuresGuia2 = nullptr;
}

void Guia2::Buscar_Pedidos_Guia2()
{
    on(Event::SearchRuns);
    const auto pauseAtEnd = qScopeGuard([this] { startPause(); });
    // After a database error the search runs again on its own: the queuing
    // is one transaction per order, so a retry cannot queue an order twice.
    // Orders queued before the error print first.
    auto resumeAfterError = qScopeGuard([this] { on(Event::Settle); });

    Template_Tipo = templateTipoPedido;
    const QString codigo = SqlValues::templateCode(Template_Tipo);
    const QString busca = buscarPedidoStatement(codigo, DtGuia2RegPendentes, m_state.Filial);

    const ResultSet modelo = m_conexao.query(templateStatement(codigo));
    ID_Template = modelo.isEmpty() ? QString() : modelo.text(0, QStringLiteral("ID_Template"));
    if (ID_Template.isEmpty()) {
        // Without a report for the code nothing is queued, and the search
        // stays off; the list goes on.
        logLine(QStringLiteral("Guia 2: no report for %1, search stopped").arg(Template_Tipo));
        resumeAfterError.dismiss();
        on(Event::NoReport);
        return;
    }

    // The first searches after the day moved on to the next also cover
    // the day that ended, until it has no order left to queue.
    if (m_lastSearchDay.isValid() && m_lastSearchDay == DtGuia2RegPendentes.addDays(-1))
        m_endedDay = m_lastSearchDay;
    m_lastSearchDay = DtGuia2RegPendentes;
    const qsizetype before = m_found.size();
    // One order at a time, changed longest ago first: queuing it takes it
    // out of the next look, which finds the one behind it.
    for (int taken = 0; taken < ordersPerSearch; ++taken) {
        ResultSet qry;
        if (m_endedDay.isValid()) {
            qry = m_conexao.query(buscarPedidoStatement(codigo, m_endedDay, m_state.Filial));
            if (qry.isEmpty())
                m_endedDay = QDate();
        }
        if (qry.isEmpty())
            qry = m_conexao.query(busca);
        if (qry.isEmpty())
            break;
        // An order changed "later" than the server's clock is found again
        // right after its queuing: it waits for the print run once.
        const QString registro = qry.text(0, QStringLiteral("Ordem_Registro"));
        const bool again = std::any_of(m_found.cbegin(), m_found.cend(),
                                       [&](const Entry &found) { return found.registro == registro; });
        if (again)
            break;
        Inserir_Pedido_Guia2(qry);
    }
    resumeAfterError.dismiss();
    if (m_found.size() > before) {
        m_state.Reimpressao = false;
        logLine(QStringLiteral("Guia 2: %1 orders wait for the print run").arg(m_found.size()));
    }
    on(Event::Settle);
}

void Guia2::Inserir_Pedido_Guia2(const ResultSet &qry)
{
    for (int row = 0; row < qry.rowCount(); ++row) {
        const QString usuario = qry.text(row, QStringLiteral("Ordem_Usuario"));
        Ordem_Registro = qry.text(row, QStringLiteral("Ordem_Registro"));
        Ordem_Bandeli = qry.text(row, QStringLiteral("Ordem_Bandeli"));
        const bool restamp = !Ordem_Bandeli.isEmpty();

        // The entry's stamp and its lines take effect together: should the
        // lines fail, the stamp is undone too and the next search finds the
        // order again instead of losing its change.
        m_conexao.startTransaction();
        try {
            if (restamp) {
                m_conexao.execute(reenfileirarSql + SqlValues::key(Ordem_Bandeli));
            } else {
                const ResultSet inserted = m_conexao.execute(
                    inserirPedidoSql + SqlValues::key(m_state.Filial) + inserirPedidoCodigo + SqlValues::key(usuario)
                    + QLatin1Char(',') + SqlValues::key(Ordem_Registro)
                    + QLatin1Char(',') + quantidade + QLatin1Char(',') + SqlValues::quoted(m_state.Versao)
                    + inserirPedidoFim);
                Ordem_Bandeli = inserted.text(0, QStringLiteral("Ordem"));
            }
            Inserir_Produtos_Guia2(Ordem_Bandeli, Ordem_Registro);
            m_conexao.commit();
        } catch (...) {
            m_conexao.rollback();
            throw;
        }
        m_found.append({Ordem_Bandeli, Ordem_Registro, Template_Tipo, ID_Template, false});
        logLine(QStringLiteral("Guia 2: order %1 %2 as entry %3 (1_2)")
                    .arg(Ordem_Registro, restamp ? QStringLiteral("re-queued") : QStringLiteral("queued"), Ordem_Bandeli));
    }
}

void Guia2::Inserir_Produtos_Guia2(const QString &pOrdem_Bandeli, const QString &pOrdem_Registro)
{
    const ResultSet linhas = m_conexao.query(produtosStatement(pOrdem_Bandeli, pOrdem_Registro));
    for (int row = 0; row < linhas.rowCount(); ++row) {
        const QString funcionario = linhas.text(row, QStringLiteral("Ordem_Funcionario_Alteracao"));
        const QString linha = linhas.text(row, QStringLiteral("Ordem_Movimento_Prod_Serv"));
        // A line nobody is recorded as having changed waits for the
        // entry's next re-queue.
        if (!funcionario.isEmpty() && !linha.isEmpty())
            Gravar(pOrdem_Bandeli, funcionario, linha);
    }
}

void Guia2::Gravar(const QString &pOrdem_Bandeli, const QString &pOrdem_Funcionario_Alteracao,
                   const QString &pOrdem_Movimento_Prod_Serv)
{
    m_conexao.execute(gravarSql + SqlValues::key(pOrdem_Bandeli) + QLatin1Char(',')
                      + SqlValues::key(pOrdem_Movimento_Prod_Serv) + QLatin1Char(',')
                      + SqlValues::key(pOrdem_Funcionario_Alteracao) + QLatin1Char(')'));
}

void Guia2::Listar_Pedidos_Impressos_Guia2()
{
    m_core.refill(m_impressos, impressosStatement(DtGuia2RegImpressos1, DtGuia2RegImpressos2, m_state.Filial), true,
                  [this] { emit impressosChanged(); });
}

void Guia2::TimeGuia2Buscar_PedTimer()
{
    if (deferWhilePaused([this] { TimeGuia2Buscar_PedTimer(); }))
        return;
    if (m_state.queuesMayRun())
        Buscar_Pedidos_Guia2();
}

void Guia2::TimeGuia2Listar_RegTimer()
{
    if (deferWhilePaused([this] { TimeGuia2Listar_RegTimer(); }))
        return;
    m_core.catchUp();
    Listar_Pedidos_Impressos_Guia2();
    startDueRetry();
}

void Guia2::TimeAuto_Impressora2Timer()
{
    if (deferWhilePaused([this] { TimeAuto_Impressora2Timer(); }))
        return;
    on(Event::PrintRunRuns);
    const auto atEnd = qScopeGuard([this] {
        on(Event::Settle);
        emit statusChanged();
    });
    // What waits, in its order: the orders the search found (queue 1 may
    // have printed some since: each is passed over with a log line only),
    // then the reprints, each in a run of its own, then the first failed
    // entry that is due (one a run: passed over, it waits for the next).
    enum class Source { Found, Reprint, Retry } source = Source::Found;
    m_core.tick({
        .next = [&](int passed) -> std::optional<Entry> {
            if (passed > 0 && source == Source::Retry)
                return std::nullopt;
            if (!m_found.isEmpty()) {
                source = Source::Found;
                return m_found.first();
            }
            if (!m_reprints.isEmpty()) {
                source = Source::Reprint;
                return m_reprints.first();
            }
            const QList<Entry> due = m_core.failures().due(Clock::current().now());
            if (due.isEmpty())
                return std::nullopt;
            source = Source::Retry;
            return due.first();
        },
        .passedOver =
            [&](const Entry &, const QueueCore::Recheck &) {
                if (source == Source::Found)
                    m_found.removeFirst();
            },
        .print =
            [&](Entry &entry) {
                if (source == Source::Reprint) {
                    m_reprints.removeFirst();
                    print(entry, false); // a failure has its notice there
                } else if (source == Source::Retry) {
                    print(entry, true);
                } else {
                    printFound(entry);
                }
            },
    });
}

void Guia2::printFound(Entry &entry)
{
    // No longer waiting from here on, also when the mark fails: a print
    // that worked is never repeated.
    const Entry queued = m_found.takeFirst();
    const PrintOutcome outcome = print(entry, true);
    Template_Tipo = entry.templateTipo;
    // A printer that could not take it keeps it first in line: the print
    // run tries it again and the search waits until it is through. Any
    // other failure leaves it to the retries, and the orders behind it go
    // on.
    if (outcome.status == PrintOutcome::PrinterUnavailable) {
        m_found.prepend(queued);
        return;
    }
    if (!m_found.isEmpty())
        m_drain.start();
}

void Guia2::drain()
{
    if (m_found.isEmpty() || !m_state.queuesMayRun() || m_core.printerFull())
        return;
    TimeAuto_Impressora2Timer();
}

void Guia2::DBGridGuia2ImpressosDblClick(int row)
{
    if (deferWhilePaused([this, row] { DBGridGuia2ImpressosDblClick(row); }))
        return;
    on(Event::ReprintAsked);
    std::optional<Entry> entry = m_core.confirmedRow(m_impressos, row);
    if (!entry) {
        on(Event::Settle);
        return;
    }
    entry->reimpressao = true;
    m_reprints.append(*entry);
    m_state.Reimpressao = true;
    on(Event::ReprintConfirmed);
}

PrintOutcome Guia2::print(Entry &entry, bool found)
{
    // The print run's end decides the timers, whatever the print did.
    return m_core.print(entry, entry.reimpressao, QueuePrintTimers{}, found, true);
}

void Guia2::markPrinted(const QString &ordem)
{
    const QString key = SqlValues::key(ordem);
    m_conexao.execute(marcarImpressoSql + key + QLatin1Char(';') + marcarProdutosSql + key);
    logLine(QStringLiteral("Guia 2: entry %1 and its lines marked printed").arg(ordem));
}

void Guia2::startDueRetry()
{
    // Only from Searching: a found entry or a reprint goes first, and a
    // search under way is not cut short.
    if (m_core.failures().isEmpty() || somethingWaits() || m_stateNow != State::Searching)
        return;
    m_core.releaseChangedTemplates();
    if (m_core.failures().due(Clock::current().now()).isEmpty())
        return;
    on(Event::RetryDue);
}

QString Guia2::statusLine() const
{
    const PrintFailures &failures = m_core.failures();
    const int foundUnrecorded = int(std::count_if(m_found.cbegin(), m_found.cend(),
                                                  [&](const Entry &entry) { return !failures.find(entry.ordem); }));
    const int waiting = failures.size() + foundUnrecorded;
    return m_core.statusLine(waiting, waiting + m_core.jobs().unfinished());
}

void Guia2::start()
{
    on(Event::Start);
}

void Guia2::stop()
{
    m_probe.stop();
    on(Event::Stop);
}

void Guia2::on(Event event)
{
    switch (event) {
    case Event::Start:
        return enter(State::Searching);
    case Event::Stop:
    case Event::PrintRunRuns:
        return enter(State::Off);
    case Event::SearchRuns:
    case Event::NoReport:
        return enter(State::Stopped);
    case Event::Settle:
        return enter(somethingWaits() ? State::WaitingToPrint : State::Searching);
    case Event::RetryDue:
        return enter(State::WaitingToPrint);
    case Event::ReprintAsked:
        // The print run goes on while the question is open if it ran.
        return enter(m_stateNow == State::WaitingToPrint || m_stateNow == State::Reprinting ? State::Reprinting
                                                                                            : State::Off);
    case Event::ReprintConfirmed:
        return enter(State::Reprinting);
    }
}

void Guia2::enter(State next)
{
    m_stateNow = next;
    const StateTimers &timers = timersOf[int(next)];
    // A timer that stays on keeps its interval's phase (see switchOn).
    const auto set = [](QTimer &timer, bool on) { on ? switchOn(timer) : switchOff(timer); };
    set(TimeGuia2Buscar_Ped, timers.search);
    set(TimeGuia2Listar_Reg, timers.list);
    set(TimeAuto_Impressora2, timers.printRun);
}

void Guia2::startPause()
{
    m_paused = true;
    Pause::current().start(pausaAposBusca, this, [this] { endPause(); });
}

bool Guia2::deferWhilePaused(std::function<void()> handler)
{
    if (!m_paused)
        return false;
    m_deferred.append(std::move(handler));
    return true;
}

void Guia2::endPause()
{
    m_paused = false;
    // What came during the pause runs now, in its order, each as its own
    // event; a search among it starts the next pause, which the rest waits
    // for.
    while (!m_paused && !m_deferred.isEmpty()) {
        const std::function<void()> handler = m_deferred.takeFirst();
        guarded(handler);
    }
    // What the search found prints now, not at the print run's next tick.
    if (!m_paused && m_stateNow == State::WaitingToPrint && !m_found.isEmpty())
        m_drain.start();
}
