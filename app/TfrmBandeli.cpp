#include "TfrmBandeli.h"

#include "AppFonts.h"
#include "ApplicationEnd.h"
#include "ClickableLabel.h"
#include "ConsoleTray.h"
#include "ConsolesWindow.h"
#include "Guia1Page.h"
#include "Guia2Page.h"
#include "Pictures.h"
#include "TFrmEscolhaRede.h"
#include "connection/TDM.h"
#include "queue/Carregar_Impressora.h"
#include "queue/ConsoleLink.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "queue/SingleConsole.h"
#include "report/ReportDevices.h"
#include "util/EndRequest.h"
#include "util/AppError.h"
#include "util/TGerais.h"
#include "util/TParametrosSQL.h"
#include "util/Clock.h"
#include "util/ConsoleStatus.h"
#include "util/ErrorNotices.h"
#include "util/DayRollover.h"
#include "util/DockGeometry.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/WindowCall.h"
#include "util/LogSetup.h"
#include "util/WorkInProgress.h"
#include "util/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QSysInfo>
#include <QTabWidget>
#include <QWindow>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TfrmBandeli *frmBandeli = nullptr;
TGerais *Gerais = nullptr;

namespace {
// A strip of text across the window above "Minimizar", hidden until it has
// something to say.
QLabel *makeStrip(QWidget *parent, const QString &name, const QString &background, const QString &color)
{
    auto *strip = new QLabel(parent);
    strip->setObjectName(name);
    strip->setWordWrap(true);
    strip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 2px; }").arg(background, color));
    strip->hide();
    return strip;
}

const QString closeQuestion = QStringLiteral("Confirmar?");
const QString closeQuestionTitle = QStringLiteral("Fechar aplicativo!");
const QString alreadyRunningText = QStringLiteral(
    "O Bandeli já está em execução nesta estação para esta rede.\nUse a janela que já está aberta.");

constexpr int windowWidth = 292;
constexpr int designHeight = 520;
// Alpha blending of the window, of 255.
constexpr int windowAlpha = 230;
// A notice stays in its strip this long, unless another replaces it.
constexpr int noticeMilliseconds = 20000;
}

QString TfrmBandeli::versionText() { return QStringLiteral(BANDELI_VERSION); }

TfrmBandeli::TfrmBandeli(TDM &dm, ReportPrinting &printing, Services services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_dm(dm), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmBandeli"));
    setWindowTitle(QStringLiteral("Bandeli"));
    setWindowOpacity(windowAlpha / 255.0);
    setFont(AppFonts::tahoma(11));
    m_guia1 = new Guia1(m_dm.Conexao, m_state, printing, this);
    m_guia2 = new Guia2(m_dm.Conexao, m_state, printing, this);
    m_status = new ConsoleStatus(this);
    connect(m_guia1, &Guia1::statusChanged, this, [this] {
        m_status->setQueueCause(QStringLiteral("Guia 1"), m_guia1->failures().cause(),
                                m_guia1->failures().causeKey());
    });
    connect(m_guia2, &Guia2::statusChanged, this, [this] {
        m_status->setQueueCause(QStringLiteral("Guia 2"), m_guia2->failures().cause(),
                                m_guia2->failures().causeKey());
    });
    m_dayRollover = new DayRollover(this);
    connect(m_dayRollover, &DayRollover::dayChanged, this,
            [this](const QDate &previous, const QDate &today) { followNewDay(previous, today); });
    buildLayout();
    resize(windowWidth, designHeight);
    dockToScreen();
    // Key preview: the window sees a key before its focused control does.
    qApp->installEventFilter(this);
}

TfrmBandeli::~TfrmBandeli()
{
    // A window closed without the ending steps (the close picture) still
    // tells the others this console ended.
    if (m_heartbeat && m_dm.Conexao.isConnected())
        m_heartbeat->stop();
    qApp->removeEventFilter(this);
    if (frmBandeli == this)
        frmBandeli = nullptr;
    delete ParametrosSql;
}

