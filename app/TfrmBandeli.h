#pragma once

#include "AboutBox.h"
#include "PrinterState.h"
#include "queue/ConsoleHeartbeat.h"
#include "queue/ProgramState.h"

#include <QString>
#include <QWidget>

#include <functional>

class ClickableLabel;
class ConsoleStatus;
class ConsoleTray;
class ConsolesWindow;
class TrayBackend;
class DayRollover;
class Conexao;
class Guia1;
class Guia1Page;
class Guia2;
class Guia2Page;
class QCheckBox;
class QScreen;
class QLabel;
class QTabWidget;
class QTimer;
class ReportPrinting;
class SingleConsole;
class TDM;
class TGerais;
class TParametrosSQL;

// The main window: a narrow, borderless, semi-transparent strip docked to
// the right edge of the screen, one tab per print queue.
//
// Its life: the constructor builds the controls; FormCreate() runs the
// creation steps, which show the network chooser modally; the chooser
// makes the window visible on a successful connection, and that first
// show runs FormShow(): schema upkeep, the printers of the queues, and the
// start of each queue that has a printer. A later show (restored from the
// task bar) runs nothing again. Every handler runs through guarded(): an
// error shows the standard error box and the program goes on.
class TfrmBandeli : public QWidget {
    Q_OBJECT
public:
    // What the window asks of the rest of the program. Each may be left
    // empty: the step then does nothing.
    struct Services {
        // Creates the report-repository tables that are missing.
        std::function<void(Conexao &)> criarTabelaReportBuild;
        // Points the report engine and the repository's tables at a connection.
        std::function<void(Conexao &)> baseRelatorio;
        // Opens the repository explorer. False when it could not open,
        // with the reason in the argument.
        std::function<bool(QString &reason)> explorerExecute;
        // Where the chooser reads the network list.
        QString networkListPath;
        // A network the chooser takes by itself (--network); empty: the user's choice.
        QString chosenNetwork;
        // The data folder in use (the demo's folder given on the command
        // line); empty: the "Banco" folder beside the program.
        QString dataFolder;
        // Keep one console per workstation and network and per store
        // database (the running program does; most tests need not).
        bool singleConsole = false;
        // Where the workstation's lock lives; empty: the user's runtime folder.
        QString workstationLockFolder;
        // Started at login: the chooser waits for a server that does not
        // answer yet instead of ending the program.
        bool waitForServer = false;
        // The system tray, made at the first show; empty: no tray, and
        // "Minimizar" minimises as on a desktop without one.
        std::function<TrayBackend *()> trayBackend;
        // Asks the spooler about a printer, for the line atop each tab;
        // empty: the line names the printer only.
        std::function<PrinterState(const QString &printerName)> printerState;
        // Keep this console's row in the consoles' table (the running
        // program does; most tests need not), with a heartbeat every this
        // many seconds (0: ConsoleHeartbeat's default).
        bool consoleHeartbeat = false;
        int heartbeatSeconds = 0;
    };

    // Exit status of a copy that found another one running here.
    static constexpr int alreadyRunningStatus = 3;

    TfrmBandeli(TDM &dm, ReportPrinting &printing, Services services, QWidget *parent = nullptr);
    ~TfrmBandeli() override;

    // Creation steps: version text, the network chooser (modal), the six
    // date pickers on today.
    void FormCreate();
    // First-show steps; run by the first show of the window.
    void FormShow();
    // Ctrl+R: opens the report repository.
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ImgFecharAplicativoClick();
    void PnlMinimizarClick();
    void Base_Relatorio(Conexao &conexao);

    // The system asks the program to end (SIGTERM, SIGINT, the session's
    // end): no new work starts, a print and its mark in progress finish,
    // the store's claim and this workstation's lock are let go, the reason
    // is logged, and the program ends with status 0. Later requests add
    // nothing.
    void requestEnd(const QString &reason);
    bool ending() const { return m_ending; }

    // A non-blocking notice, shown in a strip above "Minimizar".
    void showNotice(const QString &text);
    // A notice that stays until cleared (empty text), in its own strip.
    void showLastingNotice(const QString &text);

