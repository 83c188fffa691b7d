/*
 * Serializes TDS replies for the test peer. Token writers append little-endian fields to m_bytes,
 * and result() writes one column-metadata token followed by one row token per row. The static
 * preloginReply() builds the pre-login answer, and packets() splits a finished message into
 * packets. Callers append tokens in protocol order (for example loginAck, envChange, done), take
 * bytes(), hand them to packets(), then call clear() before the next message. Texts travel as
 * UTF-16LE, except varchar values, which go as Latin-1.
 */
#include "TdsWriter.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

#include <cstring>

namespace {
constexpr quint8 tokenLoginAck = 0xAD;
constexpr quint8 tokenEnvChange = 0xE3;
constexpr quint8 tokenDone = 0xFD;
constexpr quint8 tokenError = 0xAA;
constexpr quint8 tokenColMetadata = 0x81;
constexpr quint8 tokenRow = 0xD1;

constexpr quint8 typeIntN = 0x26;
constexpr quint8 typeFloatN = 0x6D;
constexpr quint8 typeBitN = 0x68;
constexpr quint8 typeDateTimeN = 0x6F;
constexpr quint8 typeBigVarChar = 0xA7;
constexpr quint8 typeNVarChar = 0xE7;
constexpr quint8 typeImage = 0x22;
constexpr quint8 typeBigVarBinary = 0xA5;
constexpr quint8 typeNumericN = 0x6C;

constexpr quint16 maxMarker = 0xFFFF;
constexpr int shortTextBytes = 8000;

// TDS wants UTF-16 little-endian, but QString holds UTF-16 in host order, so on a big-endian host
// each byte pair is swapped. The size is two bytes per code unit, and each half of a surrogate
// pair counts as one unit.
QByteArray utf16(const QString &text)
{
    QByteArray out(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        for (int i = 0; i + 1 < out.size(); i += 2)
            std::swap(out[i], out[i + 1]);
    }
    return out;
}

// varchar columns are sent in the collation's code page (1252); Latin-1
// covers the texts the tests use.
QByteArray encoded(TdsType type, const QString &text)
{
    return type == TdsType::VarChar ? text.toLatin1() : utf16(text);
}

// Takes a QDateTime as is and a QDate as its midnight. Text is tried in ISO form with
// milliseconds, then as "yyyy-MM-dd hh:mm:ss". Anything else gives an invalid QDateTime, which
// value() writes as NULL.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return dt;
}

// An invalid QVariant and a typed null both count as SQL NULL. An invalid QVariant is also what
// row.value() returns past the end of a short row.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A value as plain decimal text: a double as the shortest decimal that
// reads back as it, a text as it is.
QString decimalText(const QVariant &v)
{
    // With 'f' and FloatingPointShortest, 0.1 gives "0.1" and 1e-5 gives "0.00001", never exponent
    // notation, so numeric() sees only digits, a sign and a dot.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return v.toString().trimmed();
}

int decimalsOf(const QVariant &v)
{
    // Counts the digits after the first dot: "12.50" gives 2, while "42" and a double 3.0 (written
    // "3") give 0.
    const QString text = decimalText(v);
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}
}

// Every multi-byte field in the token stream is little-endian. qToLittleEndian fills a local
// buffer, so the appended bytes are the same on any host; u32 and u64 below work the same way.
void TdsWriter::u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    m_bytes.append(b, 2);
}

void TdsWriter::u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_bytes.append(b, 4);
}

void TdsWriter::u64(quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    m_bytes.append(b, 8);
}

// B_VARCHAR is a one-byte count of UTF-16 code units, not bytes, followed by the text. usVarchar
// below has the same layout with a two-byte count.
void TdsWriter::bVarchar(const QString &text)
{
    u8(quint8(text.size()));
    m_bytes.append(utf16(text));
}

void TdsWriter::usVarchar(const QString &text)
{
    u16(quint16(text.size()));
    m_bytes.append(utf16(text));
}

void TdsWriter::collation()
{
    // Latin1_General_CI_AS: LCID 0x0409, case-insensitive, sort id 52.
    static const char bytes[] = {0x09, 0x04, char(0xD0), 0x00, 0x34};
    m_bytes.append(bytes, 5);
}