void TfrmBandeli::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title strip: name and preview box on the left, version and close
    // picture in the 100 pixels kept free on the right.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 6, 0);
    top->setSpacing(4);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(29);
    auto *panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(6, 0, 30, 0);
    Label1 = new QLabel(QStringLiteral("Bandeli"), Panel1);
    Label1->setFont(AppFonts::tahoma(13, true));
    CkBoxPreview = new QCheckBox(Panel1);
    CkBoxPreview->setObjectName(QStringLiteral("CkBoxPreview"));
    CkBoxPreview->setToolTip(QStringLiteral("Preview: mostrar na tela em vez de imprimir"));
    CkBoxPreview->setCursor(Qt::PointingHandCursor);
    panel1Layout->addWidget(Label1);
    panel1Layout->addStretch();
    panel1Layout->addWidget(CkBoxPreview);
    auto *versionLabel = new ClickableLabel(QStringLiteral("V. 0.0.0.0"), this);
    versionLabel->setCursor(Qt::PointingHandCursor);
    versionLabel->setToolTip(QStringLiteral("Sobre o Bandeli"));
    connect(versionLabel, &ClickableLabel::clicked, this, [this] { guarded([this] { showAbout(); }); });
    Label2 = versionLabel;
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(AppFonts::tahoma(11, true));
    Label2->setFixedHeight(29);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ImgFecharAplicativo = new ClickableLabel(this);
    ImgFecharAplicativo->setObjectName(QStringLiteral("ImgFecharAplicativo"));
    ImgFecharAplicativo->setFixedSize(32, 32);
    ImgFecharAplicativo->setPixmap(Pictures::closeButton(32));
    ImgFecharAplicativo->setCursor(Qt::PointingHandCursor);
    ImgFecharAplicativo->setToolTip(QStringLiteral("Fechar aplicativo"));
    top->addWidget(Panel1, 1, Qt::AlignTop);
    top->addWidget(Label2, 0, Qt::AlignTop);
    top->addWidget(ImgFecharAplicativo, 0, Qt::AlignTop | Qt::AlignRight);
    outer->addLayout(top);

    auto *branchRow = new QHBoxLayout;
    branchRow->setContentsMargins(6, 0, 8, 0);
    LblFilial = new QLabel(this);
    LblFilial->setObjectName(QStringLiteral("LblFilial"));
    LblFilial->setFont(AppFonts::tahoma(10, true));
    // A long branch name is cut, never widens the docked strip.
    LblFilial->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LblConsoles = new ClickableLabel(ConsolesWindow::title, this);
    LblConsoles->setObjectName(QStringLiteral("LblConsoles"));
    LblConsoles->setFont(AppFonts::tahoma(10));
    LblConsoles->setCursor(Qt::PointingHandCursor);
    LblConsoles->setToolTip(QStringLiteral("Todos os consoles do Bandeli neste servidor"));
    LblConsoles->setHoverColours(QColor(0, 90, 170), Qt::white);
    branchRow->addWidget(LblFilial, 1);
    branchRow->addWidget(LblConsoles);
    outer->addLayout(branchRow);
    connect(LblConsoles, &ClickableLabel::clicked, this, [this] { guarded([this] { showConsoles(); }); });

    PnlFundoImpressos = new QWidget(this);
    PnlFundoImpressos->setObjectName(QStringLiteral("PnlFundoImpressos"));
    auto *fundo = new QVBoxLayout(PnlFundoImpressos);
    fundo->setContentsMargins(0, 5, 0, 0);
    fundo->setSpacing(0);
    PgCtrl = new QTabWidget(PnlFundoImpressos);
    PgCtrl->setObjectName(QStringLiteral("PgCtrl"));
    TabGuia1 = new Guia1Page(*m_guia1, PgCtrl);
    TabGuia2 = new Guia2Page(*m_guia2, PgCtrl);
    PgCtrl->addTab(TabGuia1, QStringLiteral("Guia 1"));
    PgCtrl->addTab(TabGuia2, QStringLiteral("Guia 2"));
    PgCtrl->setCurrentIndex(0);
    m_notice = makeStrip(PnlFundoImpressos, QStringLiteral("notice"), QStringLiteral("#fff4c2"), QStringLiteral("#5a4500"));
    m_consoleLine = makeStrip(PnlFundoImpressos, QStringLiteral("consoleLine"), QStringLiteral("#dde8f5"), QStringLiteral("#1d3557"));
    m_lastingNotice = makeStrip(PnlFundoImpressos, QStringLiteral("lastingNotice"), QStringLiteral("#f8d0d0"), QStringLiteral("#6a0000"));
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(noticeMilliseconds);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QWidget::hide);
    PnlMinimizar = new ClickableLabel(QStringLiteral("Minimizar"), PnlFundoImpressos);
    PnlMinimizar->setObjectName(QStringLiteral("PnlMinimizar"));
    PnlMinimizar->setFixedHeight(18);
    PnlMinimizar->setAlignment(Qt::AlignCenter);
    PnlMinimizar->setFont(AppFonts::tahoma(13, true));
    PnlMinimizar->setCursor(Qt::PointingHandCursor);
    // It acts on a click, so it looks like it: a hover state as buttons have.
    PnlMinimizar->setHoverColours(QColor(0, 90, 170), Qt::white);
    PnlMinimizar->setToolTip(QStringLiteral("Minimizar a janela"));
    fundo->addWidget(PgCtrl, 1);
    fundo->addWidget(m_consoleLine);
    fundo->addWidget(m_lastingNotice);
    fundo->addWidget(m_notice);
    fundo->addWidget(PnlMinimizar);
    outer->addWidget(PnlFundoImpressos, 1);

    connect(ImgFecharAplicativo, &ClickableLabel::clicked, this, [this] { guarded([this] { ImgFecharAplicativoClick(); }); });
    connect(PnlMinimizar, &ClickableLabel::clicked, this, [this] { guarded([this] { PnlMinimizarClick(); }); });
    connect(CkBoxPreview, &QCheckBox::toggled, this, [this](bool on) {
        m_state.CkBoxPreview = on;
        TabGuia1->LblGuia1Preview->setVisible(on);
        TabGuia2->LblGuia2Preview->setVisible(on);
    });
    // The spooler is asked again with each refill of the lists.
    connect(m_guia1, &Guia1::pendentesChanged, this, [this] { showPrinterLine(1); });
    connect(m_guia2, &Guia2::impressosChanged, this, [this] { showPrinterLine(2); });
}

