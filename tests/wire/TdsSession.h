#pragma once

#include "PeerBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class PeerBackend;
class PeerTls;
class TdsPeer;

// A test peer, not a product: one client's conversation with the TdsPeer,
// run on a thread of its own until the client leaves or the peer stops.
class TdsSession {
public:
    TdsSession(qintptr socket, TdsPeer &peer); // a PeerSocket::Handle, owned from here on
    ~TdsSession();

    void run();
    // Ends the conversation from another thread.
    void shutdown();

private:
    // Reads `size` bytes of the conversation: as they come while the link
    // is plain, their decrypted content while it is encrypted.
    bool receive(char *data, qint64 size);
    bool readMessage(quint8 &type, QByteArray &payload);
    bool send(quint8 type, const QByteArray &payload);
    bool sendRaw(const QByteArray &bytes);
    bool sendToSocket(const QByteArray &bytes);
    void closeSocket();

    // Answers PRELOGIN, and runs the TLS handshake when encryption is
    // agreed. False when the link is to end.
    bool prelogin(const QByteArray &payload);

    bool login(const QByteArray &payload);
    bool batch(const QByteArray &payload);
    bool transaction(const QByteArray &payload);
    bool answerAppLock(const QString &text, QList<PeerStatementResult> &results);

    TdsPeer &m_peer;
    std::mutex m_socketMutex;
    qintptr m_socket;
    int m_packetSize = 4096;
    QString m_host; // the client's workstation, from its login
    int m_lockTimeoutMs = -1; // SET LOCK_TIMEOUT; -1 waits for ever, as the server does
    std::unique_ptr<PeerBackend> m_backend;

    QByteArray m_in; // read from the link and not yet taken
    std::unique_ptr<PeerTls> m_tls;
    bool m_encrypted = false; // TLS records on the wire from here on
    bool m_loginOnly = false; // plain again after the login
};
