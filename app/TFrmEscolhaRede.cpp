/*
 * Runs the network chooser. FormCreate() reads the network list into the grid. showEvent() then
 * decides among three paths: connect by itself after the one-second timer (for a chosen network,
 * or a list of exactly one), report an unusable list and end, or wait for a choice. A
 * double-click, Enter or the timer goes to connectToCurrent(), which copies the entry into the
 * TDM, connects and, on success, shows the main window and accepts. A failed connection either
 * ends the program with status 1 after a message or, when waiting for the server was asked for,
 * hands over to a ServerWaitBox whose signals come back here.
 */
#include "TFrmEscolhaRede.h"

#include "AppFonts.h"
#include "ApplicationEnd.h"
#include "ChooserCellDelegate.h"
#include "ClickableLabel.h"
#include "ConnectionAdvice.h"
#include "NetworkTableModel.h"
#include "Pictures.h"
#include "ServerWaitBox.h"
#include "connection/NetworkList.h"
#include "connection/TDM.h"
#include "util/AppError.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTableView>

// Points at the live chooser; the destructor clears it only while it still points at itself, so a
// newer chooser's pointer survives an older one's destruction.
TFrmEscolhaRede *FrmEscolhaRede = nullptr;

namespace {
const QString connectErrorPrefix = QStringLiteral("Erro ao conectar-se: ");
const QString closeQuestion = QStringLiteral("Confirmar fechamento do Módulo?");
const QString closeQuestionTitle = QStringLiteral("Atenção!");
const QString gridHint = QStringLiteral("CLIQUE 2X NA REDE DESEJADA OU PRESSIONE ENTER");
const QString listProblemTitle = QStringLiteral("Lista de redes");
const QString listMissing = QStringLiteral("O arquivo da lista de redes não foi encontrado:\n%1");
const QString listUnreadable = QStringLiteral("O arquivo da lista de redes não pôde ser lido:\n%1\n\n%2");
const QString listEmpty = QStringLiteral("O arquivo da lista de redes não contém nenhuma rede:\n%1");
const QString chosenMissing = QStringLiteral("A rede \"%1\" pedida com --network não está na lista de redes:\n%2");
// Advice a person at the store can follow; the option that names another
// file stays in --help for whoever installs the program. The ERP runs on
// Windows only: elsewhere the list is a copy someone puts in place.
#ifdef Q_OS_WIN
const QString listAdvice = QStringLiteral(
    "\n\nO ERP grava este arquivo ao ser configurado nesta estação (%1). Abra o ERP nesta estação ou peça ao "
    "responsável pelo sistema para configurá-lo. O programa será encerrado.");
#else
const QString listAdvice = QStringLiteral(
    "\n\nO ERP não roda nesta estação, então a lista de redes dela é uma cópia: copie o arquivo ArqID7.txt de uma "
    "estação Windows onde o ERP está configurado (C:\\Merkan7\\ArqID7.txt) para %1, ou peça ao responsável pelo "
    "sistema para fazê-lo. O programa será encerrado.");
#endif
// A setting the store wrote by hand (the link's encryption) that cannot be
// read as written.
const QString settingAdvice = QStringLiteral(
    "\n\nCorrija essa linha do arquivo, ou peça ao responsável pelo sistema para corrigi-la, e abra o Bandeli de "
    "novo. O programa será encerrado.");

// Delay before the chooser connects by itself to a chosen network or to the only one listed.
constexpr int autoConnectMilliseconds = 1000;
// The status a failed connection, or a network list that gives no
// network, ends the program with.
constexpr int connectFailedStatus = 1;
}

