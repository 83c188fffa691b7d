#pragma once

#include "PeerBackend.h"

#include <QByteArray>

// A test peer, not a product: writes TDS 7.4 tokens (little-endian) into a
// buffer, and cuts a finished message into packets.
class TdsWriter {
public:
    // DONE status bits.
    static constexpr quint16 doneMore = 0x01;
    static constexpr quint16 doneError = 0x02;
    static constexpr quint16 doneCount = 0x10;
    static constexpr quint16 doneAttention = 0x20;

    // Packet types.
    static constexpr quint8 packetReply = 0x04;

    void loginAck();
    void envChange(quint8 type, const QString &newValue, const QString &oldValue);
    void envChangeBytes(quint8 type, const QByteArray &newValue, const QByteArray &oldValue);
    void done(quint16 status, qint64 rowCount = 0, quint16 command = 0);
    void error(int number, quint8 severity, const QString &text, quint8 state = 1);
    // Column metadata and rows of one result; value types follow the columns
    // (text that parses as a date is accepted for DateTime).
    void result(const QList<PeerColumn> &columns, const QList<QVariantList> &rows);

    const QByteArray &bytes() const { return m_bytes; }
    void clear() { m_bytes.clear(); }

    // PRELOGIN's ENCRYPTION values.
    static constexpr quint8 encryptOff = 0x00;   // the login alone is encrypted
    static constexpr quint8 encryptOn = 0x01;    // everything is encrypted
    static constexpr quint8 encryptNotSup = 0x02; // nothing is
    static constexpr quint8 encryptReq = 0x03;
    // The pre-login answer: version, the encryption given, no MARS.
    static QByteArray preloginReply(quint8 encryption = encryptNotSup);
    static QByteArray packets(quint8 type, const QByteArray &payload, int packetSize = 4096);

private:
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    void bVarchar(const QString &text);
    void usVarchar(const QString &text);
    void collation();
    void plp(const QByteArray &data);
    void value(const PeerColumn &column, bool maxLength, const QVariant &v);
    void numeric(const QVariant &v, int scale);

    QByteArray m_bytes;
};
