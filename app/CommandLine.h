#pragma once

#include <QString>
#include <QStringList>

// What the program was started with.
//   bandeli [--network-list PATH] [--demo [FOLDER]]
// --demo prepares a demo store in FOLDER (default: the "Banco" data folder
// beside the program) and runs on it; --network-list reads the list of
// networks from PATH instead of its usual place.
struct CommandLine {
    bool demo = false;
    QString demoFolder;      // empty: the default folder
    QString networkListPath; // empty: the usual place
    bool help = false;
    QString error; // not empty: the arguments could not be understood

    static CommandLine parse(const QStringList &arguments); // arguments without the program name
    static QString usage();
};
