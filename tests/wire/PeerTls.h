#pragma once

#include <QByteArray>

#include <memory>

// A test peer, not a product: the server's side of a TLS link kept in
// memory (OpenSSL), so that the TDS peer can carry the handshake inside
// PRELOGIN packets and then put the TDS packets inside TLS records, as
// SQL Server does for TDS 7.x: TLS 1.2, no session tickets (a ticket sent
// after the handshake would reach a client still reading PRELOGIN
// packets).
class PeerTls {
public:
    // Certificate and key in PEM. Throws std::runtime_error when they
    // cannot be used.
    PeerTls(const QByteArray &certificatePem, const QByteArray &keyPem);
    ~PeerTls();
    PeerTls(const PeerTls &) = delete;
    PeerTls &operator=(const PeerTls &) = delete;

    enum class Step { Going, Done, Failed };
    // Takes the client's handshake bytes; `toClient` gets what to answer.
    Step handshake(const QByteArray &fromClient, QByteArray &toClient);
    // After the handshake: the client's records in, their content out
    // (nothing until a record is whole). False when the link failed or the
    // client closed it.
    bool decrypt(const QByteArray &records, QByteArray &plain);
    // The records that carry `plain`.
    QByteArray encrypt(const QByteArray &plain);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