TFrmEscolhaRede::TFrmEscolhaRede(TDM &dm, const QString &networkListPath, QWidget *mainWindow, bool waitForServer)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_dm(dm), m_networkListPath(networkListPath), m_mainWindow(mainWindow), m_waitForServer(waitForServer)
{
    FrmEscolhaRede = this;
    setObjectName(QStringLiteral("FrmEscolhaRede"));
    // Accepting or rejecting closes the dialog, and closing deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedSize(722, 436);
    setFont(AppFonts::tahoma(11));
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(face);

    Image1 = new QLabel(this);
    Image1->setGeometry(rect());
    // The background is drawn for the dialog's fixed size set above.
    Image1->setPixmap(Pictures::chooserBackground(size()));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(11, 61, 695, 367);
    DBGrid1->setCursor(Qt::PointingHandCursor);
    DBGrid1->viewport()->setCursor(Qt::PointingHandCursor);
    DBGrid1->setToolTip(gridHint);
    DBGrid1->setFrameShape(QFrame::NoFrame);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(false);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette gridColours = DBGrid1->palette();
    gridColours.setColor(QPalette::Base, QColor(228, 228, 228));
    DBGrid1->setPalette(gridColours);
    // The grid's font sets the row height.
    const QFont gridFont = AppFonts::tahoma(47, true);
    DBGrid1->setFont(gridFont);
    // Each row is exactly one line of the large grid font high.
    DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height());
    DBGrid1->horizontalHeader()->setFont(AppFonts::tahoma(11));
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->setItemDelegate(new ChooserCellDelegate(DBGrid1));
    FDMTbRedes = new NetworkTableModel(this);
    DBGrid1->setModel(FDMTbRedes);
    DBGrid1->setColumnWidth(NetworkTableModel::DescricaoColumn, 450);
    DBGrid1->setColumnWidth(NetworkTableModel::ServidorColumn, 200);
    // Keys arrive at the grid itself but mouse double-clicks at its viewport, so both are
    // filtered.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->setFocus();

    LblVersaoModulo = new QLabel(QStringLiteral("VERSÃO"), this);
    LblVersaoModulo->setGeometry(535, 14, 117, 16);
    LblVersaoModulo->setAlignment(Qt::AlignCenter);
    LblVersaoModulo->setFont(AppFonts::tahoma(13, true));
    LblVersaoModulo->setStyleSheet(QStringLiteral("QLabel { background: rgb(128,128,128); color: white; }"));
    LblVersaoModulo->hide();

    Image3 = new ClickableLabel(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(672, 5, 45, 43);
    Image3->setAlignment(Qt::AlignCenter);
    Image3->setPixmap(Pictures::closeButton(43));
    Image3->setCursor(Qt::PointingHandCursor);
    // Every handler here runs inside guarded(), so an AppError from it goes to the guard instead
    // of escaping the event loop.
    connect(Image3, &ClickableLabel::clicked, this, [this] { guarded([this] { Image3Click(); }); });

    TimerFechaTela.setInterval(autoConnectMilliseconds);
    connect(&TimerFechaTela, &QTimer::timeout, this, [this] { guarded([this] { TimerFechaTelaTimer(); }); });

    // Centred on the primary screen; without one the dialog keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // FormCreate() runs guarded because it throws an AppError for a damaged record after the
    // networks before it are already listed.
    guarded([this] { FormCreate(); });
}

TFrmEscolhaRede::~TFrmEscolhaRede()
{
    if (FrmEscolhaRede == this)
        FrmEscolhaRede = nullptr;
}

void TFrmEscolhaRede::FormCreate()
{
    LblVersaoModulo->setText(QStringLiteral("0"));
    // An empty path given to the constructor means the default location.
    const QString path = m_networkListPath.isEmpty() ? NetworkList::path() : m_networkListPath;
    NetworkListResult list = NetworkList::readFile(path);
    // With no network to offer, the chooser could only wait for its close
    // picture; it says what is wrong instead (once shown) and ends.
    const QString shown = QDir::toNativeSeparators(path);
    // Checked in order: missing file, then no entries with a read error, then no entries at all.
    // For example, an existing file with zero entries and an error gives listUnreadable.
    if (!QFileInfo::exists(path))
        m_listProblem = listMissing.arg(shown);
    else if (list.entries.isEmpty() && !list.error.isEmpty())
        m_listProblem = listUnreadable.arg(shown, list.error);
    else if (list.entries.isEmpty())
        m_listProblem = listEmpty.arg(shown);
    // A setting that cannot be read gets the advice to correct its line; every other problem gets
    // the advice naming the default list path.
    if (!m_listProblem.isEmpty())
        m_listProblem += list.settingProblem ? settingAdvice
                                             : listAdvice.arg(QDir::toNativeSeparators(NetworkList::defaultPath()));
    FDMTbRedes->setEntries(std::move(list.entries));
    // The first row is made current so Enter and the timer have a network to use.
    if (FDMTbRedes->rowCount() > 0)
        DBGrid1->setCurrentIndex(FDMTbRedes->index(0, 0));
    logLine(QStringLiteral("network list %1: %2 network(s)").arg(path).arg(FDMTbRedes->rowCount()));
    // The networks read before a damaged record stay listed.
    if (!list.error.isEmpty() && m_listProblem.isEmpty())
        throw AppError(list.error);
}

void TFrmEscolhaRede::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A chosen network that is found selects its row and starts the timer, skipping the checks
    // below; one that is not found becomes the list problem.
    if (m_listProblem.isEmpty() && !m_chosenNetwork.isEmpty()) {
        const qsizetype row = NetworkList::find(FDMTbRedes->entries(), m_chosenNetwork);
        if (row < 0) {
            m_listProblem = chosenMissing.arg(m_chosenNetwork, QDir::toNativeSeparators(
                                                                   m_networkListPath.isEmpty() ? NetworkList::path()
                                                                                               : m_networkListPath));
        } else {
            DBGrid1->setCurrentIndex(FDMTbRedes->index(int(row), 0));
            TimerFechaTela.start();
            return;
        }
    }
    // Delayed to the event loop so the message box opens after the dialog has finished showing.
    if (!m_listProblem.isEmpty())
        QTimer::singleShot(0, this, [this] { reportUnusableList(); });
    else if (FDMTbRedes->rowCount() == 1)
        TimerFechaTela.start();
}

