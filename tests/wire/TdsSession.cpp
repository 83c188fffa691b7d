/*
 * Serves one client connection of the TDS peer. run reads whole messages, packets joined until
 * end-of-message, and dispatches on their type. The session ends when a handler returns false or
 * the link fails, and run then releases its application locks, backend and socket. prelogin may
 * set up TLS, after which receive decrypts and sendRaw encrypts. login creates the backend that
 * batch and transaction call, so both expect a successful login first.
 */
#include "TdsSession.h"

#include "PeerSocket.h"
#include "TdsPeer.h"
#include "TdsWriter.h"

#ifdef BANDELI_PEER_TLS
#include "PeerTls.h"
#else
// Without OpenSSL the peer never agrees to encrypt.
class PeerTls {};
#endif

#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <exception>

namespace {
constexpr quint8 packetBatch = 0x01;
constexpr quint8 packetRpc = 0x03;
constexpr quint8 packetAttention = 0x06;
constexpr quint8 packetLogin7 = 0x10;
constexpr quint8 packetTransaction = 0x0E;
constexpr quint8 packetPrelogin = 0x12;

constexpr quint8 envDatabase = 1;
constexpr quint8 envPacketSize = 4;
constexpr quint8 envBeginTransaction = 8;
constexpr quint8 envCommitTransaction = 9;
constexpr quint8 envRollbackTransaction = 10;

constexpr int loginFailed = 18456;
constexpr int unknownProcedure = 2812;
constexpr int lockRequestTimedOut = 1222;
constexpr int generalError = 50000;

// Reads little-endian UTF-16 units; an odd final byte is ignored.
QString fromUtf16(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

// One of LOGIN7's offset/length pairs; lengths count UTF-16 units.
QByteArray loginField(const QByteArray &payload, int pairAt)
{
    // A payload too short for the pair gives an empty field, and mid clips a field that runs past
    // the end.
    if (payload.size() < pairAt + 4)
        return QByteArray();
    const int offset = qFromLittleEndian<quint16>(payload.constData() + pairAt);
    const int length = qFromLittleEndian<quint16>(payload.constData() + pairAt + 2);
    return payload.mid(offset, length * 2);
}

// Undoes LOGIN7's password scrambling byte by byte: XOR with 0xA5, then swap the two nibbles.
QString decodePassword(QByteArray bytes)
{
    for (char &b : bytes) {
        const quint8 x = quint8(b) ^ 0xA5;
        b = char(quint8((x << 4) | (x >> 4)));
    }
    return fromUtf16(bytes);
}

// The text after the ALL_HEADERS block.
qsizetype afterHeaders(const QByteArray &payload)
{
    // The block starts with its own total length, a little-endian 32-bit value. Clamping keeps it
    // inside the payload, and a payload under 4 bytes gives no text.
    if (payload.size() < 4)
        return payload.size();
    return qMin<qsizetype>(qFromLittleEndian<quint32>(payload.constData()), payload.size());
}
}

TdsSession::TdsSession(qintptr socket, TdsPeer &peer) : m_peer(peer), m_socket(socket) {}

TdsSession::~TdsSession() { closeSocket(); }

// Shares m_socketMutex with shutdown, which stop calls from another thread. Setting the handle to
// none keeps both calls off a closed handle.
void TdsSession::closeSocket()
{
    std::lock_guard lock(m_socketMutex);
    if (m_socket != PeerSocket::none) {
        PeerSocket::shutdownBoth(m_socket);
        PeerSocket::close(m_socket);
        m_socket = PeerSocket::none;
    }
}

// Only shuts the socket down, so a receive blocked in run returns. run's own closeSocket closes
// the handle.
void TdsSession::shutdown()
{
    std::lock_guard lock(m_socketMutex);
    if (m_socket != PeerSocket::none)
        PeerSocket::shutdownBoth(m_socket);
}

// Fills m_in until it holds size bytes, then hands them out; any extra bytes stay for the next
// call. Raw bytes are captured before decryption, so once TLS is on, wire() shows ciphertext.
bool TdsSession::receive(char *data, qint64 size)
{
    while (m_in.size() < size) {
        char buffer[16384];
        const qint64 n = PeerSocket::receive(m_socket, buffer, qint64(sizeof buffer));
        if (n <= 0)
            return false;
        m_peer.captureWire(buffer, n);
#ifdef BANDELI_PEER_TLS
        if (m_encrypted) {
            // Appends whatever plaintext the bytes give to m_in, possibly none yet, so the loop
            // reads again.
            if (!m_tls->decrypt(QByteArray(buffer, int(n)), m_in))
                return false;
            continue;
        }
#endif
        m_in.append(buffer, n);
    }
    memcpy(data, m_in.constData(), size_t(size));
    m_in.remove(0, size);
    return true;
}

bool TdsSession::readMessage(quint8 &type, QByteArray &payload)
{
    payload.clear();
    for (;;) {
        char header[8];
        if (!receive(header, 8))
            return false;
        type = quint8(header[0]);
        // The big-endian length counts the 8 header bytes too, and status bit 0x01 marks the last
        // packet. A 10000-byte batch in 4096-byte packets arrives as three packets, joined here
        // into one payload.
        const int length = qFromBigEndian<quint16>(header + 2);
        QByteArray part(qMax(0, length - 8), Qt::Uninitialized);
        if (!receive(part.data(), part.size()))
            return false;
        payload += part;
        if (header[1] & 0x01)
            return true;
    }
}

bool TdsSession::sendRaw(const QByteArray &bytes)
{
#ifdef BANDELI_PEER_TLS
    if (m_encrypted)
        return sendToSocket(m_tls->encrypt(bytes));
#endif
    return sendToSocket(bytes);
}

bool TdsSession::sendToSocket(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const qint64 n = PeerSocket::send(m_socket, bytes.constData() + sent, bytes.size() - sent);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool TdsSession::send(quint8 type, const QByteArray &payload)
{
    // Splits into packets of the size agreed at login.
    return sendRaw(TdsWriter::packets(type, payload, m_packetSize));
}

void TdsSession::run()
{
    quint8 type = 0;
    QByteArray payload;
    bool going = true;
    while (going && readMessage(type, payload)) {
        switch (type) {
        case packetPrelogin:
            going = prelogin(payload);
            break;
        case packetLogin7:
            // Encrypted for the login alone: the answer goes back plain.
            if (m_loginOnly)
                m_encrypted = false;
            going = login(payload);
            break;
        case packetBatch:
            going = batch(payload);
            break;
        case packetTransaction:
            going = transaction(payload);
            break;
        case packetAttention: {
            m_peer.record(QStringLiteral("attention"));
            TdsWriter w;
            w.done(TdsWriter::doneAttention);
            going = send(TdsWriter::packetReply, w.bytes());
            break;
        }
        case packetRpc: {
            // The driver's own catalogue calls; it carries on without them.
            m_peer.record(QStringLiteral("rpc"));
            TdsWriter w;
            w.error(unknownProcedure, 16, QStringLiteral("Could not find stored procedure."));
            w.done(TdsWriter::doneError);
            going = send(TdsWriter::packetReply, w.bytes());
            break;
        }
        default:
            going = false;
        }
    }
    // Frees every application lock this session still holds, keyed by its pointer.
    m_peer.releaseAppLocks(this);
    m_backend.reset();
    closeSocket();
}

bool TdsSession::prelogin(const QByteArray &payload)
{
    // The client's ENCRYPTION option, from the option table: token 0x01,
    // then a big-endian offset and length; 0xFF ends the table.
    [[maybe_unused]] quint8 asked = TdsWriter::encryptNotSup; // looked at only where the peer speaks TLS
    // Each entry is 5 bytes: a token, then a big-endian offset and length, with the offset counted
    // from the payload's start. If no ENCRYPTION entry is present, the client counts as
    // not-supported.
    for (qsizetype at = 0; at + 5 <= payload.size() && quint8(payload.at(at)) != 0xFF; at += 5) {
        const int offset = qFromBigEndian<quint16>(payload.constData() + at + 1);
        if (quint8(payload.at(at)) == 0x01 && offset < payload.size())
            asked = quint8(payload.at(offset));
    }
    const TdsPeer::Encryption offer = m_peer.encryption();
    quint8 answer = TdsWriter::encryptNotSup;
#ifdef BANDELI_PEER_TLS
    // As SQL Server answers with a certificate: the whole link for a
    // client that asks for it, the login alone for one that accepts it.
    if (!offer.certificate.isEmpty()) {
        // A client that says not-supported gets not-supported, and no TLS is set up.
        if (asked == TdsWriter::encryptOn || asked == TdsWriter::encryptReq)
            answer = TdsWriter::encryptOn;
        else if (asked == TdsWriter::encryptOff)
            answer = TdsWriter::encryptOff;
    }
#endif
    if (!send(TdsWriter::packetReply, TdsWriter::preloginReply(answer)))
        return false;
    if (answer == TdsWriter::encryptNotSup)
        return true;
#ifdef BANDELI_PEER_TLS
    // The handshake, each side's records inside PRELOGIN packets.
    try {
        // If PeerTls cannot be built from the certificate and key, the session ends before any
        // handshake byte is read.
        m_tls = std::make_unique<PeerTls>(offer.certificate, offer.key);
    } catch (const std::exception &) {
        m_peer.record(QStringLiteral("tls failed"));
        return false;
    }
    for (;;) {
        quint8 type = 0;
        QByteArray records;
        if (!readMessage(type, records)) {
            m_peer.record(QStringLiteral("tls failed"));
            return false;
        }
        // Checked only after the client's first handshake message has arrived, so a test sees the
        // client begin.
        if (offer.cutHandshake) {
            m_peer.record(QStringLiteral("tls cut"));
            return false;
        }
        QByteArray reply;
        const PeerTls::Step step = m_tls->handshake(records, reply);
        // Handshake output goes back in PRELOGIN packets, even on a failing step.
        if (!reply.isEmpty() && !send(packetPrelogin, reply))
            return false;
        if (step == PeerTls::Step::Failed) {
            m_peer.record(QStringLiteral("tls failed"));
            return false;
        }
        if (step == PeerTls::Step::Done)
            break;
    }
    // From here, bytes in both directions go through m_tls; m_loginOnly makes run switch this off
    // after LOGIN7.
    m_encrypted = true;
    m_loginOnly = answer == TdsWriter::encryptOff;
    m_peer.record(m_loginOnly ? QStringLiteral("tls login only") : QStringLiteral("tls whole link"));
#else
    Q_UNUSED(offer)
#endif
    return true;
}

bool TdsSession::login(const QByteArray &payload)
{
    // 36, 40, 44 and 68 are where LOGIN7 keeps the offset/length pairs read for host, user,
    // password and database. The host is kept as the owner's workstation for application-lock
    // lookups.
    m_host = fromUtf16(loginField(payload, 36));
    const QString user = fromUtf16(loginField(payload, 40));
    const QString password = decodePassword(loginField(payload, 44));
    QString database = fromUtf16(loginField(payload, 68));
    if (payload.size() >= 12) {
        // Only a size from 512 to 32767 is taken; anything else keeps the current size. A request
        // of 4096 splits every later reply at 4096 and is echoed back in the packet-size
        // ENVCHANGE.
        const int requested = int(qFromLittleEndian<quint32>(payload.constData() + 8));
        if (requested >= 512 && requested <= 32767)
            m_packetSize = requested;
    }

    TdsWriter w;
    // Taken before the credentials are checked, so a refused login uses up a count even with the
    // right password.
    const bool refused = m_peer.takeRefusal();
    if (refused || !m_peer.accepts(user, password)) {
        m_peer.record(refused ? QStringLiteral("login refused") : QStringLiteral("login failed ") + user);
        w.error(loginFailed, 14, QStringLiteral("Login failed for user '%1'.").arg(user));
        w.done(TdsWriter::doneError);
        send(TdsWriter::packetReply, w.bytes());
        return false;
    }
    try {
        // Made per session, and only after the account passes. A failing factory ends the session
        // with error 4060 and the exception's text.
        m_backend = m_peer.createBackend();
    } catch (const std::exception &e) {
        m_peer.record(QStringLiteral("backend failed"));
        w.error(4060, 11, QStringLiteral("Cannot open database requested by the login. %1").arg(QString::fromUtf8(e.what())));
        w.done(TdsWriter::doneError);
        send(TdsWriter::packetReply, w.bytes());
        return false;
    }
    m_peer.record(QStringLiteral("login ") + user);
    if (database.isEmpty())
        database = QStringLiteral("master");
    w.envChange(envDatabase, database, QStringLiteral("master"));
    w.loginAck();
    w.envChange(envPacketSize, QString::number(m_packetSize), QString::number(m_packetSize));
    w.done(0);
    return send(TdsWriter::packetReply, w.bytes());
}

// The server's application locks, which the program asks for with
// sp_getapplock / sp_releaseapplock and looks up in sys.dm_tran_locks.
bool TdsSession::answerAppLock(const QString &text, QList<PeerStatementResult> &results)
{
    // Takes the first @Resource literal, with or without N; a resource containing a quote does not
    // match.
    static const QRegularExpression resourcePattern(QStringLiteral("@Resource\\s*=\\s*N?'([^']*)'"),
                                                    QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch resource = resourcePattern.match(text);
    if (text.contains(QStringLiteral("sp_getapplock"), Qt::CaseInsensitive) && resource.hasMatch()) {
        PeerStatementResult r;
        r.columns = {PeerColumn{QStringLiteral("Resultado"), TdsType::Int}};
        // One row, holding 0 when granted or -1 when another session holds the resource. Nothing
        // reaches the backend.
        r.rows = {{m_peer.getAppLock(resource.captured(1), this, m_host)}};
        results = {r};
        return true;
    }
    if (text.contains(QStringLiteral("sp_releaseapplock"), Qt::CaseInsensitive) && resource.hasMatch()) {
        m_peer.releaseAppLock(resource.captured(1), this);
        results = {PeerStatementResult::count(-1)};
        return true;
    }
    // Wants the name after dm_tran_locks as a LIKE pattern with an escaped '[', as '[[]name]', and
    // captures only letters and underscores.
    static const QRegularExpression lookupPattern(QStringLiteral("dm_tran_locks.*\\[\\[\\]([A-Za-z_]+)\\]"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch lookup = lookupPattern.match(text);
    if (lookup.hasMatch()) {
        PeerStatementResult r;
        r.columns = {PeerColumn{QStringLiteral("Estacao"), TdsType::NVarChar}};
        const QString host = m_peer.appLockHost(lookup.captured(1));
        // A free resource answers with the column and no rows.
        if (!host.isEmpty())
            r.rows = {{host}};
        results = {r};
        return true;
    }
    return false;
}

bool TdsSession::batch(const QByteArray &payload)
{
    const QString text = fromUtf16(payload.mid(afterHeaders(payload)));
    m_peer.record(QStringLiteral("batch ") + text);
    // Taken before the other checks, so a lock timeout or an app-lock answer can use up the drop.
    const TdsPeer::Drop drop = m_peer.takeDrop(text);

    // The session's lock timeout lasts until it is set again, as on the
    // server; the embedded engine behind has no locks and ignores it.
    static const QRegularExpression lockTimeout(QStringLiteral("\\bSET\\s+LOCK_TIMEOUT\\s+(-?\\d+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The first SET LOCK_TIMEOUT anywhere in the batch sets the wait for this batch and every
    // later one.
    if (const QRegularExpressionMatch set = lockTimeout.match(text); set.hasMatch())
        m_lockTimeoutMs = set.captured(1).toInt();

    QList<PeerStatementResult> results;
    // A timed-out wait fails the whole batch with 1222 before the app-lock emulation or the
    // backend sees it.
    if (const QString held = m_peer.waitForTables(text, m_lockTimeoutMs); !held.isEmpty()) {
        m_peer.record(QStringLiteral("lock timeout ") + held);
        results = {PeerStatementResult::error(lockRequestTimedOut, QStringLiteral("Lock request time out period exceeded."))};
    } else if (answerAppLock(text, results)) {
        // Answered by the peer itself: the embedded engine has no locks.
    } else if (!drop.armed || drop.runFirst) {
        // Reached unless a drop without runFirst is armed; in that case the batch never takes
        // effect and results stay empty.
        try {
            results = m_backend->runBatch(text);
        } catch (const std::exception &e) {
            results = {PeerStatementResult::error(generalError, QString::fromUtf8(e.what()))};
        }
    }

    TdsWriter w;
    for (int i = 0; i < results.size(); ++i) {
        const PeerStatementResult &r = results.at(i);
        // Every DONE but the last carries doneMore, telling the client that more results follow.
        const quint16 more = i + 1 < results.size() ? TdsWriter::doneMore : 0;
        // An error ends the token stream: an ERROR, a DONE with the error flag, then nothing more.
        if (r.errorNumber != 0) {
            w.error(r.errorNumber, 16, r.errorText);
            w.done(TdsWriter::doneError | more);
            break;
        }
        if (!r.columns.isEmpty()) {
            w.result(r.columns, r.rows);
            w.done(TdsWriter::doneCount | more, r.rows.size(), 0xC1);
        } else if (r.rowsAffected >= 0) {
            w.done(TdsWriter::doneCount | more, r.rowsAffected);
        } else {
            w.done(more);
        }
    }
    // A batch with no results, such as one skipped by a drop, still gets one final DONE.
    if (results.isEmpty())
        w.done(0);

    if (drop.armed) {
        // Half an answer, then the link is gone.
        m_peer.record(QStringLiteral("dropped ") + text);
        const QByteArray packets = TdsWriter::packets(TdsWriter::packetReply, w.bytes(), m_packetSize);
        // Sends half the packet bytes, never less than one 8-byte header (300 bytes gives 150),
        // then ends the session.
        sendRaw(packets.left(qMax<qsizetype>(8, packets.size() / 2)));
        return false;
    }
    return send(TdsWriter::packetReply, w.bytes());
}

bool TdsSession::transaction(const QByteArray &payload)
{
    const qsizetype at = afterHeaders(payload);
    // A payload too short for the request type reads as 0, which falls to the default case.
    const quint16 request = payload.size() >= at + 2 ? qFromLittleEndian<quint16>(payload.constData() + at) : 0;
    static const QByteArray descriptor("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    const auto byteAt = [&payload](qsizetype i) { return i < payload.size() ? quint8(payload.at(i)) : quint8(0); };
    TdsWriter w;
    try {
        switch (request) {
        case 5: // begin
            m_peer.record(QStringLiteral("begin"));
            m_backend->beginTransaction();
            w.envChangeBytes(envBeginTransaction, descriptor, QByteArray());
            break;
        case 7: // commit
        case 8: // rollback
            m_peer.record(request == 7 ? QStringLiteral("commit") : QStringLiteral("rollback"));
            request == 7 ? m_backend->commit() : m_backend->rollback();
            w.envChangeBytes(request == 7 ? envCommitTransaction : envRollbackTransaction, QByteArray(), descriptor);
            // With autocommit off the driver asks for the next transaction
            // to begin at once.
            // After the request type: the transaction's name, then fBeginXact.
            if (byteAt(at + 3 + 2 * byteAt(at + 2)) != 0) {
                m_peer.record(QStringLiteral("begin"));
                m_backend->beginTransaction();
                w.envChangeBytes(envBeginTransaction, descriptor, QByteArray());
            }
            break;
        default:
            m_peer.record(QStringLiteral("transaction request %1").arg(request));
        }
        w.done(0);
    } catch (const std::exception &e) {
        // A backend exception drops the tokens already written, and the reply is the error alone.
        w.clear();
        w.error(generalError, 16, QString::fromUtf8(e.what()));
        w.done(TdsWriter::doneError);
    }
    return send(TdsWriter::packetReply, w.bytes());
}
