#pragma once

#include <QtGlobal>

// The few socket calls the test peer makes: POSIX sockets, or Winsock on
// Windows. A socket is a plain integer here; -1 is none.
namespace PeerSocket {

using Handle = qintptr;
constexpr Handle none = -1;

// A listening socket on 127.0.0.1 on *port, or, when *port is 0, on a port
// the system chose, written to *port. Throws std::runtime_error when there is none to be had.
Handle listenOnLoopback(quint16 *port);
// True when a connection or bytes wait within the time.
bool waitReadable(Handle socket, int milliseconds);
// The next connection, or none.
Handle accept(Handle listener);
// As recv and send: the bytes moved, 0 at the end, negative on failure.
// Sending to a peer that went away fails; it never raises a signal.
qint64 receive(Handle socket, char *data, qint64 size);
qint64 send(Handle socket, const char *data, qint64 size);
// Ends both directions, so that a thread blocked in receive returns.
void shutdownBoth(Handle socket);
void close(Handle socket);

} // namespace PeerSocket