void TFrmEscolhaRede::reportUnusableList()
{
    logLine(QStringLiteral("network list unusable: %1").arg(m_listProblem));
    UserDialogs::current().message(m_listProblem, listProblemTitle, DialogIcon::Error);
    // The exit status is recorded before the dialog closes.
    ApplicationEnd::terminate(connectFailedStatus);
    reject();
}

void TFrmEscolhaRede::keyPressEvent(QKeyEvent *event)
{
    // The chooser ends by a choice or by its close picture; Escape does not
    // close it behind the user's back.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmEscolhaRede::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter connects to the current row, and the key is consumed so the grid does nothing more
        // with it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { DBGrid1DblClick(); });
            return true;
        }
    }
    // A double-click anywhere in the viewport, even below the last row, connects to the current
    // row, not to the row under the pointer.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] { DBGrid1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmEscolhaRede::DBGrid1DblClick() { connectToCurrent(); }

void TFrmEscolhaRede::TimerFechaTelaTimer()
{
    // Stopped first so the timer fires only once per start.
    TimerFechaTela.stop();
    connectToCurrent();
}

void TFrmEscolhaRede::Image3Click()
{
    // Answering no leaves the chooser open.
    if (!UserDialogs::current().question(closeQuestion, closeQuestionTitle))
        return;
    ApplicationEnd::terminate(0);
    reject();
}

void TFrmEscolhaRede::connectToCurrent()
{
    const QList<NetworkEntry> &entries = FDMTbRedes->entries();
    if (entries.isEmpty())
        return;
    // With no current index the first row is used; the empty check above makes row 0 valid.
    const int row = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
    const NetworkEntry &entry = entries.at(row);
    m_dm.Servidor = entry.Servidor;
    m_dm.Usuario_Banco = entry.Usuario;
    m_dm.Senha_Banco = entry.Senha;
    m_dm.Descricao_Rede = entry.Descricao;
    m_dm.Criptografia_Rede = entry.Criptografia;
    m_dm.Filial_Rede = entry.Filial;
    try {
        m_dm.conectar();
    } catch (const AppError &error) {
        logLine(QStringLiteral("could not connect to %1: %2").arg(entry.Servidor, error.message()));
        const ConnectionSettings &settings = m_dm.Conexao.settings();
        // When waiting for the server, the wait box takes over instead of a message and the end of
        // the program.
        if (m_waitForServer) {
            waitForServer(entry.Descricao, error.message());
            return;
        }
        // What to do first, then the driver's words.
        UserDialogs::current().message(
            connectErrorPrefix + withConnectionAdvice(error, !settings.isEmbedded(), settings.encryption));
        ApplicationEnd::terminate(connectFailedStatus);
        reject();
        return;
    }
    // A success reached by retrying also dismisses the wait box and cancels its countdown.
    if (m_waitBox)
        m_waitBox->stop();
    // The main window's first show runs here, inside the chooser; an error
    // there is the window's own (its guard shows it) and the chooser still
    // closes.
    if (m_mainWindow)
        m_mainWindow->setVisible(true);
    // Accepting closes the chooser, and closing deletes it.
    accept();
}

void TFrmEscolhaRede::waitForServer(const QString &network, const QString &reason)
{
    // The box and its connections are made once; later failures reuse them through waitAgain().
    if (!m_waitBox) {
        m_waitBox = new ServerWaitBox(this);
        connect(m_waitBox, &ServerWaitBox::retryNow, this, [this] {
            logLine(QStringLiteral("trying the server again"));
            // The retry runs guarded, like the chooser's own handlers, and may fail again into
            // waitForServer().
            guarded([this] { connectToCurrent(); });
        });
        // The list stays for the person to pick from; nothing tries by itself.
        connect(m_waitBox, &ServerWaitBox::chooseAnother, this, [this] {
            // Stopping cancels the countdown and hands the choice back to the grid.
            m_waitBox->stop();
            DBGrid1->setFocus();
        });
        connect(m_waitBox, &ServerWaitBox::closeProgram, this, [this] {
            logLine(QStringLiteral("closed while waiting for the server"));
            m_waitBox->stop();
            ApplicationEnd::terminate(0);
            reject();
        });
    }
    logLine(QStringLiteral("started at login: trying again in %1 s").arg(ServerWaitBox::retrySeconds));
    // The button signal arrives queued, so the box has already closed itself when a failed retry
    // reopens it here with a new countdown.
    m_waitBox->waitAgain(network, reason);
}
