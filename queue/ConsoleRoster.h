#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>

class Conexao;

// Every console of a server, as each one reports itself in the table
// VX_Principal..VX_Bandeli_Consoles, which the schema upkeep keeps (see
// ConsoleHeartbeat for the writing side). One row per workstation and
// branch; all its times are the server's, so a workstation whose clock is
// wrong still reports right.
//
// A running console is judged by its own last heartbeat: stale once it
// has missed staleAfterBeats of them (its Intervalo seconds each), stopped
// when a queue of it says "parada". Stale and stopped consoles are what a
// person or a monitoring system must look at: they come first within their
// branch, and make the status command's exit status statusAttention.
class ConsoleRoster {
public:
    static inline const QString tableName = QStringLiteral("VX_Bandeli_Consoles");
    struct Column {
        QString name;
        QString type;
    };
    // Besides "Ordem int identity", which the upkeep creates with the table.
    static const QList<Column> &columns();

    static constexpr int staleAfterBeats = 3;
    // The exit status of `bandeli --status` when a console needs a look.
    static constexpr int statusAttention = 6;

    // A queue's state as its console writes it.
    static inline const QString estadoImprimindo = QStringLiteral("imprimindo");
    static inline const QString estadoParada = QStringLiteral("parada");
    static inline const QString estadoDesligada = QStringLiteral("desligada");
    static inline const QString estadoEmEspera = QStringLiteral("em espera");

    struct Queue {
        QString estado;
        QString impressora;
        QString impressoraEstado;
        int pendentes = 0;
        QDateTime maisAntigo;      // queued, the oldest pending entry (server time)
        QDateTime ultimaImpressao; // server time
        QString problema;          // the last trouble, kept after it passed
        QDateTime problemaEm;
    };
    struct Row {
        QString estacao;
        int filial = 1;
        QString filialNome; // M7_Real..Filiais.Nome, when known
        QString rede;
        QString versao;
        QDateTime iniciado;
        QDateTime batimento;
        int intervalo = 30; // seconds between heartbeats
        bool executando = false;
        QString situacao;
        std::array<Queue, 2> guias;
        QDateTime agora; // the server's time when the row was read
    };
    enum class Health { Fresh, Stopped, Stale, Ended };

    // Every row, with the branches' names. Throws AppError when the table
    // cannot be read.
    static QList<Row> read(Conexao &conexao);

    static Health health(const Row &row);
    // Seconds since the last heartbeat, by the server's clock.
    static qint64 age(const Row &row);
    // Grouped by branch (ascending); within a branch stale first, then
    // stopped, then running, then ended; then by workstation.
    static QList<Row> ordered(QList<Row> rows);
    // 0 when every running console is fresh and none of its queues is
    // stopped; statusAttention otherwise.
    static int exitStatus(const QList<Row> &rows);

    // One line per console: "Filial <n> <workstation> [state] ..." with
    // its queues.
    static QString line(const Row &row);
    // The mark of a console's health ("SEM SINAL há 2 min", "PARADA", ...).
    static QString healthText(const Row &row);
    // One queue in a few words: state, printer and its state, pending
    // count and the oldest one's age, last print, last trouble.
    static QString queueText(const Row &row, int guia);
    // A time the server computed: a date-time, or, where the embedded
    // engine returns an expression (GetDate(), an aggregate) as its
    // storage text, that text read. Invalid for null.
    static QDateTime serverTime(const QVariant &value);

    // "45 s", "3 min", "2 h 05 min", "3 dias".
    static QString duration(qint64 seconds);
};