void TfrmBandeli::dockToScreen(int atLeastWidth)
{
    // Docked to the right edge of the work area, at its full height, from
    // the width it is really drawn at: fonts and styles applied, its
    // contents may need more than the design width.
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    ensurePolished();
    if (layout())
        layout()->activate();
    const int drawnWidth = std::max({minimumWidth(), minimumSizeHint().width(), atLeastWidth});
    setGeometry(DockGeometry::dockedRight(screen->availableGeometry(), windowWidth, drawnWidth));
    // The task bar moved or resized, or the window went to another monitor.
    if (screen != m_dockedScreen) {
        disconnect(m_workAreaWatch);
        m_dockedScreen = screen;
        m_workAreaWatch = connect(screen, &QScreen::availableGeometryChanged, this, [this] { dockToScreen(); });
    }
}

void TfrmBandeli::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Contents that need more room once shown (the platform's style, the
    // lists' columns) widen the window after it was docked: it is docked
    // again, so that it moves left instead of hanging off the screen.
    // Never narrower than it has grown: that would only start it again.
    if (isVisible() && event->size().width() > event->oldSize().width())
        QTimer::singleShot(0, this, [this] { dockToScreen(width()); });
}

void TfrmBandeli::FormCreate()
{
    m_state.Versao = versionText();
    Label2->setText(QStringLiteral("V. ") + m_state.Versao);
    // Made once for the whole run, without a connection of its own.
    if (!Gerais)
        Gerais = new TGerais();
    if (!ParametrosSql)
        ParametrosSql = new TParametrosSQL();

    // The chooser makes this window visible when it connects, which runs
    // the first-show steps while it is still open; it ends the application
    // when it cannot connect or the user quits from it.
    if (!FrmEscolhaRede)
        FrmEscolhaRede = new TFrmEscolhaRede(m_dm, m_services.networkListPath, this, m_services.waitForServer);
    FrmEscolhaRede->setChosenNetwork(m_services.chosenNetwork);
    FrmEscolhaRede->exec();

    const QDate today = Clock::current().today();
    for (QDateEdit *picker : {TabGuia1->DtGuia1RegPendentes, TabGuia1->DtGuia1RegImpressos1,
                              TabGuia1->DtGuia1RegImpressos2, TabGuia2->DtGuia2RegPendentes,
                              TabGuia2->DtGuia2RegImpressos1, TabGuia2->DtGuia2RegImpressos2})
        picker->setDate(today);
    // The queues read their own copies, which the pickers keep up to date
    // only on a change; a picker already on today changes nothing.
    m_guia1->DtGuia1RegPendentes = m_guia1->DtGuia1RegImpressos1 = m_guia1->DtGuia1RegImpressos2 = today;
    m_guia2->DtGuia2RegPendentes = m_guia2->DtGuia2RegImpressos1 = m_guia2->DtGuia2RegImpressos2 = today;
    m_dayRollover->start();
}

