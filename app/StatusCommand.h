#pragma once

#include <QString>

#include <functional>

class TDM;

// `bandeli --status`: connects to the chosen network (the one named, the
// demo's first, or the only one of the list), reads every console of its
// server (ConsoleRoster) and writes one line per console, grouped by
// branch, stale and stopped ones first. Its exit status: 0 when every
// running console is fresh and none of its queues is stopped,
// ConsoleRoster::statusAttention (6) when one is, or the table cannot be
// read; 1 when the server cannot be reached or the list offers no network,
// 2 when the network to use is not clear.
namespace StatusCommand {

constexpr int noNetworkStatus = 1;
constexpr int unclearNetworkStatus = 2;

// out and err receive whole lines, each ending in "\n".
int run(TDM &dm, const QString &networkListPath, const QString &network, bool demo,
        const std::function<void(const QString &)> &out, const std::function<void(const QString &)> &err);

} // namespace StatusCommand