    ProgramState &state() { return m_state; }
    // The state shown in the tray, and the tray (null without one).
    ConsoleStatus &consoleStatus() { return *m_status; }
    ConsoleTray *tray() const { return m_tray; }
    // What the About box tells (opened by a click on the version label).
    AboutFacts aboutFacts() const;
    void showAbout();
    // "Mostrar": the window back on the desktop, in front.
    void showFromTray();
    // "Consoles" (tray menu, the link under the title): every console of
    // the server. Made at the first call, kept for the run.
    void showConsoles();
    ConsolesWindow *consolesWindow() const { return m_consoles; }
    // This console's row; null before the first show, or without the service.
    ConsoleHeartbeat *heartbeat() const { return m_heartbeat; }
    // What the row says of this console and its queues now.
    ConsoleHeartbeat::Facts consoleFacts() const;
    Guia1 &guia1() { return *m_guia1; }
    Guia2 &guia2() { return *m_guia2; }
    bool firstShowDone() const { return m_firstShowDone; }
    // Watches for a new day: the date pickers that showed the old one
    // move to it.
    DayRollover &dayRollover() { return *m_dayRollover; }

    // The controls, named as the layout names them.
    ClickableLabel *ImgFecharAplicativo;
    QLabel *Label2;
    QWidget *Panel1;
    QLabel *Label1;
    QCheckBox *CkBoxPreview;
    // Under the title: the branch this console prints for, and the link
    // that opens "Consoles".
    QLabel *LblFilial;
    ClickableLabel *LblConsoles;
    QWidget *PnlFundoImpressos;
    ClickableLabel *PnlMinimizar;
    QTabWidget *PgCtrl;
    Guia1Page *TabGuia1;
    Guia2Page *TabGuia2;

    // A holder of SQL values made with the window; nothing reads it yet.
    TParametrosSQL *ParametrosSql = nullptr;

    // The version text the program carries.
    static QString versionText();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void dockToScreen(int atLeastWidth = 0);
    void runRepositoryCommand();
    bool startSingleConsole(Conexao &conexao);
    void showConsoleState();
    void followNewDay(const QDate &previous, const QDate &today);
    // Makes the next (or previous) visible tab current, focus on its first control.
    void switchTab(bool forward);
    void stopQueues();
    // The line atop a queue's tab: its printer and the spooler's word on it.
    void showPrinterLine(int guia);
    // The header's tooltip: the server and whether the link is encrypted.
    void showLinkState();
    // The branch's name under the title; a branch above 1 that the ERP
    // does not have is the branch problem, and no queue starts.
    void showBranch(Conexao &conexao);
    void startHeartbeat(Conexao &conexao);
    void finishEnd();

    TDM &m_dm;
    Services m_services;
    ProgramState m_state;
    Guia1 *m_guia1;
    Guia2 *m_guia2;
    QLabel *m_notice;
    QLabel *m_consoleLine; // which workstation runs the queues, when not this one
    SingleConsole *m_console = nullptr;
    QScreen *m_dockedScreen = nullptr;
    QMetaObject::Connection m_workAreaWatch;
    QLabel *m_lastingNotice;
    QTimer *m_noticeTimer;
    DayRollover *m_dayRollover;
    bool m_firstShowDone = false;
    bool m_ending = false;
    ConsoleStatus *m_status;
    ConsoleTray *m_tray = nullptr;
    ConsoleHeartbeat *m_heartbeat = nullptr;
    ConsolesWindow *m_consoles = nullptr;
    // Why this console's branch cannot print (no such branch, no printers'
    // column for it); empty when it can.
    QString m_branchProblem;
    // The spooler's word on each queue's printer ("pronta", "pausada"),
    // and whether it keeps the queue from printing.
    QString m_printerWord[2];
    bool m_printerStopped[2] = {false, false};
};

// The main window of the running program (set by program start).
extern TfrmBandeli *frmBandeli;
// The one query and text helper of the run, made with the main window.
extern TGerais *Gerais;