void TfrmBandeli::followNewDay(const QDate &previous, const QDate &today)
{
    // A picker left on the day that just ended follows the clock, so the
    // queues go on with the new day by themselves; a day the user chose
    // stays.
    for (QDateEdit *picker : {TabGuia1->DtGuia1RegPendentes, TabGuia1->DtGuia1RegImpressos1,
                              TabGuia1->DtGuia1RegImpressos2, TabGuia2->DtGuia2RegPendentes,
                              TabGuia2->DtGuia2RegImpressos1, TabGuia2->DtGuia2RegImpressos2})
        picker->setDate(DayRollover::follow(picker->date(), previous, today));
}

void TfrmBandeli::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    dockToScreen();
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    if (QWindow *window = windowHandle())
        connect(window, &QWindow::screenChanged, this, [this] { dockToScreen(); });
    if (m_services.trayBackend && !m_tray) {
        m_tray = new ConsoleTray(*m_status, m_services.trayBackend(), this, this);
        connect(m_tray, &ConsoleTray::showRequested, this, &TfrmBandeli::showFromTray);
        connect(m_tray, &ConsoleTray::consolesRequested, this, [this] { guarded([this] { showConsoles(); }); });
        connect(m_tray, &ConsoleTray::closeRequested, this, [this] {
            showFromTray();
            guarded([this] { ImgFecharAplicativoClick(); });
        });
    }
    guarded([this] { FormShow(); });
}

void TfrmBandeli::FormShow()
{
    Conexao &conexao = m_dm.Conexao;
    if (!conexao.isConnected()) {
        logLine(QStringLiteral("not connected: no queue starts"));
        return;
    }
    m_state.Filial = conexao.settings().filial;
    if (m_services.singleConsole && !startSingleConsole(conexao))
        return;
    if (m_services.criarTabelaReportBuild)
        m_services.criarTabelaReportBuild(conexao);
    showLinkState();
    showBranch(conexao);
    if (m_branchProblem.isEmpty())
        m_branchProblem = Carregar_Impressora(conexao, m_state);
    if (!m_branchProblem.isEmpty()) {
        // Neither queue starts; the window, the log and the console's row
        // say why.
        m_state.Impressora_Guia1.clear();
        m_state.Impressora_Guia2.clear();
        logLine(QStringLiteral("branch %1: %2").arg(m_state.Filial).arg(m_branchProblem));
        showLastingNotice(m_branchProblem);
    }
    showPrinterLine(1);
    showPrinterLine(2);
    startHeartbeat(conexao);

    // A queue without a printer stays off and its tab hidden.
    const auto startQueue = [this](auto *guia, int number, const QString &printer, QWidget *tab) {
        if (printer.isEmpty()) {
            PgCtrl->setTabVisible(PgCtrl->indexOf(tab), false);
            logLine(QStringLiteral("queue %1 has no printer: off").arg(number));
            return;
        }
        guia->start();
        guia->probe().start();
        logLine(QStringLiteral("queue %1 runs, printer %2").arg(number).arg(printer));
    };
    startQueue(m_guia1, 1, m_state.Impressora_Guia1, TabGuia1);
    startQueue(m_guia2, 2, m_state.Impressora_Guia2, TabGuia2);
}

