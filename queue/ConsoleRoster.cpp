/*
 * Reads every console's row and the branch names from the database, then judges, sorts and words
 * those rows. Only read touches the database. health, ordered, exitStatus and the text methods
 * work on Row values alone, so they can be run again on a list read earlier. Each row's heartbeat
 * is measured against that same row's Agora, the server's clock at the read, so a workstation's
 * own clock never enters the judgement.
 */
#include "ConsoleRoster.h"

#include "connection/Conexao.h"
#include "connection/SqliteDateTime.h"
#include "util/AppError.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {
// GetDate() Agora gives each row the server's time at the read, and age measures the heartbeat
// against it.
const QString consolesSql = QStringLiteral(
    " Select Estacao,Filial,Rede,Versao,Iniciado,Batimento,Intervalo,Executando,Situacao,  Guia1_Estado,Guia1_Impressora,Guia1_Impressora_Estado,Guia1_Pendentes,Guia1_Mais_Antigo,  Guia1_Ultima_Impressao,Guia1_Problema,Guia1_Problema_Em,  Guia2_Estado,Guia2_Impressora,Guia2_Impressora_Estado,Guia2_Pendentes,Guia2_Mais_Antigo,  Guia2_Ultima_Impressao,Guia2_Problema,Guia2_Problema_Em,  GetDate() Agora  From VX_Principal..VX_Bandeli_Consoles ");
// The names of the branches; a store whose ERP lacks them still lists its
// consoles by number.
const QString filiaisSql = QStringLiteral(" Select Ordem,Nome From M7_Real..Filiais ");

const QString timeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// The sort key within a branch: Stale 0, Stopped 1, Fresh 2, so consoles needing a look come
// first. Ended falls through to 3, and so would any value outside the enum.
int rank(ConsoleRoster::Health health)
{
    switch (health) {
    case ConsoleRoster::Health::Stale:
        return 0;
    case ConsoleRoster::Health::Stopped:
        return 1;
    case ConsoleRoster::Health::Fresh:
        return 2;
    case ConsoleRoster::Health::Ended:
        break;
    }
    return 3;
}

QString quotedText(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
}

const QList<ConsoleRoster::Column> &ConsoleRoster::columns()
{
    // Built once, on the first call, by a function-local static. Nine fixed columns plus eight for
    // each of the two queues gives 25, the same columns consolesSql selects apart from Agora.
    static const QList<Column> all = [] {
        QList<Column> list{
            {QStringLiteral("Estacao"), QStringLiteral("Varchar(100)")},
            {QStringLiteral("Filial"), QStringLiteral("int")},
            {QStringLiteral("Rede"), QStringLiteral("Varchar(100)")},
            {QStringLiteral("Versao"), QStringLiteral("Varchar(30)")},
            {QStringLiteral("Iniciado"), QStringLiteral("DateTime")},
            {QStringLiteral("Batimento"), QStringLiteral("DateTime")},
            {QStringLiteral("Intervalo"), QStringLiteral("int")},
            {QStringLiteral("Executando"), QStringLiteral("int")},
            {QStringLiteral("Situacao"), QStringLiteral("Varchar(255)")},
        };
        for (const QString &guia : {QStringLiteral("Guia1_"), QStringLiteral("Guia2_")}) {
            list << Column{guia + QStringLiteral("Estado"), QStringLiteral("Varchar(30)")}
                 << Column{guia + QStringLiteral("Impressora"), QStringLiteral("Varchar(255)")}
                 << Column{guia + QStringLiteral("Impressora_Estado"), QStringLiteral("Varchar(255)")}
                 << Column{guia + QStringLiteral("Pendentes"), QStringLiteral("int")}
                 << Column{guia + QStringLiteral("Mais_Antigo"), QStringLiteral("DateTime")}
                 << Column{guia + QStringLiteral("Ultima_Impressao"), QStringLiteral("DateTime")}
                 << Column{guia + QStringLiteral("Problema"), QStringLiteral("Varchar(255)")}
                 << Column{guia + QStringLiteral("Problema_Em"), QStringLiteral("DateTime")};
        }
        return list;
    }();
    return all;
}