void TdsWriter::loginAck()
{
    const QString program = QStringLiteral("Microsoft SQL Server");
    u8(tokenLoginAck);
    // The token length excludes the token byte and the length field itself: interface 1, TDS
    // version 4, name count 1 plus two bytes per character, server version 4.
    u16(quint16(1 + 4 + 1 + program.size() * 2 + 4));
    u8(1); // T-SQL
    // TDS 7.4, written big-endian by the protocol's rule.
    static const char version[] = {0x74, 0x00, 0x00, 0x04};
    m_bytes.append(version, 4);
    bVarchar(program);
    static const char serverVersion[] = {0x10, 0x00, 0x07, char(0xD0)};
    m_bytes.append(serverVersion, 4);
}

void TdsWriter::envChange(quint8 type, const QString &newValue, const QString &oldValue)
{
    u8(tokenEnvChange);
    // The length again excludes the token and the length field: the change-type byte, then each
    // value as a one-byte character count plus its UTF-16 bytes.
    u16(quint16(1 + 1 + newValue.size() * 2 + 1 + oldValue.size() * 2));
    u8(type);
    bVarchar(newValue);
    bVarchar(oldValue);
}

void TdsWriter::envChangeBytes(quint8 type, const QByteArray &newValue, const QByteArray &oldValue)
{
    u8(tokenEnvChange);
    // Same layout as envChange, but the values are raw bytes, so each count is a byte count.
    u16(quint16(1 + 1 + newValue.size() + 1 + oldValue.size()));
    u8(type);
    u8(quint8(newValue.size()));
    m_bytes.append(newValue);
    u8(quint8(oldValue.size()));
    m_bytes.append(oldValue);
}

// Fields go as status, current command, then a 64-bit row count. The status word is built from the
// doneXxx bits, and the row count is meaningful to the client only when doneCount is set.
void TdsWriter::done(quint16 status, qint64 rowCount, quint16 command)
{
    u8(tokenDone);
    u16(status);
    u16(command);
    u64(quint64(rowCount));
}

void TdsWriter::error(int number, quint8 severity, const QString &text, quint8 state)
{
    const QString server = QStringLiteral("wirepeer");
    u8(tokenError);
    // Sums the fields that follow: number 4, state 1, severity 1, message count 2 plus UTF-16
    // text, server-name count 1 plus text, the empty procedure name's count 1, and the 4-byte line
    // number written as 1.
    u16(quint16(4 + 1 + 1 + 2 + text.size() * 2 + 1 + server.size() * 2 + 1 + 4));
    u32(quint32(number));
    u8(state);
    u8(severity);
    usVarchar(text);
    bVarchar(server);
    bVarchar(QString());
    u32(1);
}

// PLP form for (max) values: the total length as 64 bits, then chunks each led by a 4-byte length,
// then a zero-length chunk that ends the value. For example, 20000 bytes go as 8000, 8000 and
// 4000, and empty data goes as total 0 plus the terminator alone.
void TdsWriter::plp(const QByteArray &data)
{
    u64(quint64(data.size()));
    constexpr int chunk = 8000;
    for (qsizetype at = 0; at < data.size(); at += chunk) {
        const QByteArray part = data.mid(at, chunk);
        u32(quint32(part.size()));
        m_bytes.append(part);
    }
    u32(0);
}