bool TfrmBandeli::startSingleConsole(Conexao &conexao)
{
    m_console = new SingleConsole(conexao, this);
    const QString callPath = WindowCall::pathFor(m_console->workstationLockPath(m_services.workstationLockFolder));
    if (!m_console->lockWorkstation(m_services.workstationLockFolder)) {
        // The running copy comes forward (out of the tray) before this one ends.
        WindowCall::call(callPath);
        UserDialogs::current().message(alreadyRunningText, QStringLiteral("Bandeli"), DialogIcon::Warning);
        ApplicationEnd::terminate(alreadyRunningStatus);
        return false;
    }
    auto *windowCall = new WindowCall(this);
    if (windowCall->listen(callPath))
        connect(windowCall, &WindowCall::called, this, [this] {
            logLine(QStringLiteral("another copy was started: this window comes forward"));
            showFromTray();
        });
    m_state.consoleMayRun = [this] { return m_console->mayRun(); };
    connect(m_console, &SingleConsole::changed, this, &TfrmBandeli::showConsoleState);
    static_cast<void>(m_console->mayRun()); // asks the claim now; the answer comes through changed()
    return true;
}

void TfrmBandeli::showConsoleState()
{
    const QString problem = m_console->held() ? QString() : m_console->problem();
    // Held elsewhere first: a problem that ends into another holder then
    // never passes through "printing".
    m_status->setHeldElsewhere(!m_console->held() && problem.isEmpty(), m_console->holder());
    m_status->setClaimProblem(problem);
    if (m_console->held()) {
        m_consoleLine->hide();
        return;
    }
    if (!problem.isEmpty()) {
        m_consoleLine->setText(QStringLiteral("Não foi possível confirmar qual estação imprime as filas (%1). As "
                                              "filas ficam paradas nesta estação e voltam sozinhas quando o banco "
                                              "de dados responder de novo.")
                                   .arg(problem));
        m_consoleLine->show();
        return;
    }
    const QString where = m_console->holder().isEmpty() ? QStringLiteral("em outra estação")
                                                        : QStringLiteral("na estação %1").arg(m_console->holder());
    m_consoleLine->setText(
        QStringLiteral("As filas estão sendo impressas pelo Bandeli aberto %1. Esta estação só mostra as listas "
                       "e assume as filas quando aquele for fechado.")
            .arg(where));
    m_consoleLine->show();
}

void TfrmBandeli::requestEnd(const QString &reason)
{
    if (m_ending)
        return;
    m_ending = true;
    m_state.ending = true;
    logLine(QStringLiteral("ending: %1").arg(reason));
    stopQueues();
    if (WorkInProgress::busy()) {
        logLine(QStringLiteral("ending: the print in progress and its mark finish first"));
        // A box inside that work would wait for a person who is leaving:
        // it takes its safe answer (No, or just closed) at once.
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            box->reject();
    }
    // From the event loop: the handler that ran the work finishes first
    // (its list refresh, its timers) on the open connection.
    WorkInProgress::whenIdle([this] { QTimer::singleShot(0, this, [this] { finishEnd(); }); });
}

void TfrmBandeli::showLinkState()
{
    const QString encrypted = ConsoleLink::encryption(m_dm.Conexao);
    const QString tip = QStringLiteral("Servidor %1, conexão %2").arg(m_dm.Conexao.server(), encrypted);
    Panel1->setToolTip(tip);
    Label1->setToolTip(tip);
    logLine(QStringLiteral("link to %1: %2").arg(m_dm.Conexao.server(), encrypted));
}

void TfrmBandeli::showBranch(Conexao &conexao)
{
    const ConsoleLink::Branch branch = ConsoleLink::branch(conexao, m_state.Filial);
    if (!branch.problem.isEmpty())
        m_branchProblem = branch.problem;
    LblFilial->setText(branch.line);
    LblFilial->setToolTip(branch.line);
}

void TfrmBandeli::startHeartbeat(Conexao &conexao)
{
    if (!m_services.consoleHeartbeat || m_heartbeat)
        return;
    ConsoleHeartbeat::Identity identity{QSysInfo::machineHostName(), m_state.Filial, m_dm.Descricao_Rede,
                                        m_state.Versao};
    m_heartbeat = new ConsoleHeartbeat(conexao, std::move(identity), this);
    if (m_services.heartbeatSeconds > 0)
        m_heartbeat->intervalSeconds = m_services.heartbeatSeconds;
    m_heartbeat->facts = [this] { return consoleFacts(); };
    m_heartbeat->start();
}