QList<ConsoleRoster::Row> ConsoleRoster::read(Conexao &conexao)
{
    // Only this query can fail read as a whole. The names query below drops every error except a
    // lost link, so a store without the branch table still gets its rows, with empty names.
    const ResultSet rows = conexao.query(consolesSql);
    QHash<int, QString> names;
    try {
        const ResultSet filiais = conexao.query(filiaisSql);
        for (int i = 0; i < filiais.rowCount(); ++i)
            names.insert(filiais.value(i, QStringLiteral("Ordem")).toInt(), filiais.text(i, QStringLiteral("Nome")));
    } catch (const AppError &error) {
        if (error.connectionLost())
            throw;
    }
    const auto time = [&](int i, const QString &column) { return serverTime(rows.value(i, column)); };
    QList<Row> result;
    result.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        Row row;
        row.estacao = rows.text(i, QStringLiteral("Estacao"));
        row.filial = rows.value(i, QStringLiteral("Filial")).toInt();
        // An unknown branch gets an empty name, and line then leaves it out.
        row.filialNome = names.value(row.filial);
        row.rede = rows.text(i, QStringLiteral("Rede"));
        row.versao = rows.text(i, QStringLiteral("Versao"));
        row.iniciado = time(i, QStringLiteral("Iniciado"));
        row.batimento = time(i, QStringLiteral("Batimento"));
        const int intervalo = rows.value(i, QStringLiteral("Intervalo")).toInt();
        // A null, zero or negative Intervalo keeps the default of 30, so the stale limit is never
        // zero. For example, Intervalo 0 becomes 30, and the console is stale after 90 s.
        row.intervalo = intervalo > 0 ? intervalo : row.intervalo;
        row.executando = rows.value(i, QStringLiteral("Executando")).toInt() != 0;
        row.situacao = rows.text(i, QStringLiteral("Situacao"));
        row.agora = time(i, QStringLiteral("Agora"));
        // guias[0] takes the Guia1_ columns and guias[1] the Guia2_ columns.
        for (int g = 0; g < 2; ++g) {
            const QString p = QStringLiteral("Guia%1_").arg(g + 1);
            Queue &q = row.guias[size_t(g)];
            q.estado = rows.text(i, p + QStringLiteral("Estado"));
            q.impressora = rows.text(i, p + QStringLiteral("Impressora"));
            q.impressoraEstado = rows.text(i, p + QStringLiteral("Impressora_Estado"));
            q.pendentes = rows.value(i, p + QStringLiteral("Pendentes")).toInt();
            q.maisAntigo = time(i, p + QStringLiteral("Mais_Antigo"));
            q.ultimaImpressao = time(i, p + QStringLiteral("Ultima_Impressao"));
            q.problema = rows.text(i, p + QStringLiteral("Problema"));
            q.problemaEm = time(i, p + QStringLiteral("Problema_Em"));
        }
        result << row;
    }
    return result;
}

QDateTime ConsoleRoster::serverTime(const QVariant &value)
{
    // A null value gives an invalid QDateTime, which age and the text methods treat as unknown.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return SqliteDateTime::fromStorage(value.toString());
}

qint64 ConsoleRoster::age(const Row &row)
{
    // Without a heartbeat or a read time, the age is a huge value that exceeds any staleAfterBeats
    // × intervalo, so a running console is judged stale. A heartbeat later than Agora counts as 0
    // s old.
    if (!row.batimento.isValid() || !row.agora.isValid())
        return std::numeric_limits<qint64>::max() / 2;
    return std::max<qint64>(0, row.batimento.secsTo(row.agora));
}

ConsoleRoster::Health ConsoleRoster::health(const Row &row)
{
    if (!row.executando)
        return Health::Ended;
    // With Intervalo 30, the limit is 3 × 30 = 90: an age of 90 s is still fresh and 91 s is
    // stale. Staleness is tested before the queues, so a stale console with a stopped queue
    // reports Stale.
    if (age(row) > qint64(staleAfterBeats) * row.intervalo)
        return Health::Stale;
    for (const Queue &queue : row.guias)
        if (queue.estado == estadoParada)
            return Health::Stopped;
    return Health::Fresh;
}

