#include "TfrmBandeli.h"

#include "AppFonts.h"
#include "ApplicationEnd.h"
#include "ClickableLabel.h"
#include "Guia1Page.h"
#include "Guia2Page.h"
#include "Pictures.h"
#include "TFrmEscolhaRede.h"
#include "connection/TDM.h"
#include "queue/Carregar_Impressora.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "queue/SingleConsole.h"
#include "util/AppError.h"
#include "util/TGerais.h"
#include "util/TParametrosSQL.h"
#include "util/Clock.h"
#include "util/DayRollover.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/TimerSwitch.h"
#include "util/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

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
    Label2 = new QLabel(QStringLiteral("V. 0.0.0.0"), this);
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
    connect(CkBoxPreview, &QCheckBox::toggled, this, [this](bool on) { m_state.CkBoxPreview = on; });
}

void TfrmBandeli::dockToScreen()
{
    // Docked to the right edge of the work area, at its full height.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    setGeometry(area.right() + 1 - windowWidth, area.top(), windowWidth, area.height());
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
        FrmEscolhaRede = new TFrmEscolhaRede(m_dm, m_services.networkListPath, this);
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
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    guarded([this] { FormShow(); });
}

void TfrmBandeli::FormShow()
{
    Conexao &conexao = m_dm.Conexao;
    if (!conexao.isConnected()) {
        logLine(QStringLiteral("not connected: no queue starts"));
        return;
    }
    if (m_services.singleConsole && !startSingleConsole(conexao))
        return;
    if (m_services.criarTabelaReportBuild)
        m_services.criarTabelaReportBuild(conexao);
    Carregar_Impressora(conexao, m_state);

    if (!m_state.Impressora_Guia1.isEmpty()) {
        switchOn(m_guia1->TimeGuia1Buscar_Ped);
        switchOn(m_guia1->TimeGuia1Listar_Reg);
        logLine(QStringLiteral("queue 1 runs, printer %1").arg(m_state.Impressora_Guia1));
    } else {
        PgCtrl->setTabVisible(PgCtrl->indexOf(TabGuia1), false);
        logLine(QStringLiteral("queue 1 has no printer: off"));
    }
    if (!m_state.Impressora_Guia2.isEmpty()) {
        switchOn(m_guia2->TimeGuia2Buscar_Ped);
        switchOn(m_guia2->TimeGuia2Listar_Reg);
        logLine(QStringLiteral("queue 2 runs, printer %1").arg(m_state.Impressora_Guia2));
    } else {
        PgCtrl->setTabVisible(PgCtrl->indexOf(TabGuia2), false);
        logLine(QStringLiteral("queue 2 has no printer: off"));
    }
}

bool TfrmBandeli::startSingleConsole(Conexao &conexao)
{
    m_console = new SingleConsole(conexao, this);
    if (!m_console->lockWorkstation(m_services.workstationLockFolder)) {
        UserDialogs::current().message(alreadyRunningText, QStringLiteral("Bandeli"), DialogIcon::Warning);
        ApplicationEnd::terminate(alreadyRunningStatus);
        return false;
    }
    m_state.consoleMayRun = [this] { return m_console->mayRun(); };
    connect(m_console, &SingleConsole::changed, this, &TfrmBandeli::showConsoleState);
    m_console->mayRun();
    return true;
}

void TfrmBandeli::showConsoleState()
{
    if (m_console->held()) {
        m_consoleLine->hide();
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

void TfrmBandeli::PnlMinimizarClick() { showMinimized(); }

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
}