ConsoleHeartbeat::Facts TfrmBandeli::consoleFacts() const
{
    ConsoleHeartbeat::Facts facts;
    facts.situacao = m_status->toolTip();
    const QString claimProblem = m_console && !m_console->held() ? m_console->problem() : QString();
    const bool standby = m_console && !m_console->held() && claimProblem.isEmpty();
    for (int guia = 1; guia <= 2; ++guia) {
        ConsoleHeartbeat::QueueFacts &queue = facts.guias[size_t(guia - 1)];
        queue.impressora = guia == 1 ? m_state.Impressora_Guia1 : m_state.Impressora_Guia2;
        queue.impressoraEstado = m_printerWord[guia - 1];
        const QString cause = guia == 1 ? m_guia1->failures().cause() : m_guia2->failures().cause();
        if (!m_branchProblem.isEmpty()) {
            queue.estado = ConsoleRoster::estadoParada;
            queue.problema = m_branchProblem;
        } else if (queue.impressora.isEmpty()) {
            queue.estado = ConsoleRoster::estadoDesligada;
        } else if (!claimProblem.isEmpty()) {
            queue.estado = ConsoleRoster::estadoParada;
            queue.problema = claimProblem;
        } else if (standby) {
            queue.estado = ConsoleRoster::estadoEmEspera;
        } else if (m_printerStopped[guia - 1] || !cause.isEmpty()) {
            queue.estado = ConsoleRoster::estadoParada;
            queue.problema = !cause.isEmpty() ? cause
                                              : QStringLiteral("impressora %1").arg(m_printerWord[guia - 1]);
        } else {
            queue.estado = ConsoleRoster::estadoImprimindo;
        }
    }
    return facts;
}

void TfrmBandeli::showConsoles()
{
    if (!m_consoles)
        m_consoles = new ConsolesWindow(
            m_dm.Conexao, [this] { return m_heartbeat ? m_heartbeat->problem() : QString(); }, this);
    m_consoles->refresh();
    m_consoles->show();
    m_consoles->raise();
    m_consoles->activateWindow();
}

void TfrmBandeli::showPrinterLine(int guia)
{
    const QString &printer = guia == 1 ? m_state.Impressora_Guia1 : m_state.Impressora_Guia2;
    QLabel *line = guia == 1 ? TabGuia1->LblGuia1Impressora : TabGuia2->LblGuia2Impressora;
    const QString queueName = guia == 1 ? QStringLiteral("Guia 1") : QStringLiteral("Guia 2");
    if (printer.isEmpty()) {
        line->hide();
        m_status->setPrinterCause(queueName, QString());
        m_printerWord[guia - 1].clear();
        m_printerStopped[guia - 1] = false;
        return;
    }
    const PrinterState state = m_services.printerState ? m_services.printerState(printer) : PrinterState{};
    const QString text = PrinterState::line(printer, state);
    line->setText(text);
    line->setToolTip(text);
    line->show();
    // A printer that cannot print shows in the tray before a print fails.
    m_status->setPrinterCause(queueName, state.troubled() ? text : QString(),
                              QStringLiteral("printer|%1|%2").arg(printer).arg(int(state.kind)));
    m_printerWord[guia - 1] = state.kind == PrinterState::PdfFolder ? QStringLiteral("pasta PDF")
        : state.kind == PrinterState::Unknown                      ? QString()
                                                                   : text.section(QStringLiteral(": "), 1);
    m_printerStopped[guia - 1] = state.troubled();
}


void TfrmBandeli::stopQueues()
{
    m_guia1->stop();
    m_guia2->stop();
}

void TfrmBandeli::finishEnd()
{
    // Another console may take the queues over at once: the claim goes
    // with the session, the workstation's lock with its file.
    stopQueues();
    m_state.consoleMayRun = [] { return false; };
    if (m_heartbeat)
        m_heartbeat->stop();
    delete m_console;
    m_console = nullptr;
    // A layout for the screen (explorer, designer, preview) and its data
    // views are given up rather than awaited.
    EndRequest::raise();
    m_dm.Conexao.close();
    logLine(QStringLiteral("ended: claim and lock released"));
    ApplicationEnd::terminate(0);
}

