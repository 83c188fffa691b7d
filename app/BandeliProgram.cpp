#include "BandeliProgram.h"

#include "ApplicationEnd.h"
#include "CommandLineActions.h"
#include "util/ConsoleText.h"
#include "DemoSetup.h"
#include "SessionEnd.h"
#include "StatusCommand.h"
#include "TrayBackend.h"
#include "Guia1Page.h"
#include "TfrmBandeli.h"
#include "TFrmEscolhaRede.h"
#include "connection/NetworkList.h"
#include "connection/TDM.h"
#include "report/explorer/ExplorerWindow.h"
#include "report/devices/TDMrb.h"
#include "report/TemplateProof.h"
#include "schema/TGerenciadorTabela.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/Log.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>

namespace {
// The exit status of a demo that could not be prepared.
constexpr int demoFailedStatus = 2;
}

BandeliProgram::BandeliProgram(CommandLine commandLine) : m_commandLine(std::move(commandLine)) {}

BandeliProgram::~BandeliProgram()
{
    m_sessionEnd.reset();
    UserDialogs::install(nullptr);
    m_explorer.reset();
    m_window.reset();
    frmBandeli = nullptr;
    m_dmrb.reset();
    m_dm.reset();
    DM = nullptr;
}

int BandeliProgram::start()
{
    // The program ends when it is told to (close picture, window close,
    // chooser), not when its last window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    UserDialogs::install(&m_dialogs);

    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    m_dm->DataModuleCreate();

    if (!m_commandLine.networkListPath.isEmpty())
        NetworkList::setPathOverride(m_commandLine.networkListPath);
    if (m_commandLine.demo && !prepareDemo())
        return demoFailedStatus;
    if (m_commandLine.checkTemplates)
        return checkTemplates();
    if (m_commandLine.status)
        return StatusCommand::run(
            *m_dm, NetworkList::path(), m_commandLine.network, m_commandLine.demo,
            [](const QString &line) { writeConsoleText(stdout, line); },
            [](const QString &line) { writeConsoleText(stderr, line); });

    m_dmrb = std::make_unique<TDMrb>(m_dm->Conexao);

    TfrmBandeli::Services services;
    services.networkListPath = NetworkList::path();
    // The demo's list has one network per branch: it runs on the first
    // unless told otherwise.
    services.chosenNetwork = !m_commandLine.network.isEmpty() ? m_commandLine.network
        : m_commandLine.demo                                  ? QStringLiteral("1")
                                                              : QString();
    if (m_commandLine.demo)
        services.dataFolder = QDir::toNativeSeparators(QDir(demoFolder()).absolutePath());
    services.singleConsole = true;
    services.consoleHeartbeat = true;
    // The suites shorten the heartbeat to see a console go stale in seconds.
    services.heartbeatSeconds = qEnvironmentVariableIntValue("BANDELI_HEARTBEAT_SECONDS");
    services.waitForServer = m_commandLine.atLogin;
    services.trayBackend = [] { return new SystemTrayBackend; };
    services.printerState = [](const QString &printer) { return PrinterState::read(printer); };
    services.criarTabelaReportBuild = [](Conexao &conexao) { TGerenciadorTabela(&conexao).CriarTabelaReportBuild(); };
    services.baseRelatorio = [this](Conexao &conexao) { m_dmrb->Base_Relatorio(conexao); };
    services.explorerExecute = [this](QString &reason) {
        if (!m_explorer)
            m_explorer = std::make_unique<ExplorerWindow>(*m_dmrb);
        return m_explorer->execute(&reason);
    };
    m_window = std::make_unique<TfrmBandeli>(*m_dm, m_dmrb->printRoutine(), std::move(services));
    frmBandeli = m_window.get();
    m_dmrb->printRoutine().setShowMainWindow([this] {
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
    });
    m_dialogs.setNoticeSink([this](const QString &text) { m_window->showNotice(text); });
    m_dialogs.setLastingNoticeSink([this](const QString &text) { m_window->showLastingNotice(text); });
    // From here on the system's requests to end (SIGTERM, SIGINT, the
    // session's end) finish the work in progress and end with status 0,
    // the chooser's time included.
    m_sessionEnd = std::make_unique<SessionEnd>();
    QObject::connect(m_sessionEnd.get(), &SessionEnd::requested, m_window.get(),
                     [this](const QString &reason) { m_window->requestEnd(reason); });
    // The demo prints by itself from the start.
    if (m_commandLine.demo)
        m_window->TabGuia1->CBoxGuia1PrintAuto->setChecked(true);

    m_window->FormCreate();
    if (ApplicationEnd::terminated())
        return ApplicationEnd::status();
    if (!m_window->isVisible())
        m_window->show();
    return -1;
}

int BandeliProgram::run()
{
    const int status = start();
    if (status >= 0)
        return status;
    const int loopStatus = QApplication::exec();
    return ApplicationEnd::terminated() ? ApplicationEnd::status() : loopStatus;
}

int BandeliProgram::checkTemplates()
{
    // The network is chosen as at any start (by itself when the list holds
    // one); nothing of the queues starts, nothing is printed or marked.
    auto *chooser = new TFrmEscolhaRede(*m_dm, NetworkList::path(), nullptr);
    // The demo's list holds one network per branch: the check takes the
    // first, as the demo's console does, unless another is named.
    chooser->setChosenNetwork(!m_commandLine.network.isEmpty() ? m_commandLine.network
                              : m_commandLine.demo             ? QStringLiteral("1")
                                                               : QString());
    chooser->exec();
    if (ApplicationEnd::terminated())
        return ApplicationEnd::status();
    if (!m_dm->Conexao.isConnected())
        return 1;
    QList<TemplateProof::Line> lines;
    try {
        lines = TemplateProof::checkAll(m_dm->Conexao, Clock::current().now());
    } catch (const AppError &error) {
        CommandLineActions::print(QStringLiteral("os modelos não puderam ser lidos: %1\n").arg(error.message()));
        return CommandLineActions::templatesFailedStatus;
    }
    bool failed = false;
    for (const TemplateProof::Line &line : std::as_const(lines)) {
        CommandLineActions::print(line.text() + u'\n');
        failed = failed || line.outcome.failed();
    }
    if (lines.isEmpty())
        CommandLineActions::print(QStringLiteral("nenhum modelo cadastrado em VX_Bandeli_Template\n"));
    logLine(QStringLiteral("templates checked: %1, %2").arg(lines.size()).arg(failed ? QStringLiteral("some failed") : QStringLiteral("all pass")));
    return failed ? CommandLineActions::templatesFailedStatus : 0;
}

QString BandeliProgram::demoFolder() const
{
    return m_commandLine.demoFolder.isEmpty() ? m_dm->Pasta_Principal + TDM::dataFolderName()
                                              : m_commandLine.demoFolder;
}

bool BandeliProgram::prepareDemo()
{
    const QString folder = demoFolder();
    try {
        NetworkList::setPathOverride(DemoSetup::prepare(folder));
        return true;
    } catch (const std::exception &error) {
        const QString message = dynamic_cast<const AppError *>(&error)
            ? static_cast<const AppError &>(error).message()
            : QString::fromUtf8(error.what());
        logLine(QStringLiteral("demo: %1").arg(message));
        return false;
    }
}
