/*
 * Carries out the status command. It reads the network list, picks one entry, copies its settings
 * into the TDM and connects. It then reads and orders the console roster and writes one line per
 * console through `out`. Each failure writes one line to `err` and returns its own status, and the
 * connection is closed on both the roster's success path and its failure path.
 */
#include "StatusCommand.h"

#include "connection/NetworkList.h"
#include "connection/TDM.h"
#include "queue/ConsoleRoster.h"
#include "util/AppError.h"

#include <QDir>

int StatusCommand::run(TDM &dm, const QString &networkListPath, const QString &network, bool demo,
                       const std::function<void(const QString &)> &out,
                       const std::function<void(const QString &)> &err)
{
    const NetworkListResult list = NetworkList::readFile(networkListPath);
    const QString shown = QDir::toNativeSeparators(networkListPath);
    // An empty list gives status 1 whether or not reading failed; the read error is appended after
    // ": " only when there is one.
    if (list.entries.isEmpty()) {
        err(QStringLiteral("bandeli: a lista de redes %1 não oferece nenhuma rede%2\n")
                .arg(shown, list.error.isEmpty() ? QString() : QStringLiteral(": ") + list.error));
        return noNetworkStatus;
    }
    // A named network is looked up; with no name, row 0 is taken in demo mode or when exactly one
    // network is listed. Otherwise the row stays -1. For example, three networks, no name and no
    // demo give -1, a message naming 3 networks, and status 2.
    qsizetype row = -1;
    if (!network.isEmpty())
        row = NetworkList::find(list.entries, network);
    else if (demo || list.entries.size() == 1)
        row = 0;
    if (row < 0) {
        err(network.isEmpty()
                ? QStringLiteral("bandeli: a lista de redes %1 tem %2 redes; diga qual com --network\n")
                      .arg(shown)
                      .arg(list.entries.size())
                : QStringLiteral("bandeli: a rede \"%1\" não está na lista de redes %2\n").arg(network, shown));
        return unclearNetworkStatus;
    }
    const NetworkEntry &entry = list.entries.at(row);
    // The same six fields the chooser's connectToCurrent() copies go into dm before conectar().
    dm.Servidor = entry.Servidor;
    dm.Usuario_Banco = entry.Usuario;
    dm.Senha_Banco = entry.Senha;
    dm.Descricao_Rede = entry.Descricao;
    dm.Criptografia_Rede = entry.Criptografia;
    dm.Filial_Rede = entry.Filial;
    try {
        dm.conectar();
    } catch (const AppError &error) {
        err(QStringLiteral("bandeli: Erro ao conectar-se: %1\n").arg(error.message()));
        // An unreachable server returns the same status as a list with no network.
        return noNetworkStatus;
    }

    QList<ConsoleRoster::Row> rows;
    try {
        rows = ConsoleRoster::ordered(ConsoleRoster::read(dm.Conexao));
    } catch (const AppError &error) {
        // Nobody can tell whether the consoles print: a monitor must look.
        err(QStringLiteral("bandeli: não foi possível ler a lista de consoles (tabela %1): %2\n")
                .arg(ConsoleRoster::tableName, error.message()));
        // Closed here as well, because this path returns before the close below.
        dm.Conexao.close();
        return ConsoleRoster::statusAttention;
    }
    dm.Conexao.close();
    // With no consoles only this line is written, and exitStatus() of the empty list decides the
    // status.
    if (rows.isEmpty())
        out(QStringLiteral("Nenhum console do Bandeli registrado neste servidor.\n"));
    for (const ConsoleRoster::Row &console : rows)
        out(ConsoleRoster::line(console) + QLatin1Char('\n'));
    return ConsoleRoster::exitStatus(rows);
}