QList<ConsoleRoster::Row> ConsoleRoster::ordered(QList<Row> rows)
{
    // The sort is stable, so rows that tie on every key keep their input order. Health is computed
    // again for each comparison, against each row's own Agora.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.filial != b.filial)
            return a.filial < b.filial;
        const int ra = rank(health(a));
        const int rb = rank(health(b));
        if (ra != rb)
            return ra < rb;
        return a.estacao.compare(b.estacao, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

int ConsoleRoster::exitStatus(const QList<Row> &rows)
{
    // Ended consoles never raise the status; only Stale or Stopped rows do.
    for (const Row &row : rows) {
        const Health h = health(row);
        if (h == Health::Stale || h == Health::Stopped)
            return statusAttention;
    }
    return 0;
}

// 45 gives "45 s"; 185 gives "3 min"; 7500 gives "2 h 05 min" (7500 / 3600 = 2, 300 s left makes 5
// min, padded to two digits). Up to 172799 s, hours are shown, so 30 hours reads "30 h 00 min";
// 172800 gives "2 dias".
QString ConsoleRoster::duration(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 2 * 86400)
        return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 dias").arg(seconds / 86400);
}

QString ConsoleRoster::healthText(const Row &row)
{
    switch (health(row)) {
    case Health::Stale:
        // The "há" duration is shown only when a heartbeat exists; otherwise age would be the huge
        // value used for unknown.
        return row.batimento.isValid() ? QStringLiteral("SEM SINAL há %1").arg(duration(age(row)))
                                       : QStringLiteral("SEM SINAL");
    case Health::Stopped:
        return QStringLiteral("PARADA");
    case Health::Ended:
        return QStringLiteral("encerrado");
    case Health::Fresh:
        break;
    }
    return QStringLiteral("ok");
}

QString ConsoleRoster::queueText(const Row &row, int guia)
{
    // guia is 1 or 2 and picks guias[guia - 1].
    const Queue &q = row.guias[size_t(guia - 1)];
    QStringList parts;
    parts << (q.estado.isEmpty() ? QStringLiteral("sem informação") : q.estado);
    if (!q.impressora.isEmpty())
        parts << (q.impressoraEstado.isEmpty() ? QStringLiteral("impressora %1").arg(quotedText(q.impressora))
                                               : QStringLiteral("impressora %1 (%2)")
                                                     .arg(quotedText(q.impressora), q.impressoraEstado));
    // A switched-off queue shows no pending count or last print, but its state, printer and last
    // problem are still listed.
    if (q.estado != estadoDesligada) {
        // Zero reads "0 pendentes"; only exactly one uses the singular.
        QString pending = q.pendentes == 1 ? QStringLiteral("1 pendente") : QStringLiteral("%1 pendentes").arg(q.pendentes);
        // The oldest entry's age appears only when something is pending and both times are known;
        // it is clamped at 0 s.
        if (q.pendentes > 0 && q.maisAntigo.isValid() && row.agora.isValid())
            pending += QStringLiteral(" (o mais antigo há %1)").arg(duration(std::max<qint64>(0, q.maisAntigo.secsTo(row.agora))));
        parts << pending;
        if (q.ultimaImpressao.isValid())
            parts << QStringLiteral("última impressão %1").arg(q.ultimaImpressao.toString(timeFormat));
    }
    if (!q.problema.isEmpty())
        parts << (q.problemaEm.isValid() ? QStringLiteral("último problema %1: %2")
                                               .arg(q.problemaEm.toString(timeFormat), q.problema)
                                         : QStringLiteral("último problema: %1").arg(q.problema));
    return parts.join(QStringLiteral(", "));
}

QString ConsoleRoster::line(const Row &row)
{
    // For example "Filial 2 CAIXA1 [ok]". The two-argument arg fills %2 with the workstation and
    // %3 with the health mark.
    QString text = QStringLiteral("Filial %1 %2 [%3]").arg(row.filial).arg(row.estacao, healthText(row));
    QStringList about;
    if (!row.filialNome.isEmpty())
        about << row.filialNome;
    if (!row.rede.isEmpty())
        about << QStringLiteral("rede %1").arg(quotedText(row.rede));
    if (!row.versao.isEmpty())
        about << QStringLiteral("versão %1").arg(row.versao);
    if (row.batimento.isValid())
        about << QStringLiteral("último sinal %1").arg(row.batimento.toString(timeFormat));
    if (!row.situacao.isEmpty())
        about << row.situacao;
    if (!about.isEmpty())
        text += QLatin1Char(' ') + about.join(QStringLiteral(", "));
    // Queues are described only for a running console, so an ended console's line stops after its
    // details.
    if (row.executando)
        for (int guia = 1; guia <= 2; ++guia)
            text += QStringLiteral("; Guia %1: %2").arg(guia).arg(queueText(row, guia));
    return text;
}
