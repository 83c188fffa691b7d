#pragma once

#include "ConsoleRoster.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class Conexao;

// This console's row in VX_Principal..VX_Bandeli_Consoles (ConsoleRoster),
// kept up to date while the program runs: who it is (workstation, branch,
// network, version, when it started), a heartbeat every intervalSeconds,
// and for each queue what facts() says of it plus what the database says
// of the branch's entries (pending count, when the oldest pending one was
// queued, the last print).
//
// Every time in the row is the server's (GetDate() and the entries' own
// times), never the workstation's clock. One row per workstation and
// branch: a console started again takes its row back.
//
// A heartbeat never throws and never holds the queues up: a row that
// cannot be written (the table missing and not creatable, no right to
// write it) is logged once and said by problem(); the next beat tries
// again. stop() marks the row as no longer running, so that a console that
// ended is not taken for one that disappeared.
class ConsoleHeartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalSecondsDefault = 30;

    struct QueueFacts {
        QString estado; // one of ConsoleRoster's estado texts
        QString impressora;
        QString impressoraEstado;
        QString problema; // what keeps it from printing now; empty when nothing
    };
    struct Facts {
        QString situacao; // the console's own state in a few words
        std::array<QueueFacts, 2> guias;
    };

    struct Identity {
        QString estacao;
        int filial = 1;
        QString rede;
        QString versao;
    };

    ConsoleHeartbeat(Conexao &conexao, Identity identity, QObject *parent = nullptr);

    int intervalSeconds = intervalSecondsDefault;
    std::function<Facts()> facts;
    QTimer timer;

    // Writes the row now and (re)starts the timer.
    void start();
    // Writes the row once.
    void beat();
    // Marks the row as ended and stops the timer; nothing more is written.
    void stop();

    // Why the row could not be written at the last beat; empty when it was.
    QString problem() const { return m_problem; }

    // The statements, as the beat sends them (for the suites).
    static QString findStatement(const QString &estacao, int filial);
    static QString pendingStatement(int filial);

signals:
    void problemChanged(const QString &problem);

private:
    void write();
    void setProblem(const QString &problem);

    Conexao &m_conexao;
    Identity m_identity;
    qint64 m_row = 0;
    bool m_startWritten = false;
    bool m_stopped = false;
    std::array<QString, 2> m_lastProblem; // the trouble last written per queue
    QString m_problem;
};
