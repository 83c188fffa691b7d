/*
 * Turns the argument list into a CommandLine value and writes the help text. parse stops at the
 * first problem and sets error; fields read before that point may already be filled, so callers
 * must check error before using the rest. usage fills the help with the file locations of the
 * chosen platform and ends with the exit statuses.
 */
#include "CommandLine.h"

#include <QCommandLineParser>

CommandLine CommandLine::parse(const QStringList &arguments)
{
    // The help text is written out by usage(), in Portuguese; the parser
    // only reads the arguments.
    QCommandLineParser parser;
    // Descriptions are left empty because the parser only reads; usage writes the help.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption demo(QStringLiteral("demo"), QString());
    // The value name makes the option take a value, so a bare --network-list fails the parse and
    // is reported as an invalid argument.
    const QCommandLineOption networkList(QStringLiteral("network-list"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption logFile(QStringLiteral("log-file"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption autostart(QStringLiteral("autostart"), QString(), QStringLiteral("on|off"));
    const QCommandLineOption atLogin(QStringLiteral("at-login"), QString());
    const QCommandLineOption checkTemplates(QStringLiteral("check-templates"), QString());
    const QCommandLineOption network(QStringLiteral("network"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption status(QStringLiteral("status"), QString());
    parser.addOptions({help, version, demo, networkList, logFile, autostart, atLogin, network, status, checkTemplates});

    CommandLine line;
    // The parser treats the first element as the program name, which the given arguments lack, so
    // one is put in front.
    if (!parser.parse(QStringList{QStringLiteral("bandeli")} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // An unknown name keeps its dash style: a one-letter name gets one dash, e.g. "-x", a
        // longer one two, e.g. "--foo"; other parse failures report the parser's own text.
        line.error = unknown.isEmpty() ? QStringLiteral("argumento inválido: %1").arg(parser.errorText())
                                       : QStringLiteral("opção desconhecida: %1%2")
                                             .arg(unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                                  unknown.first());
        return line;
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    line.demo = parser.isSet(demo);
    line.atLogin = parser.isSet(atLogin);
    line.checkTemplates = parser.isSet(checkTemplates);
    line.networkListPath = parser.value(networkList);
    line.logFilePath = parser.value(logFile);
    // Trimmed, so --network with only spaces counts as empty and is rejected below.
    line.network = parser.value(network).trimmed();
    line.status = parser.isSet(status);
    if (parser.isSet(network) && line.network.isEmpty()) {
        line.error = QStringLiteral("--network precisa do nome ou do número de uma rede da lista");
        return line;
    }
    // Catches an explicitly empty value such as --log-file "", which the parser itself accepts.
    if ((parser.isSet(networkList) && line.networkListPath.isEmpty())
        || (parser.isSet(logFile) && line.logFilePath.isEmpty())) {
        line.error = QStringLiteral("--network-list e --log-file precisam de um caminho");
        return line;
    }
    if (parser.isSet(autostart)) {
        const QString value = parser.value(autostart);
        // The match is exact, so "ON" or "yes" falls through to the error.
        if (value == QLatin1String("on")) {
            line.autostart = Autostart::On;
        } else if (value == QLatin1String("off")) {
            line.autostart = Autostart::Off;
        } else {
            line.error = QStringLiteral("--autostart precisa de on ou off, não de \"%1\"").arg(value);
            return line;
        }
    }

    // The demo's folder is the one plain argument, and only with --demo.
    const QStringList folders = parser.positionalArguments();
    // Without --demo any plain argument is an error; with it at most one is allowed, so "--demo a
    // b" reports "b".
    if (folders.size() > (line.demo ? 1 : 0)) {
        line.error = QStringLiteral("argumento inesperado: %1").arg(folders.last());
        return line;
    }
    // Only reachable with --demo when a folder is given, since otherwise folders is empty here.
    if (!folders.isEmpty())
        line.demoFolder = folders.first();
    return line;
}

namespace {
// What differs between the systems: where the files are.
struct PlatformFiles {
    QString networkList;
    QString autostartEntry;
    QString logLine;
};

// Windows gets its own locations; every other platform gets the Linux ones.
PlatformFiles filesOf(CommandLine::Platform platform)
{
    if (platform == CommandLine::Platform::Windows)
        return {QStringLiteral("C:\\Merkan7\\ArqID7.txt"),
                QStringLiteral("valor Bandeli de HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                QStringLiteral("Sem console (iniciado pelo menu Iniciar ou ao entrar no Windows), o registro vai\n"
                               "para %LOCALAPPDATA%\\Bandeli\\bandeli.log.\n")};
    return {QStringLiteral("~/.config/Merkan7/ArqID7.txt"), QStringLiteral("~/.config/autostart/bandeli.desktop"),
            QStringLiteral("Sem terminal (iniciado pela área de trabalho), o registro vai para\n"
                           "~/.local/state/bandeli/bandeli.log.\n")};
}
}

// The log line is appended after arg(), so its text is never scanned for placeholders; %1 and %2
// are the network list path and the autostart entry.
QString CommandLine::usage(Platform platform)
{
    const PlatformFiles files = filesOf(platform);
    return QStringLiteral(
               "uso: bandeli [--network-list CAMINHO] [--network REDE] [--demo [PASTA]] [--log-file CAMINHO] [--at-login]\n"
               "     bandeli --status [--network-list CAMINHO] [--network REDE] [--demo [PASTA]]\n"
               "     bandeli --check-templates [--network-list CAMINHO] [--network REDE] [--demo [PASTA]]\n"
               "     bandeli --autostart on|off\n"
               "     bandeli --version | --help\n"
               "\n"
               "  --network-list CAMINHO  lê a lista de redes de CAMINHO (padrão:\n"
               "                          %1)\n"
               "  --network REDE          usa a rede da lista com essa descrição (ou esse número,\n"
               "                          contando de 1) sem esperar a escolha\n"
               "  --status                mostra todos os consoles do servidor da rede, uma linha\n"
               "                          por console, e termina: 0 se todos imprimem, 6 se algum\n"
               "                          está sem sinal ou com uma fila parada\n"
               "  --demo [PASTA]          cria uma loja de demonstração em PASTA (padrão: a pasta\n"
               "                          Banco dos dados do programa) e imprime nela\n"
               "  --log-file CAMINHO      grava o registro também em CAMINHO (além da saída de erros)\n"
               "  --autostart on|off      liga ou desliga o início do Bandeli ao entrar na sessão,\n"
               "                          só para o usuário atual (%2)\n"
               "  --at-login              (usada pelo início automático) espera o servidor responder\n"
               "                          em vez de encerrar\n"
               "  --check-templates       confere cada modelo que as filas usam com o documento mais\n"
               "                          recente do seu tipo, sem imprimir nem marcar nada; escreve\n"
               "                          uma linha por modelo e termina\n"
               "  -v, --version           mostra a versão e termina\n"
               "  -h, --help              mostra esta ajuda e termina\n"
               "\n")
               .arg(files.networkList, files.autostartEntry)
        + files.logLine
        + QStringLiteral("\n"
                         "Saída: 0 ao terminar normalmente; 1 sem conexão ou sem lista de redes; 2 para\n"
                         "argumentos errados ou demonstração que não pôde ser preparada; 3 quando outra cópia\n"
                         "já roda nesta estação para a rede escolhida; 4 quando o início automático não pôde\n"
                         "ser gravado; 5 quando --check-templates encontra um modelo com erro; 6 quando --status\n"
                         "encontra um console parado.\n");
}
