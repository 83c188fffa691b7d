#include "AppFonts.h"
#include "BandeliProgram.h"
#include "CommandLine.h"
#include "CommandLineActions.h"
#include "connection/TDM.h"
#include "util/Log.h"
#include "util/LogFile.h"
#include "util/LogSetup.h"
#include "DialogTitleWidth.h"
#include "QtTranslations.h"

#include <QApplication>

namespace {
// Without a display the program still runs, on Qt's offscreen platform;
// its boxes are then logged and answered with their default button.
void chooseHeadlessPlatform()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The program's own path, for the autostart entry; no window system is
// needed to learn it.
QString programPath(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    return QCoreApplication::applicationFilePath();
}
}

int main(int argc, char **argv)
{
    const CommandLine commandLine = CommandLine::parse(argumentsOf(argc, argv));
    const bool needsPath = commandLine.error.isEmpty() && !commandLine.help && !commandLine.version
        && commandLine.autostart != CommandLine::Autostart::Unchanged;
    const int earlyStatus = CommandLineActions::runEarly(commandLine, needsPath ? programPath(argc, argv) : QString());
    if (earlyStatus >= 0)
        return earlyStatus;
    setLogFile(CommandLineActions::logFilePath(commandLine, standardErrorIsTerminal()));
    installQtMessageHandler();
    chooseHeadlessPlatform();
    QtTranslations::prepareEnvironment();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bandeli"));
    QApplication::setApplicationDisplayName(QStringLiteral("Bandeli"));
    QApplication::setApplicationVersion(QStringLiteral(BANDELI_VERSION));
    QtTranslations::install();
    DialogTitleWidth::install();
    AppFonts::setup();
    const QString programFolder = CommandLineActions::installedProgramFolder(
        QApplication::applicationDirPath(), QStringLiteral(BANDELI_INSTALLED_BINDIR));
    if (!programFolder.isEmpty())
        TDM::setProgramFolder(programFolder);

    BandeliProgram program(commandLine);
    return program.run();
}
