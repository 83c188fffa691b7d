#pragma once

#include <QString>
#include <QStringList>

// What the program was started with.
//   bandeli [--network-list PATH] [--network NAME] [--demo [FOLDER]] [--log-file PATH] [--at-login]
//   bandeli --status [--network-list PATH] [--network NAME] [--demo [FOLDER]]
//   bandeli --autostart on|off | --version | --help
// --demo prepares a demo store in FOLDER (default: the "Banco" data folder
// beside the program) and runs on it; --network-list reads the list of
// networks from PATH instead of its usual place; --log-file writes the log
// to PATH as well as to standard error. --autostart switches starting at
// login on or off for the current user and ends. --at-login (written into
// the autostart entry) waits for a server that does not answer yet
// instead of ending. --network chooses a network of the list by its
// description or its number, without waiting for the user; --status prints
// every console of the chosen network's server and ends (0 when all print,
// 6 when one needs a look).
struct CommandLine {
    enum class Autostart { Unchanged, On, Off };

    bool demo = false;
    QString demoFolder;      // empty: the default folder
    QString networkListPath; // empty: the usual place
    QString network;         // empty: chosen in the chooser (or the demo's first)
    bool status = false;
    QString logFilePath;     // empty: the usual place, when there is one
    Autostart autostart = Autostart::Unchanged;
    bool atLogin = false;
    bool help = false;
    bool version = false;
    QString error; // not empty: the arguments could not be understood

    static CommandLine parse(const QStringList &arguments); // arguments without the program name

    // The help names the files of the system it runs on.
    enum class Platform { Linux, Windows };
#if defined(Q_OS_WIN)
    static constexpr Platform currentPlatform = Platform::Windows;
#else
    static constexpr Platform currentPlatform = Platform::Linux;
#endif
    static QString usage(Platform platform = currentPlatform);
};
