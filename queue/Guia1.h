#pragma once

#include "EarlierPending.h"
#include "QueueCore.h"
#include "SearchProbe.h"
#include "connection/ResultSet.h"
#include "util/TGerais.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>

// Queue 1: every financially settled sale of the chosen day becomes one
// "1_1" entry; the pending entries of that day are printed one per cycle
// while the automatic-print box is ticked and the day is today.
//
// The window owns one Guia1, binds its widgets to the public members and
// starts the search and list timers when queue 1 has a printer. Every
// timer's timeout runs its handler through guarded(), so an error shows the
// standard error box and leaves the timers as the handler left them.
//
// The current entry (the first pending row of the last listing) belongs to
// this queue alone: nothing queue 2 does changes what the automatic print
// prints and marks. Double-clicks print the row that was double-clicked
// and leave the current entry alone.
class Guia1 : public QObject {
    Q_OBJECT
public:
    Guia1(Conexao &conexao, ProgramState &state, ReportPrinting &printing, QObject *parent = nullptr);

    // Pending entries of this many days before today print by themselves
    // once today's are through, oldest day first.
    static constexpr int earlierDaysHorizon = 3;

    // Search 5000 ms, lists 8000 ms, automatic print 4000 ms; all off until
    // the window starts the first two (start()).
    QTimer TimeGuia1Buscar_Ped;
    QTimer TimeGuia1Listar_Reg;
    QTimer TimeAuto_Impressora1;

    // The tab's controls, written by the window.
    QDate DtGuia1RegPendentes;  // day of settlement searched, day of queuing listed
    QDate DtGuia1RegImpressos1; // printed list: first day
    QDate DtGuia1RegImpressos2; // printed list: last day, taken whole
    bool CBoxGuia1PrintAuto = false;

    // The current entry: what the next automatic print prints and marks.
    QString Ordem_Bandeli;
    QString Ordem_Registro;
    QString Template_Tipo;
    QString ID_Template;

    // Rows: Ordem, Gerada, Template_Tipo, Ordem_Registro, Registro,
    // ID_Template. Empty after a failed refresh.
    // The pending rows also carry "Falha": why an entry's last print
    // produced no paper, that a person cancelled its job, or, for queue
    // 2's open orders, that they wait for queue 2; empty for the others.
    const ResultSet &pendentes() const { return m_pendentes; }
    const ResultSet &impressos() const { return m_impressos; }
    // Pending entries of the days before today, as of the last list tick.
    const EarlierPending &anteriores() const { return m_anteriores; }

    // Prints that produced no paper, and entries printed whose mark is
    // still to be written.
    const PrintFailures &failures() const { return m_core.failures(); }
    const UnmarkedPrints &unmarked() const { return m_core.unmarked(); }
    // The queue's print jobs, followed until the printer printed them.
    PrintJobs &jobs() { return m_core.jobs(); }
    // While the queue cannot print: the cause and how many documents wait
    // ("Impressora X parada: ..." while its printer holds them). Empty once
    // a print worked.
    QString statusLine() const;

    // The polling statements exactly as the queue sends them. A day is
    // tested as a half-open range on the column itself (from its start to
    // the start of the next day), so that an index on the column serves it.
    // An invalid date throws AppError. Each reads the documents and entries
    // of one branch (ProgramState::Filial); for branch 1 the texts are those
    // the queue always sent.
    static QString buscarPedidosStatement(const QDate &day, int filial = 1);
    static QString pendentesStatement(const QDate &day, int filial = 1);
    static QString impressosStatement(const QDate &first, const QDate &last, int filial = 1);
    // The look between searches (see SearchProbe): moves when a sale of
    // the day is settled. Read-only.
    static QString probeStatement(const QDate &day);

    // The window starts the search and the list once queue 1 has a
    // printer, and stops every timer of the queue when the console ends.
    void start();
    void stop();
    // The look between searches; the window starts it with the queue.
    SearchProbe &probe() { return m_probe; }

    // Queues every settled sale of the chosen day that has no "1_1" entry.
    // The first search after the day moved on to the next also covers the
    // day that ended, so a sale settled after that day's last search is
    // not lost.
    void Buscar_Pedidos_Guia1();
    // One "1_1" entry per row of a search result; stops at the first error.
    void Inserir_Pedido_Guia1(const ResultSet &qry);
    // Refills the pending list, takes its first row as the current entry and
    // decides the automatic print.
    void Listar_Registros_Nao_Impressos_Guia1();
    void Listar_Registros_Impressos_Guia1();
    // Counts the pending entries of earlier days (third part of the list
    // tick).
    void Contar_Pendentes_Anteriores_Guia1();

    // Handlers. row is the grid's current row at the double-click, -1 when
    // the grid is empty.
    void TimeGuia1Buscar_PedTimer();
    void TimeGuia1Listar_RegTimer();
    void TimeAuto_Impressora1Timer();
    void DBGridGuia1PendentesDblClick(int row);
    void DBGridGuia1ImpressosDblClick(int row);

signals:
    void pendentesChanged();
    void impressosChanged();
    void statusChanged();
    void anterioresChanged();

private:
    using Entry = QueueEntry;
    // Prints through the report engine and switches the search and list
    // timers on at its end; a failure also clears the entry's code. With
    // marks, a print that worked is marked at once; should the mark fail,
    // the entry is kept as printed-but-unmarked and the error goes on.
    PrintOutcome print(Entry &entry, bool marks);
    void markPrinted(const QString &ordem);
    // Reads the entry again before a print the user asked for: false, with
    // a notice, once it has been printed (by queue 2, by another print of
    // this queue), is gone or has a job at the printer.
    bool stillPending(const Entry &entry);
    // The entry is no longer the automatic print's to print.
    void forgetCurrent(const Entry &entry);
    // The first pending row not held back by a failed or cancelled print,
    // not at the printer and not queue 2's ("1_2"); -1 if none.
    int firstPrintableRow() const;
    // Makes that row the current entry; when today's list has none and the
    // automatic print is on, the first printable entry of the earlier days
    // (back to earlierDaysHorizon, oldest day first). False (and none) when
    // there is none.
    bool selectCurrent();
    // A backlog drains at the printer's speed: once a print went through,
    // or a search queued new sales, the next pending entry of the day
    // starts at once instead of at the next list tick, while the automatic
    // print is on and the printer has room for one more of our jobs.
    void scheduleDrain();
    void drain();
    void refreshPendentes();
    void resumeTimers();

    Conexao &m_conexao;
    TGerais m_gerais; // holds no state: only its ExecuteQry is used
    ProgramState &m_state;
    SearchProbe m_probe;
    ResultSet m_pendentes;
    QueueCore m_core;
    QTimer m_drain;
    ResultSet m_impressos;
    EarlierPending m_anteriores;
    QDate m_lastSearchDay;
    QString m_pendentesStatement;
    qint64 m_queued = 0; // sales the searches queued so far
    bool m_listFresh = false; // the pending list was read after the last print, nothing changed since
};
