#include "Guia2.h"

#include "ProgramState.h"
#include "QueuePrint.h"
#include "SqlValues.h"
#include "connection/Conexao.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/Pause.h"
#include "util/TimerSwitch.h"
#include "util/UserDialogs.h"

#include <QScopeGuard>

namespace {
const QString templateTipoPedido = QStringLiteral("1_2");

// The one open order of the chosen day, changed longest ago, that has no
// entry of the code, or one not stamped, or one stamped before its change.
const QString buscarPedidoSql = QStringLiteral(
    " Set DateFormat dmy;  Select top 1     M.Sequencia,     M.Qtde_Total_Prod Qtde_Produto,     M.Preco_Final_Somado,     Convert(Varchar,M.Data_Alteracao,103) Data,     M.Ordem Ordem_Registro,     M.Ordem_Operador Ordem_Usuario,     BR.Ordem Ordem_Bandeli     From M7_Real..Movimento M       Inner Join M7_Real..Funcionarios F         On M.Ordem_Vendedor1 = F.Ordem       Inner Join M7_Real..Cli_For C         On M.Ordem_Cli_For = C.Ordem       Left Join VX_Principal..VX_Bandeli_Registros BR         On M.Ordem = BR.Ordem_Registro           and BR.Template_Tipo = '");
const QString buscarPedidoFechaCodigo = QStringLiteral("' ");
const QString buscarPedidoWhere = QStringLiteral("    where 1=1 ");
const QString buscarPedidoCriacao = QStringLiteral("      and Convert(Varchar,M.Data_Criacao,103) = ");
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

// A new "1_2" entry; the row it returns carries the new key in "Ordem".
const QString inserirPedidoSql = QStringLiteral(
    " Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,  Ordem_Registro,Quantidade,Versao,Gerada)  output Inserted.Ordem   Values (2,1,'1_2',");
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
const QString impressosAte = QStringLiteral("    and R.Gerada < ");
const QString impressosOrdem = QStringLiteral(" Order by R.Gerada Desc ");


// Queue 2 waits this long after every search before anything else of it
// runs, so that the print run's tick comes well after the queuing. The
// rest of the program goes on meanwhile.
constexpr int pausaAposBusca = 3000;
}

Guia2::Guia2(Conexao &conexao, ProgramState &state, ReportPrinting &printing, QObject *parent)
    : QObject(parent), m_conexao(conexao), m_state(state), m_printing(printing)
{
    connectTimer(TimeGuia2Buscar_Ped, 5000, this, [this] { TimeGuia2Buscar_PedTimer(); });
    connectTimer(TimeGuia2Listar_Reg, 8000, this, [this] { TimeGuia2Listar_RegTimer(); });
    connectTimer(TimeAuto_Impressora2, 4000, this, [this] { TimeAuto_Impressora2Timer(); });
}

void Guia2::Buscar_Pedidos_Guia2()
{
    switchOff(TimeGuia2Buscar_Ped);
    const auto pauseAtEnd = qScopeGuard([this] { startPause(); });
    // After a database error the search runs again on its own: the queuing
    // is one transaction, so a retry cannot queue an order twice.
    auto resumeAfterError = qScopeGuard([this] { switchOn(TimeGuia2Buscar_Ped); });

    Template_Tipo = templateTipoPedido;
    const QString codigo = SqlValues::templateCode(Template_Tipo);
    const QString busca = buscarPedidoSql + codigo + buscarPedidoFechaCodigo + buscarPedidoWhere + buscarPedidoCriacao
        + SqlValues::quotedDate(DtGuia2RegPendentes) + buscarPedidoFiltros;

    const ResultSet modelo = m_conexao.query(templateSql + codigo + templateFim);
    ID_Template = modelo.isEmpty() ? QString() : modelo.text(0, QStringLiteral("ID_Template"));
    if (ID_Template.isEmpty()) {
        // Without a report for the code nothing is queued, and the search
        // stays off; the list goes on.
        logLine(QStringLiteral("Guia 2: no report for %1, search stopped").arg(Template_Tipo));
        resumeAfterError.dismiss();
        return;
    }

    const ResultSet qry = m_conexao.query(busca);
    if (qry.isEmpty()) {
        resumeAfterError.dismiss();
        switchOn(TimeGuia2Buscar_Ped);
        return;
    }
    Inserir_Pedido_Guia2(qry);
    resumeAfterError.dismiss();
    m_state.Reimpressao = false;
    m_foundWaiting = true;
    switchOn(TimeAuto_Impressora2);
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
                    inserirPedidoSql + SqlValues::key(usuario) + QLatin1Char(',') + SqlValues::key(Ordem_Registro)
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
        logLine(QStringLiteral("Guia 2: order %1 %2 as entry %3 (1_2)")
                    .arg(Ordem_Registro, restamp ? QStringLiteral("re-queued") : QStringLiteral("queued"), Ordem_Bandeli));
    }
}

