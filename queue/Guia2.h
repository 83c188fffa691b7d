#pragma once

#include "QueueCore.h"
#include "SearchProbe.h"
#include "connection/ResultSet.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QList>
#include <QTimer>

#include <functional>

// Queue 2: each open order of the chosen day that is new or changed since
// it was last queued becomes (again) its "1_2" entry, together with its
// lines not yet recorded, and is printed at once. A search takes the order
// changed longest ago, queues it and looks again, until none is left (or
// ordersPerSearch were taken); the print run then prints every order found,
// one after another in that order, before the search runs again.
//
// The window owns one Guia2, binds its widgets to the public members and
// starts the search and list timers when queue 2 has a printer. Every
// timer's timeout runs its handler through guarded().
//
// Entries may wait for the print run: those the search found and those the
// user asked to reprint. They are kept apart; the found entries print
// first, each reprint in a run of its own. While any waits the search stays
// off, so nothing replaces them.
class Guia2 : public QObject {
    Q_OBJECT
public:
    Guia2(Conexao &conexao, ProgramState &state, ReportPrinting &printing, QObject *parent = nullptr);
    ~Guia2() override;

    // Where queue 2 stands between events. The state alone decides which
    // of its timers run (search, list, print run); every change of it goes
    // through one transition (see on()). The pause after a search is not a
    // state: its timers run on, their handlers wait for its end (paused()).
    enum class State {
        Off,            // none: no printer, the window not shown yet, the queues stopped, a print run or a reprint
                        // question under way
        Searching,      // search and list
        WaitingToPrint, // list and print run: found entries, reprints or a due retry wait
        Stopped,        // list only: no report for "1_2" (a reprint leaves it), or a search under way
        Reprinting,     // print run only: a reprint confirmed from the printed list, or asked while one waits
    };
    Q_ENUM(State)
    State state() const { return m_stateNow; }

    // The window starts queue 2 once it has a printer (Searching) and stops
    // it when the console ends (Off).
    void start();
    void stop();
    // The look between searches; the window starts it with the queue.
    SearchProbe &probe() { return m_probe; }

    // Orders one search queues at most; those left over are found by the
    // next search.
    static constexpr int ordersPerSearch = 50;

    // Search 5000 ms, list 8000 ms, print run 4000 ms; all off until the
    // window starts the queue. Switched by the state only.
    QTimer TimeGuia2Buscar_Ped;
    QTimer TimeGuia2Listar_Reg;
    QTimer TimeAuto_Impressora2;

    QDate DtGuia2RegPendentes;  // day of creation of the orders searched
    QDate DtGuia2RegImpressos1; // list: first day of queuing
    QDate DtGuia2RegImpressos2; // list: last day, taken whole

    // The last entry the search queued.
    QString Ordem_Bandeli;
    QString Ordem_Registro;
    QString Template_Tipo;
    QString ID_Template;

    // Rows: Ordem, Sequencia, Gerada, Template_Tipo, Registro, ID_Template,
    // and "Falha": why the entry's last print produced no paper.
    // Empty after a failed refresh.
    const ResultSet &impressos() const { return m_impressos; }

    // Found entries whose print produced no paper (tried again from the
    // list tick once due), and entries printed whose mark is still to be
    // written.
    const PrintFailures &failures() const { return m_core.failures(); }
    const UnmarkedPrints &unmarked() const { return m_core.unmarked(); }
    // The queue's print jobs, followed until the printer printed them.
    PrintJobs &jobs() { return m_core.jobs(); }
    // While the queue cannot print: the cause and how many documents wait
    // ("Impressora X parada: ..." while its printer holds them).
    QString statusLine() const;

    // The entries the search found that wait for the print run, in the
    // order they print (also one the printer could not take yet).
    const QList<QueueEntry> &foundEntries() const { return m_found; }
    bool foundEntryWaiting() const { return !m_found.isEmpty(); }
    bool reprintWaiting() const { return !m_reprints.isEmpty(); }
    // True during the pause after a search.
    bool paused() const { return m_paused; }

