#pragma once

#include "CommandLine.h"

#include <QString>

#include <cstdio>

// What the command line asks for besides running the program: help,
// version, a mistake in the arguments, switching the autostart entry, and
// where the log goes.
namespace CommandLineActions {

// The exit status of arguments that could not be understood.
constexpr int badArgumentsStatus = 2;
// The exit status of an autostart entry that could not be written.
constexpr int autostartFailedStatus = 4;


// Runs the actions that end the program before any window: prints help,
// version or the argument error, or switches the autostart entry for
// `programPath`. Returns the exit status, or -1 when the program is to
// run on.
int runEarly(const CommandLine &commandLine, const QString &programPath);

// The log file of this run: --log-file when given; the user's state
// folder when standard error is no terminal (started from the desktop);
// none otherwise.
QString logFilePath(const CommandLine &commandLine, bool standardErrorIsTerminal);

// The folder that stands for the executable's folder when the program runs
// from the folder it was installed into (`installedBinFolder`), which it
// cannot write: the user's data folder for Bandeli. Empty otherwise (a
// build tree, a copied folder), where the data folder stays beside the
// executable.
QString installedProgramFolder(const QString &executableFolder, const QString &installedBinFolder);

// The same for Windows, where the installer puts the program under one of
// the Program Files folders (`programFilesFolders`, from the environment):
// run from inside one of them, the program keeps its data in the local
// application data folder's "Bandeli" (%LOCALAPPDATA%\Bandeli\Banco).
// Paths are compared as Windows compares them: either separator, any
// letter case. Empty when the program runs from anywhere else.
QString windowsInstalledProgramFolder(const QString &executableFolder, const QStringList &programFilesFolders);

} // namespace CommandLineActions