void Guia2::Inserir_Produtos_Guia2(const QString &pOrdem_Bandeli, const QString &pOrdem_Registro)
{
    const ResultSet linhas = m_conexao.query(produtosSql + SqlValues::key(pOrdem_Bandeli) + produtosWhere
                                             + SqlValues::key(pOrdem_Registro) + produtosFim);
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
    const QString statement = impressosSql + SqlValues::quotedDate(DtGuia2RegImpressos1) + impressosAte
        + SqlValues::quotedDate(DtGuia2RegImpressos2.addDays(1)) + impressosOrdem;
    m_impressos = ResultSet();
    try {
        m_impressos = m_conexao.query(statement);
    } catch (...) {
        emit impressosChanged();
        throw;
    }
    emit impressosChanged();
}

void Guia2::TimeGuia2Buscar_PedTimer()
{
    if (deferWhilePaused([this] { TimeGuia2Buscar_PedTimer(); }))
        return;
    Buscar_Pedidos_Guia2();
}

void Guia2::TimeGuia2Listar_RegTimer()
{
    if (deferWhilePaused([this] { TimeGuia2Listar_RegTimer(); }))
        return;
    Listar_Pedidos_Impressos_Guia2();
}

void Guia2::TimeAuto_Impressora2Timer()
{
    if (deferWhilePaused([this] { TimeAuto_Impressora2Timer(); }))
        return;
    switchOff(TimeAuto_Impressora2);
    switchOff(TimeGuia2Buscar_Ped);
    switchOff(TimeGuia2Listar_Reg);
    const auto atEnd = qScopeGuard([this] { resumeTimers(); });

    if (m_foundWaiting) {
        Entry entry{Ordem_Bandeli, Ordem_Registro, Template_Tipo, ID_Template, false};
        const PrintOutcome outcome = print(entry);
        Template_Tipo = entry.templateTipo;
        if (!outcome.marksPrinted()) {
            // Kept as the waiting entry: the print run tries it again and
            // the search waits until it is through.
            UserDialogs::current().notice(
                QStringLiteral("Impressora %1 indisponível: o registro %2 continua pendente e será impresso de novo.")
                    .arg(m_state.Impressora_Guia2, entry.ordem));
            return;
        }
        m_foundWaiting = false;
        markPrinted(entry.ordem);
    } else if (!m_reprints.isEmpty()) {
        Entry entry = m_reprints.takeFirst();
        const PrintOutcome outcome = print(entry);
        if (!outcome.marksPrinted()) {
            UserDialogs::current().notice(
                QStringLiteral("Impressora %1 indisponível: o registro %2 não foi reimpresso.")
                    .arg(m_state.Impressora_Guia2, entry.ordem));
            return;
        }
        markPrinted(entry.ordem);
    }
}

void Guia2::DBGridGuia2ImpressosDblClick(int row)
{
    if (deferWhilePaused([this, row] { DBGridGuia2ImpressosDblClick(row); }))
        return;
    switchOff(TimeGuia2Buscar_Ped);
    switchOff(TimeGuia2Listar_Reg);
    if (row < 0 || row >= m_impressos.rowCount()) {
        resumeTimers();
        return;
    }
    // The row is taken now: the list may be refilled while the question
    // is open.
    Entry entry = Entry::fromRow(m_impressos, row);
    entry.reimpressao = true;
    if (!UserDialogs::current().question(perguntaTexto, perguntaTitulo)) {
        resumeTimers();
        return;
    }
    m_reprints.append(entry);
    m_state.Reimpressao = true;
    switchOn(TimeAuto_Impressora2);
}

PrintOutcome Guia2::print(Entry &entry)
{
    PrintRequest request;
    request.preview = m_state.CkBoxPreview;
    request.itemId = entry.idTemplate;
    request.ordemRegistro = entry.registro;
    request.printer = m_state.Impressora_Guia2;
    request.reimpressao = entry.reimpressao;
    request.document = QStringLiteral("Guia 2 registro %1 (%2 %3)").arg(entry.ordem, entry.templateTipo, entry.registro);

    // After a normal print the print run switches the timers itself.
    const QueuePrintTimers timers{{}, {&TimeGuia2Buscar_Ped, &TimeGuia2Listar_Reg}};
    return printQueueEntry(m_printing, request, timers, entry.templateTipo);
}

void Guia2::markPrinted(const QString &ordem)
{
    const QString key = SqlValues::key(ordem);
    m_conexao.execute(marcarImpressoSql + key + QLatin1Char(';') + marcarProdutosSql + key);
    logLine(QStringLiteral("Guia 2: entry %1 and its lines marked printed").arg(ordem));
}

void Guia2::resumeTimers()
{
    switchOn(TimeGuia2Listar_Reg);
    if (m_foundWaiting || !m_reprints.isEmpty()) {
        switchOff(TimeGuia2Buscar_Ped);
        switchOn(TimeAuto_Impressora2);
    } else {
        switchOn(TimeGuia2Buscar_Ped);
    }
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
}