    // The polling statements exactly as the queue sends them. The day of
    // creation is tested as a half-open range on the column itself, so that
    // an index on it serves the search. A code, key or date the statement
    // cannot take throws AppError. The search and the list read one branch
    // (ProgramState::Filial); for branch 1 the texts are those the queue
    // always sent.
    static QString templateStatement(const QString &templateTipo);
    static QString buscarPedidoStatement(const QString &templateTipo, const QDate &day, int filial = 1);
    static QString produtosStatement(const QString &ordemBandeli, const QString &ordemRegistro);
    static QString impressosStatement(const QDate &first, const QDate &last, int filial = 1);
    // The look between searches (see SearchProbe): moves when an order of
    // the day is created or changed. Read-only.
    static QString probeStatement(const QDate &day);

    // One search; queues every order it finds (up to ordersPerSearch) and
    // then starts the print run.
    // Always ends with the 3000 ms pause: until it is over nothing else of
    // queue 2 runs (its timer ticks and a double-click wait for its end),
    // while the event loop, the window and queue 1 go on. After a database
    // error the search timer is on again.
    void Buscar_Pedidos_Guia2();
    // Queues (or re-stamps) the order of each row of the search result
    // together with its lines, one transaction per order; each queued
    // entry waits for the print run.
    void Inserir_Pedido_Guia2(const ResultSet &qry);
    // Records the lines of document pOrdem_Registro not yet recorded for
    // entry pOrdem_Bandeli, in line-number order.
    void Inserir_Produtos_Guia2(const QString &pOrdem_Bandeli, const QString &pOrdem_Registro);
    void Gravar(const QString &pOrdem_Bandeli, const QString &pOrdem_Funcionario_Alteracao,
                const QString &pOrdem_Movimento_Prod_Serv);
    void Listar_Pedidos_Impressos_Guia2();

    void TimeGuia2Buscar_PedTimer();
    void TimeGuia2Listar_RegTimer();
    void TimeAuto_Impressora2Timer();
    // row is the grid's current row at the double-click, -1 when empty.
    void DBGridGuia2ImpressosDblClick(int row);

signals:
    void impressosChanged();
    void statusChanged();

private:
    using Entry = QueueEntry;
    // Prints and, when it worked, marks at once; a failed mark keeps the
    // entry as printed-but-unmarked and the error goes on. A found entry
    // that produced no paper is recorded as failing.
    PrintOutcome print(Entry &entry, bool found);
    // The print run's part for the first found entry, read again and still
    // waiting: it prints, and the next starts at once afterwards, one at a
    // time.
    void printFound(Entry &entry);
    void drain();
    void markPrinted(const QString &ordem);
    // From the list tick, while searching: a failed entry that is due
    // takes the next print run.
    void startDueRetry();
    // What moves queue 2 from one state to the next.
    enum class Event {
        Start,            // the window starts the queue
        Stop,             // the queues stop
        SearchRuns,       // a search begins
        NoReport,         // the search found no report for "1_2"
        Settle,           // an operation ended: print what waits, else search
        RetryDue,         // the list tick found a failed entry due
        PrintRunRuns,     // the print run begins
        ReprintAsked,     // a row of the printed list was double-clicked
        ReprintConfirmed, // the user confirmed that reprint
    };
    // The one place where the state changes: the next state for the event
    // from the current one, then the timers it runs.
    void on(Event event);
    void enter(State next);
    bool somethingWaits() const { return !m_found.isEmpty() || !m_reprints.isEmpty(); }
    void startPause();
    void endPause();
    // True (and the handler kept for the pause's end) while paused.
    bool deferWhilePaused(std::function<void()> handler);

    Conexao &m_conexao;
    ProgramState &m_state;
    SearchProbe m_probe;
    ResultSet m_impressos;
    QList<Entry> m_found; // found by the search, in the order they print
    QTimer m_drain;       // the next found entry, as soon as one printed
    QList<Entry> m_reprints; // confirmed reprints, oldest first
    QueueCore m_core;
    QDate m_lastSearchDay;
    QDate m_endedDay; // the day that ended, searched until it has nothing left
    State m_stateNow = State::Off;
    bool m_paused = false;
    QList<std::function<void()>> m_deferred; // handlers that came during the pause
};