void TdsWriter::result(const QList<PeerColumn> &columns, const QList<QVariantList> &rows)
{
    // Long text goes as (n)varchar(max), like a server column declared so.
    QList<bool> maxLength(columns.size(), false);
    // Metadata comes before every row, so each column's form is decided first by scanning all
    // rows. A text column goes max when any non-null value encodes to more than 8000 bytes. For
    // example, 4001 characters as NVarChar (8002 bytes) go max, while 8000 Latin-1 characters as
    // VarChar still fit.
    for (int c = 0; c < columns.size(); ++c) {
        const TdsType type = columns[c].type;
        if (type != TdsType::VarChar && type != TdsType::NVarChar)
            continue;
        for (const QVariantList &row : rows) {
            if (!isNull(row.value(c)) && encoded(type, row.value(c).toString()).size() > shortTextBytes)
                maxLength[c] = true;
        }
    }

    // A Numeric column's scale is the most decimals any of its values shows: 1.5 and 2.25 give
    // scale 2 for every row. A column holding only nulls keeps scale 0.
    QList<int> scales(columns.size(), 0);
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].type != TdsType::Numeric)
            continue;
        for (const QVariantList &row : rows) {
            if (!isNull(row.value(c)))
                scales[c] = qMax(scales[c], decimalsOf(row.value(c)));
        }
    }

    u8(tokenColMetadata);
    u16(quint16(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        u32(0);      // user type
        u16(0x0001); // nullable
        switch (columns[c].type) {
        case TdsType::Int:
            u8(typeIntN);
            u8(4);
            break;
        case TdsType::BigInt:
            u8(typeIntN);
            u8(8);
            break;
        case TdsType::Float:
            u8(typeFloatN);
            u8(8);
            break;
        case TdsType::Bit:
            u8(typeBitN);
            u8(1);
            break;
        case TdsType::DateTime:
            u8(typeDateTimeN);
            u8(8);
            break;
        case TdsType::VarChar:
        case TdsType::NVarChar:
            u8(columns[c].type == TdsType::VarChar ? typeBigVarChar : typeNVarChar);
            // 0xFFFF in the length slot marks (n)varchar(max), and value() then writes that
            // column's values as PLP instead of with a 2-byte length.
            u16(maxLength[c] ? maxMarker : quint16(shortTextBytes));
            collation();
            break;
        case TdsType::Image:
            u8(typeImage);
            u32(0x7FFFFFFF);
            u8(1); // table name in one part
            usVarchar(QStringLiteral("rb_item"));
            break;
        case TdsType::VarBinaryMax:
            u8(typeBigVarBinary);
            u16(maxMarker);
            break;
        case TdsType::Numeric:
            u8(typeNumericN);
            u8(17); // sign and 16 bytes: precision 38
            u8(38);
            u8(quint8(scales[c]));
            break;
        }
        // Each column's name follows its type info as a B_VARCHAR.
        bVarchar(columns[c].name);
    }

    // A ROW token holds its values in column order with no count. A row shorter than the column
    // list writes NULL for the missing columns, because row.value() returns an invalid QVariant
    // there.
    for (const QVariantList &row : rows) {
        u8(tokenRow);
        for (int c = 0; c < columns.size(); ++c) {
            // Numeric goes through numeric() with the column's scale. value()'s Numeric case would
            // use each value's own decimals, which could disagree with the scale sent in the
            // metadata.
            if (columns[c].type == TdsType::Numeric)
                numeric(row.value(c), scales[c]);
            else
                value(columns[c], maxLength[c], row.value(c));
        }
    }
}

// A sign byte (1 positive) and the value times 10^scale as a 128-bit
// little-endian integer.
void TdsWriter::numeric(const QVariant &v, int scale)
{
    // A zero length byte is NumericN's NULL.
    if (isNull(v)) {
        u8(0);
        return;
    }
    // Works on decimal text so the digits stay exact. Example, "-12.5" at scale 2: the sign is
    // noted and dropped, the fraction "5" is padded to "50", the digits become "1250", and the
    // value goes out as magnitude 1250 with sign byte 0.
    QString text = decimalText(v);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    const qsizetype dot = text.indexOf(u'.');
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    // leftJustified only pads with zeros and keeps a longer fraction whole. result() avoids a
    // longer fraction by taking the column's largest decimals as its scale.
    const QString digits = (dot < 0 ? text : text.left(dot)) + fraction.leftJustified(scale, u'0');
    // A DECIMAL(38) magnitude needs 128 bits; GCC and Clang have them as an
    // extension, which __extension__ marks as meant under -Wpedantic.
    __extension__ using Magnitude = unsigned __int128;
    Magnitude magnitude = 0;
    for (QChar c : digits)
        magnitude = magnitude * 10 + unsigned(c.unicode() - u'0');
    u8(17);
    u8(negative ? 0 : 1);
    // Low 64 bits first, then the high 64, which makes the 16 bytes one little-endian integer.
    u64(quint64(magnitude));
    u64(quint64(magnitude >> 64));
}