void TfrmBandeli::closeEvent(QCloseEvent *event)
{
    event->accept();
    ApplicationEnd::terminate(0);
}

bool TfrmBandeli::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_R && key->modifiers().testFlag(Qt::ControlModifier)) {
            guarded([this, key] { FormKeyDown(key->key(), key->modifiers()); });
            return true;
        }
        // Ctrl+Tab and Ctrl+Shift+Tab switch tabs wherever the focus is,
        // a date picker or a grid included.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            switchTab(key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmBandeli::switchTab(bool forward)
{
    const int count = PgCtrl->count();
    for (int step = 1; step < count; ++step) {
        const int index = (PgCtrl->currentIndex() + (forward ? step : count - step)) % count;
        if (PgCtrl->isTabVisible(index)) {
            PgCtrl->setCurrentIndex(index);
            QWidget *page = PgCtrl->widget(index);
            for (QWidget *w = page->nextInFocusChain(); w && page->isAncestorOf(w); w = w->nextInFocusChain()) {
                if (w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            return;
        }
    }
}

void TfrmBandeli::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_R && modifiers.testFlag(Qt::ControlModifier))
        runRepositoryCommand();
}

void TfrmBandeli::Base_Relatorio(Conexao &conexao)
{
    if (m_services.baseRelatorio)
        m_services.baseRelatorio(conexao);
}

void TfrmBandeli::runRepositoryCommand()
{
    // Every error of the command is shown in a plain box and ends it; none
    // reaches the standard error box.
    try {
        m_dm.Conexao.setConnected(true);
        Base_Relatorio(m_dm.Conexao);
        QString reason;
        if (m_services.explorerExecute && !m_services.explorerExecute(reason)) {
            UserDialogs::current().message(reason);
            show();
            raise();
            activateWindow();
        }
    } catch (const AppError &error) {
        UserDialogs::current().message(error.message());
    } catch (const std::exception &error) {
        UserDialogs::current().message(QString::fromUtf8(error.what()));
    }
}

void TfrmBandeli::ImgFecharAplicativoClick()
{
    if (UserDialogs::current().question(closeQuestion, closeQuestionTitle))
        ApplicationEnd::terminate(0);
}

void TfrmBandeli::PnlMinimizarClick()
{
    // A borderless window minimised is found again only on a task bar; with
    // a tray it waits there instead.
    if (m_tray && m_tray->shown())
        hide();
    else
        showMinimized();
}

AboutFacts TfrmBandeli::aboutFacts() const
{
    AboutFacts facts;
    facts.version = m_state.Versao.isEmpty() ? versionText() : m_state.Versao;
    facts.qtVersion = QString::fromLatin1(qVersion());
    facts.dataFolder = m_services.dataFolder.isEmpty() ? m_dm.Pasta_Principal + TDM::dataFolderName()
                                                       : m_services.dataFolder;
    facts.logFile = logFilePath();
    for (const QString &printer : {m_state.Impressora_Guia1, m_state.Impressora_Guia2})
        if (ReportDevices::isPdfPrinter(printer))
            facts.pdfFolders << printer.mid(ReportDevices::pdfPrefix.size()).trimmed();
    if (m_dm.Conexao.isConnected()) {
        facts.server = m_dm.Conexao.server();
        facts.database = m_dm.Conexao.database();
    }
    facts.network = m_dm.Descricao_Rede;
    return facts;
}

void TfrmBandeli::showAbout()
{
    AboutBox box(aboutFacts(), this);
    box.exec();
}

void TfrmBandeli::showFromTray()
{
    showNormal();
    raise();
    activateWindow();
}

void TfrmBandeli::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setToolTip(text);
    m_notice->show();
    m_noticeTimer->start();
}

void TfrmBandeli::showLastingNotice(const QString &text)
{
    m_lastingNotice->setText(text);
    m_lastingNotice->setToolTip(text);
    m_lastingNotice->setVisible(!text.isEmpty());
    m_status->setConnectionLost(text == ErrorNotices::connectionLostText);
}
