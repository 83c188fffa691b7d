#include "AppFonts.h"
#include "BandeliProgram.h"
#include "CommandLine.h"
#include "CommandLineActions.h"
#include "connection/TDM.h"
#include "util/Log.h"
#include "util/LogFile.h"
#include "util/LogSetup.h"
#include "DialogTitleWidth.h"
#include "Pictures.h"
#include "QtTranslations.h"
#include "WindowsSession.h"

#include <QApplication>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <shellapi.h>
#endif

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
#if defined(Q_OS_WIN)
    // argv holds the arguments in the ANSI code page, which loses the
    // letters a folder name may have beyond it; the wide command line has
    // them all.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
    }
#else
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
#endif
    return arguments;
}

// Run from where it was installed, the program keeps its data in the
// user's folders; run from anywhere else, beside itself.
QString installedProgramFolder()
{
#if defined(Q_OS_WIN)
    return CommandLineActions::windowsInstalledProgramFolder(
        QApplication::applicationDirPath(),
        {qEnvironmentVariable("ProgramFiles"), qEnvironmentVariable("ProgramW6432"),
         qEnvironmentVariable("ProgramFiles(x86)")});
#else
    return CommandLineActions::installedProgramFolder(QApplication::applicationDirPath(),
                                                      QStringLiteral(BANDELI_INSTALLED_BINDIR));
#endif
}

// The program's own path, for the autostart entry; no window system is
// needed to learn it.
QString programPath(int argc, char **argv)
{
    QCoreApplication core(argc, argv);
    return QCoreApplication::applicationFilePath();
}

// A window program started from a console has no standard streams; what
// the command line prints before any window goes to that console.
void reachStartingConsole()
{
#if defined(Q_OS_WIN)
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}
}

int main(int argc, char **argv)
{
    const CommandLine commandLine = CommandLine::parse(argumentsOf(argc, argv));
    const bool needsPath = commandLine.error.isEmpty() && !commandLine.help && !commandLine.version
        && commandLine.autostart != CommandLine::Autostart::Unchanged;
    if (!commandLine.error.isEmpty() || commandLine.help || commandLine.version || commandLine.status
        || commandLine.autostart != CommandLine::Autostart::Unchanged)
        reachStartingConsole();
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
    QApplication::setWindowIcon(Pictures::programIcon());
    QtTranslations::install();
    DialogTitleWidth::install();
    AppFonts::setup();
    WindowsSession::install();
    const QString programFolder = installedProgramFolder();
    if (!programFolder.isEmpty())
        TDM::setProgramFolder(programFolder);

    BandeliProgram program(commandLine);
    return program.run();
}
