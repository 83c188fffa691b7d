/*
 * Keeps this console's row in VX_Bandeli_Consoles current by sending SQL built from the text
 * fragments below. Each beat() runs write(), which finds or inserts the row once, counts the
 * branch's queue entries, then sends one Update carrying the identity, the facts() of each queue
 * and those counts. Errors end up in setProblem(), which logs and signals only when the text
 * changes. The row key (m_row), whether Iniciado was sent, and the last problem per queue persist
 * between beats. stop() ends the cycle and marks the row ended.
 */
#include "ConsoleHeartbeat.h"

#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/Log.h"

namespace {
// A row is keyed by workstation plus branch, so a restarted console finds and reuses its old row
// instead of adding another.
const QString acharSql = QStringLiteral(" Select Ordem From VX_Principal..VX_Bandeli_Consoles  Where Estacao = ");
const QString acharFilial = QStringLiteral("  and Filial = ");

// The output clause returns the new Ordem as a result row, which write() reads as the key;
// Executando starts at 0 until the first Update sets it to 1.
const QString inserirSql = QStringLiteral(
    " Insert Into VX_Principal..VX_Bandeli_Consoles  (Estacao,Filial,Executando)  output Inserted.Ordem   Values (");
const QString inserirFim = QStringLiteral(",0) ");

// The branch's entries by queue (queue 2's own, and every other one, which
// queue 1's list shows): how many wait, when the oldest of them was
// queued, and the last print. Printed entries are looked at back to
// printedHorizonDays only, so that the test stays on the index of
// Impresso.
const QString pendentesSql = QStringLiteral(
    " Set DateFormat dmy;  Select Case When R.Guia = 2 Then 2 Else 1 End Guia,   Sum(Case When R.Impresso is null Then 1 Else 0 End) Pendentes,   Min(Case When R.Impresso is null Then R.Gerada End) Mais_Antigo,   Max(R.Impresso) Ultima_Impressao  From VX_Principal..VX_Bandeli_Registros R  Where R.Ordem_Filial = ");
// Unprinted entries always count; printed ones only when printed on or after today minus
// printedHorizonDays, so Ultima_Impressao is null for a queue idle longer than that.
const QString pendentesDesde = QStringLiteral("    and (R.Impresso is null or R.Impresso >= ");
const QString pendentesFim = QStringLiteral(")  Group By Case When R.Guia = 2 Then 2 Else 1 End ");
constexpr int printedHorizonDays = 7;

// dmy matches the dd/MM/yyyy form that dateTime() writes.
const QString atualizarSql = QStringLiteral(
    " Set DateFormat dmy;  Update VX_Principal..VX_Bandeli_Consoles  Set Batimento = GetDate(), Executando = 1");
// Added only until one Update has succeeded, so Iniciado keeps the time of the first successful
// write.
const QString iniciadoSet = QStringLiteral(", Iniciado = GetDate()");
const QString problemaEmSet = QStringLiteral("Problema_Em = GetDate()");
const QString whereOrdem = QStringLiteral("  Where Ordem = ");

const QString encerrarSql = QStringLiteral(
    " Update VX_Principal..VX_Bandeli_Consoles  Set Executando = 0, Batimento = GetDate(), Situacao = ");

const QString encerrado = QStringLiteral("encerrado");

// Text as the column can hold it: a longer value would make the server
// refuse the whole update.
QString text(const QString &value, int size) { return SqlValues::nationalQuoted(value.left(size)); }

// An invalid time, as for a queue the count query returned no row for, is written as Null.
QString dateTime(const QDateTime &value)
{
    return value.isValid() ? SqlValues::quoted(value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                           : QStringLiteral("Null");
}
}

ConsoleHeartbeat::ConsoleHeartbeat(Conexao &conexao, Identity identity, QObject *parent)
    : QObject(parent), m_conexao(conexao), m_identity(std::move(identity))
{
    connect(&timer, &QTimer::timeout, this, [this] { beat(); });
}

QString ConsoleHeartbeat::findStatement(const QString &estacao, int filial)
{
    return acharSql + text(estacao, 100) + acharFilial + SqlValues::key(filial) + QLatin1Char(' ');
}

QString ConsoleHeartbeat::pendingStatement(int filial)
{
    return pendentesSql + SqlValues::key(filial) + pendentesDesde
        + SqlValues::quotedDate(Clock::current().today().addDays(-printedHorizonDays)) + pendentesFim;
}

void ConsoleHeartbeat::start()
{
    // Clearing m_stopped lets a stopped heartbeat run again; the immediate beat writes the row
    // without waiting a full interval.
    m_stopped = false;
    timer.start(intervalSeconds * 1000);
    beat();
}

void ConsoleHeartbeat::beat()
{
    if (m_stopped)
        return;
    try {
        write();
        // A successful write clears the problem; setProblem() signals only if one was shown.
        setProblem(QString());
    } catch (const AppError &error) {
        // A lost link is told by the window; the row simply ages meanwhile.
        if (!error.connectionLost())
            setProblem(QStringLiteral("Não foi possível atualizar a tabela %1: %2")
                           .arg(ConsoleRoster::tableName, error.message()));
    } catch (const std::exception &error) {
        setProblem(QString::fromUtf8(error.what()));
    }
}

void ConsoleHeartbeat::write()
{
    // The key is looked up only while unknown; once found or inserted it is reused for every later
    // beat.
    if (m_row == 0) {
        const ResultSet found = m_conexao.query(findStatement(m_identity.estacao, m_identity.filial));
        if (!found.isEmpty()) {
            m_row = found.value(0, QStringLiteral("Ordem")).toLongLong();
        } else {
            const ResultSet inserted = m_conexao.execute(inserirSql + text(m_identity.estacao, 100) + QLatin1Char(',')
                                                         + SqlValues::key(m_identity.filial) + inserirFim);
            // An empty result leaves 0, which throws below; m_row stays 0, so the next beat
            // searches and inserts again.
            m_row = inserted.isEmpty() ? 0 : inserted.value(0, QStringLiteral("Ordem")).toLongLong();
        }
        if (m_row == 0)
            throw AppError(QStringLiteral("a linha desta estação não recebeu chave"));
    }

    // A queue missing from the result keeps the Queue defaults.
    std::array<ConsoleRoster::Queue, 2> counted;
    const ResultSet pending = m_conexao.query(pendingStatement(m_identity.filial));
    for (int i = 0; i < pending.rowCount(); ++i) {
        const int guia = pending.value(i, QStringLiteral("Guia")).toInt();
        // The query folds every Guia other than 2 into 1, so this only guards against unexpected
        // values.
        if (guia != 1 && guia != 2)
            continue;
        ConsoleRoster::Queue &q = counted[size_t(guia - 1)];
        q.pendentes = pending.value(i, QStringLiteral("Pendentes")).toInt();
        q.maisAntigo = ConsoleRoster::serverTime(pending.value(i, QStringLiteral("Mais_Antigo")));
        q.ultimaImpressao = ConsoleRoster::serverTime(pending.value(i, QStringLiteral("Ultima_Impressao")));
    }

    // Without a facts callback, every state text is written empty.
    const Facts now = facts ? facts() : Facts{};
    QString statement = atualizarSql;
    if (!m_startWritten)
        statement += iniciadoSet;
    const auto set = [&statement](const QString &column, const QString &value) {
        statement += QStringLiteral(", ") + column + QStringLiteral(" = ") + value;
    };
    set(QStringLiteral("Rede"), text(m_identity.rede, 100));
    set(QStringLiteral("Versao"), text(m_identity.versao, 30));
    set(QStringLiteral("Intervalo"), SqlValues::key(intervalSeconds));
    set(QStringLiteral("Situacao"), text(now.situacao, 255));
    std::array<QString, 2> problems;
    for (int g = 0; g < 2; ++g) {
        const QString p = QStringLiteral("Guia%1_").arg(g + 1);
        const QueueFacts &queue = now.guias[size_t(g)];
        set(p + QStringLiteral("Estado"), text(queue.estado, 30));
        set(p + QStringLiteral("Impressora"), text(queue.impressora, 255));
        set(p + QStringLiteral("Impressora_Estado"), text(queue.impressoraEstado, 255));
        set(p + QStringLiteral("Pendentes"), SqlValues::key(counted[size_t(g)].pendentes));
        set(p + QStringLiteral("Mais_Antigo"), dateTime(counted[size_t(g)].maisAntigo));
        set(p + QStringLiteral("Ultima_Impressao"), dateTime(counted[size_t(g)].ultimaImpressao));
        // The last trouble stays in the row after it passed; a new one
        // is stamped with the server's time.
        problems[size_t(g)] = queue.problema.isEmpty() ? m_lastProblem[size_t(g)] : queue.problema;
        // Problema and its time are written only for a new, different trouble: with "sem papel",
        // then none, then "sem papel" again, the third beat writes nothing, because m_lastProblem
        // still holds that text.
        if (!queue.problema.isEmpty() && queue.problema != m_lastProblem[size_t(g)]) {
            set(p + QStringLiteral("Problema"), text(queue.problema, 255));
            statement += QStringLiteral(", ") + p + problemaEmSet;
        }
    }
    // m_startWritten and m_lastProblem change only after the Update succeeded, so a failed write
    // sends Iniciado and any new problem again next beat.
    m_conexao.execute(statement + whereOrdem + SqlValues::key(m_row));
    m_startWritten = true;
    m_lastProblem = problems;
}

void ConsoleHeartbeat::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    timer.stop();
    // With no key, no row was ever created, so there is nothing to mark.
    if (m_row == 0)
        return;
    try {
        m_conexao.execute(encerrarSql + text(encerrado, 255) + whereOrdem + SqlValues::key(m_row));
    } catch (const std::exception &error) {
        // The row then goes stale, as that of a console that disappeared.
        logLine(QStringLiteral("consoles: the row of this console could not be marked ended: %1")
                    .arg(QString::fromUtf8(error.what())));
    }
}

void ConsoleHeartbeat::setProblem(const QString &problem)
{
    // A repeated failure with the same text is logged and signalled only once.
    if (problem == m_problem)
        return;
    m_problem = problem;
    if (!problem.isEmpty())
        logLine(QStringLiteral("consoles: %1").arg(problem));
    emit problemChanged(problem);
}
