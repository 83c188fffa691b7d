#pragma once

#include <QRegularExpressionMatch>
#include <QString>

// Turns the enciphered passwords of the network list back into plain ones.
// An enciphered field starts with the marker "ç"; its characters may be
// written as HTML character references. All text is handled as UTF-16
// code units.
class TSecuritySenhaMerkan {
public:
    // Every character of an enciphered password is shifted up by this many
    // code points (modulo 65536). It must match what the ERP writes.
    static constexpr int CipherOffset = 7;
    static constexpr QChar Marker = QChar(0x00E7); // "ç"

    // The named references in the order they are replaced, then one pass
    // over the numeric references ("&#65;", "&#x41;"). Throws AppError
    // with the integer-conversion message for a number that does not
    // convert (e.g. "&#1F;").
    static QString HTMLDecode(const QString &S);
    // Inverse of HTMLDecode: HTMLDecode(HTMLEncode(s)) == s for any s.
    static QString HTMLEncode(const QString &S);

    // Decodes the references, drops the marker and shifts every character
    // back by CipherOffset.
    static QString Decriptar(const QString &S);
    // Inverse of Decriptar: Decriptar(Encriptar(s)) == s.
    static QString Encriptar(const QString &S);

private:
    static QString DecodeEntity(const QRegularExpressionMatch &Match);
};
