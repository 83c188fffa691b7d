#pragma once

#include <QByteArray>
#include <QString>

// Test material, made afresh by each test run (OpenSSL), never kept: a
// certificate and its private key in PEM, with P-256 keys.
struct TestCertificate {
    QByteArray certificate;
    QByteArray key;
};

namespace TestCertificates {

// An authority that signs server certificates.
TestCertificate authority(const QString &name);

// A server certificate for the host name `host`, signed by `issuer`, or by
// itself when `issuer` is null, valid from `fromDays` to `toDays` days
// from now (negative: in the past).
TestCertificate server(const QString &host, const TestCertificate *issuer, int fromDays = -1, int toDays = 30);

} // namespace TestCertificates