void TdsWriter::value(const PeerColumn &column, bool maxLength, const QVariant &v)
{
    const bool null = isNull(v);
    switch (column.type) {
    case TdsType::Int:
        // The nullable fixed-size types (IntN, FloatN, BitN, DateTimeN) write a length byte before
        // the value, and length 0 for NULL.
        if (null) {
            u8(0);
        } else {
            u8(4);
            u32(quint32(qint32(v.toLongLong())));
        }
        return;
    case TdsType::BigInt:
        if (null) {
            u8(0);
        } else {
            u8(8);
            u64(quint64(v.toLongLong()));
        }
        return;
    case TdsType::Float:
        if (null) {
            u8(0);
        } else {
            u8(8);
            const double d = v.toDouble();
            quint64 bits;
            // memcpy takes the IEEE bit pattern without an aliasing cast, and u64 then writes it
            // little-endian.
            std::memcpy(&bits, &d, 8);
            u64(bits);
        }
        return;
    case TdsType::Bit:
        if (null) {
            u8(0);
        } else {
            u8(1);
            u8(v.toBool() ? 1 : 0);
        }
        return;
    case TdsType::DateTime: {
        const QDateTime dt = null ? QDateTime() : asDateTime(v);
        if (!dt.isValid()) {
            u8(0);
            return;
        }
        // Days since 1900-01-01 and three-hundredths of a second since midnight.
        u8(8);
        // Example, 1900-01-02 12:00:00: day 1, and (43200000 × 300 + 500) / 1000 = 12960000 ticks.
        // The +500 rounds to the nearest tick instead of truncating.
        u32(quint32(qint32(QDate(1900, 1, 1).daysTo(dt.date()))));
        u32(quint32((qint64(dt.time().msecsSinceStartOfDay()) * 300 + 500) / 1000));
        return;
    }
    case TdsType::VarChar:
    case TdsType::NVarChar: {
        // A max column writes PLP, where NULL is the all-ones 64-bit length. A short column writes
        // a 2-byte byte count, where NULL is 0xFFFF.
        if (maxLength) {
            if (null)
                u64(~quint64(0));
            else
                plp(encoded(column.type, v.toString()));
            return;
        }
        if (null) {
            u16(maxMarker);
            return;
        }
        const QByteArray data = encoded(column.type, v.toString());
        u16(quint16(data.size()));
        m_bytes.append(data);
        return;
    }
    case TdsType::Image: {
        if (null) {
            u8(0);
            return;
        }
        const QByteArray data = v.toByteArray();
        // Layout: TEXTPTR length 16, a 16-byte text pointer, an 8-byte timestamp, then a 4-byte
        // data length and the data.
        u8(16);
        m_bytes.append(QByteArray(16, '\x01')); // text pointer
        m_bytes.append(QByteArray(8, '\0'));    // timestamp
        u32(quint32(data.size()));
        m_bytes.append(data);
        return;
    }
    case TdsType::VarBinaryMax:
        if (null)
            u64(~quint64(0));
        else
            plp(v.toByteArray());
        return;
    case TdsType::Numeric: // needs the column's scale: written by numeric()
        numeric(v, null ? 0 : decimalsOf(v));
        return;
    }
}

QByteArray TdsWriter::preloginReply(quint8 encryption)
{
    // Options: VERSION (6 bytes), ENCRYPTION (1), INSTOPT (1), MARS (1).
    QByteArray out;
    // Each option entry is 5 bytes: a token, then a 2-byte offset and 2-byte length, both
    // big-endian unlike the token stream. Four entries plus the 0xFF terminator make 21 bytes, so
    // option data starts at 21, then 27, 28 and 29.
    const int tableSize = 4 * 5 + 1;
    auto option = [&out](quint8 token, int offset, int length) {
        out.append(char(token));
        char b[2];
        qToBigEndian(quint16(offset), b);
        out.append(b, 2);
        qToBigEndian(quint16(length), b);
        out.append(b, 2);
    };
    option(0x00, tableSize, 6);
    option(0x01, tableSize + 6, 1);
    option(0x02, tableSize + 7, 1);
    option(0x04, tableSize + 8, 1);
    out.append(char(0xFF));
    static const char version[] = {0x10, 0x00, 0x07, char(0xD0), 0x00, 0x00};
    out.append(version, 6);
    // Data follows in table order: 6 version bytes, the caller's encryption value, then one zero
    // byte each for INSTOPT and MARS.
    out.append(char(encryption));
    out.append(char(0x00));
    out.append(char(0x00));
    return out;
}

QByteArray TdsWriter::packets(quint8 type, const QByteArray &payload, int packetSize)
{
    // Each packet spends 8 bytes on its header. For example, a 10000-byte payload at size 4096
    // gives parts of 4088, 4088 and 1824 with ids 1, 2 and 3. The do-while still emits one
    // header-only packet for an empty payload.
    const int room = packetSize - 8;
    QByteArray out;
    quint8 id = 1;
    qsizetype at = 0;
    do {
        const QByteArray part = payload.mid(at, room);
        at += part.size();
        const bool last = at >= payload.size();
        char header[8];
        header[0] = char(type);
        // Status 0x01 marks the message's last packet, and the length written next counts the
        // header as well as the part.
        header[1] = last ? 0x01 : 0x00;
        qToBigEndian(quint16(part.size() + 8), header + 2);
        qToBigEndian(quint16(0x0034), header + 4); // session id
        // The id is a quint8, so it wraps to 0 after 255.
        header[6] = char(id++);
        header[7] = 0;
        out.append(header, 8);
        out.append(part);
    } while (at < payload.size());
    return out;
}
