/*
 * Gives the test peer one set of socket calls over two implementations chosen at compile time:
 * Winsock on Windows and POSIX sockets elsewhere. A caller listens on the loopback address, waits
 * with waitReadable until a connection or bytes arrive, accepts, then moves bytes with receive and
 * send. Handles are plain integers on both sides, and none marks a failed accept. Only Windows
 * needs setup, which happens on the first listen.
 */
#include "PeerSocket.h"

#include <stdexcept>

#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace PeerSocket {

#if defined(Q_OS_WIN)

namespace {
// Winsock is started once for the test program and left running.
void startWinsock()
{
    // A function-local static is initialised once even across threads. Its result is kept, so a
    // failed start throws again on every later call.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        throw std::runtime_error("tds peer: Winsock did not start");
}
SOCKET native(Handle socket) { return static_cast<SOCKET>(socket); }
// INVALID_SOCKET is mapped to none, so callers test for one value on both platforms.
Handle handle(SOCKET socket) { return socket == INVALID_SOCKET ? none : static_cast<Handle>(socket); }
}

Handle listenOnLoopback(quint16 *port)
{
    startWinsock();
    // No SO_REUSEADDR: on Windows it would let another socket take the
    // same port; an exclusive bind to port 0 is what is wanted.
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        throw std::runtime_error("tds peer: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port, which getsockname then reads back into address.
    address.sin_port = htons(*port);
    int length = sizeof address;
    // Any failure among bind, listen and getsockname closes the socket before throwing, so no
    // handle is left open.
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::closesocket(listener);
        throw std::runtime_error("tds peer: cannot listen on the loopback address");
    }
    *port = ntohs(address.sin_port);
    return handle(listener);
}

bool waitReadable(Handle socket, int milliseconds)
{
    // POLLRDNORM reports both a waiting connection on a listener and incoming bytes on a connected
    // socket.
    WSAPOLLFD waiting{native(socket), POLLRDNORM, 0};
    // A timeout (0) and an error (negative) both come back as false.
    return WSAPoll(&waiting, 1, milliseconds) > 0;
}

Handle accept(Handle listener) { return handle(::accept(native(listener), nullptr, nullptr)); }

qint64 receive(Handle socket, char *data, qint64 size) { return ::recv(native(socket), data, int(size), 0); }

qint64 send(Handle socket, const char *data, qint64 size) { return ::send(native(socket), data, int(size), 0); }

void shutdownBoth(Handle socket) { ::shutdown(native(socket), SD_BOTH); }

void close(Handle socket) { ::closesocket(native(socket)); }

#else

Handle listenOnLoopback(quint16 *port)
{
    // SOCK_CLOEXEC keeps the socket from being inherited by programs started through exec.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        throw std::runtime_error("tds peer: no socket");
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(*port);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        throw std::runtime_error("tds peer: cannot listen on the loopback address");
    }
    *port = ntohs(address.sin_port);
    return listener;
}

bool waitReadable(Handle socket, int milliseconds)
{
    pollfd waiting{int(socket), POLLIN, 0};
    return ::poll(&waiting, 1, milliseconds) > 0;
}

Handle accept(Handle listener)
{
    // Accepted sockets get close-on-exec too; failure becomes none.
    const int client = ::accept4(int(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return client < 0 ? none : client;
}

qint64 receive(Handle socket, char *data, qint64 size) { return ::recv(int(socket), data, size_t(size), 0); }

qint64 send(Handle socket, const char *data, qint64 size)
{
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
    // would end the test program.
    return ::send(int(socket), data, size_t(size), MSG_NOSIGNAL);
}

void shutdownBoth(Handle socket) { ::shutdown(int(socket), SHUT_RDWR); }

void close(Handle socket) { ::close(int(socket)); }

#endif

} // namespace PeerSocket
