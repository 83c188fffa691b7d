/*
 * Turns a parsed CommandLine into the decisions made before any window exists. runEarly prints the
 * argument error, help or version, or switches the autostart entry, and returns an exit status,
 * where -1 means the program goes on. logFilePath picks where this run logs. The two
 * installed-folder functions tell whether the executable sits in a folder it was installed into;
 * if so, data moves to the user's writable data location. The functions share no state and can be
 * called in any order.
 */
#include "CommandLineActions.h"

#include "util/Autostart.h"
#include "util/ConsoleText.h"
#include "util/LogFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>


namespace CommandLineActions {

namespace {
// Sends all of this file's output through writeConsoleText, so stdout and stderr are written the
// same way.
void write(FILE *stream, const QString &text) { writeConsoleText(stream, text); }
}

int runEarly(const CommandLine &commandLine, const QString &programPath)
{
    // The checks run in a fixed order. An argument error wins over help, version and autostart, so
    // a bad command line never touches the autostart entry.
    if (!commandLine.error.isEmpty()) {
        write(stderr, QStringLiteral("bandeli: %1\n\n%2").arg(commandLine.error, CommandLine::usage()));
        return badArgumentsStatus;
    }
    if (commandLine.help) {
        write(stdout, CommandLine::usage());
        return 0;
    }
    if (commandLine.version) {
        write(stdout, QStringLiteral("bandeli %1\n").arg(QStringLiteral(BANDELI_VERSION)));
        return 0;
    }
    // Only one action runs per start: once help or version has returned, an autostart request on
    // the same command line is ignored.
    if (commandLine.autostart != CommandLine::Autostart::Unchanged) {
        const bool on = commandLine.autostart == CommandLine::Autostart::On;
        QString reason;
        if (!Autostart::setEnabled(on, programPath, &reason)) {
            write(stderr, QStringLiteral("bandeli: %1\n").arg(reason));
            return autostartFailedStatus;
        }
        write(stdout, on ? QStringLiteral("O Bandeli vai iniciar ao entrar na sessão (%1).\n").arg(Autostart::userEntryPath())
                         : QStringLiteral("O Bandeli não vai mais iniciar ao entrar na sessão.\n"));
        return 0;
    }
    // -1 is the only result that lets the caller go on; each early action returns 0 or one of the
    // header's nonzero statuses.
    return -1;
}

QString logFilePath(const CommandLine &commandLine, bool standardErrorIsTerminal)
{
    if (!commandLine.logFilePath.isEmpty())
        return commandLine.logFilePath;
    // Example: run from a terminal without --log-file, the result is empty and no file log is
    // kept; started with stderr not a terminal, defaultLogFilePath is used.
    return standardErrorIsTerminal ? QString() : defaultLogFilePath();
}

QString installedProgramFolder(const QString &executableFolder, const QString &installedBinFolder)
{
    if (installedBinFolder.isEmpty())
        return QString();
    // Both sides are canonicalised so symlinks and ".." compare equal. canonicalFilePath is empty
    // for a folder that does not exist, and that counts as not installed.
    const QString here = QFileInfo(executableFolder).canonicalFilePath();
    if (here.isEmpty() || here != QFileInfo(installedBinFolder).canonicalFilePath())
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/bandeli");
}

QString windowsInstalledProgramFolder(const QString &executableFolder, const QStringList &programFilesFolders)
{
    // Normalises a path for a prefix test: backslashes become slashes, cleanPath folds "." and
    // ".." and drops the trailing slash, and one slash is added back. That way "C:/Program Files/"
    // is not a prefix of "C:/Program Files (x86)/App/".
    const auto normal = [](QString path) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        path = QDir::cleanPath(path);
        return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    };
    const QString here = normal(executableFolder);
    for (const QString &root : programFilesFolders) {
        // An unset environment variable arrives blank. Skipping it keeps an empty root, which
        // normal would turn into "/", from being tested as a prefix.
        if (root.trimmed().isEmpty())
            continue;
        if (here.startsWith(normal(root), Qt::CaseInsensitive))
            return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Bandeli");
    }
    return QString();
}

} // namespace CommandLineActions
