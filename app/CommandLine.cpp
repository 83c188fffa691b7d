#include "CommandLine.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--"));
        if (argument == QLatin1String("--demo")) {
            line.demo = true;
            if (hasValue)
                line.demoFolder = arguments[++i];
        } else if (argument == QLatin1String("--network-list")) {
            if (!hasValue) {
                line.error = QStringLiteral("--network-list needs a path");
                return line;
            }
            line.networkListPath = arguments[++i];
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.help = true;
        } else {
            line.error = QStringLiteral("unknown argument: %1").arg(argument);
            return line;
        }
    }
    return line;
}

QString CommandLine::usage()
{
    return QStringLiteral("usage: bandeli [--network-list PATH] [--demo [FOLDER]]\n"
                          "  --network-list PATH  read the list of networks from PATH\n"
                          "  --demo [FOLDER]      create a demo store in FOLDER (default: the Banco folder\n"
                          "                       beside the program) and run the queues on it\n");
}
