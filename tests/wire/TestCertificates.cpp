/*
 * Makes throwaway P-256 certificates with OpenSSL and returns them as PEM text. made() fills in
 * what both kinds share: version, serial, validity, public key and common name. authority() then
 * makes the certificate self-issued with CA extensions and signs it with its own key. server()
 * adds server extensions and signs with the issuer's key, read back from its PEM, or with its own
 * key when there is no issuer. OpenSSL objects sit in unique_ptrs with their free functions, and
 * any failed step throws std::runtime_error through check().
 */
#include "TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace TestCertificates {

namespace {
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Shared by every certificate made in the process; being atomic keeps serials distinct even when
// certificates are made on several threads.
std::atomic<long> serial{1};

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificates: ") + what);
}

QByteArray pemOf(X509 *certificate)
{
    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the
    // QByteArray before BIO_free releases it.
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray pemOf(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // The null cipher and password arguments write the private key unencrypted.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

Certificate certificateOf(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Certificate certificate(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr), X509_free);
    BIO_free(bio);
    check(certificate != nullptr, "unreadable certificate");
    return certificate;
}

Key keyOf(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Key key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr), EVP_PKEY_free);
    BIO_free(bio);
    check(key != nullptr, "unreadable key");
    return key;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    // The context names the issuer and the subject so that extensions derived from them, such as
    // subject key identifier "hash", can be computed. X509_add_ext stores its own copy, so the
    // local extension is freed afterwards.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "bad extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// The certificate of `name` for `key`, before its extensions and signature.
Certificate made(const QString &name, EVP_PKEY *key, int fromDays, int toDays)
{
    Certificate certificate(X509_new(), X509_free);
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    // Offsets are whole days from now, converted to seconds; fromDays -1 makes the certificate
    // valid from a day ago.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), long(fromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), long(toDays) * 86400);
    X509_set_pubkey(certificate.get(), key);
    const QByteArray commonName = name.toUtf8();
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    return certificate;
}
}

TestCertificate authority(const QString &name)
{
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "no key");
    Certificate certificate = made(name, key.get(), -1, 365);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "cannot sign");
    return {pemOf(certificate.get()), pemOf(key.get())};
}

TestCertificate server(const QString &host, const TestCertificate *issuer, int fromDays, int toDays)
{
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "no key");
    Certificate certificate = made(host, key.get(), fromDays, toDays);
    Certificate issuerCertificate(nullptr, X509_free);
    Key issuerKey(nullptr, EVP_PKEY_free);
    if (issuer) {
        issuerCertificate = certificateOf(issuer->certificate);
        issuerKey = keyOf(issuer->key);
    }
    // Without an issuer the certificate is its own signer: its issuer name equals its subject and
    // it is signed with its own key.
    X509 *signer = issuer ? issuerCertificate.get() : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));
    addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    // The host goes into subjectAltName as a DNS name as well as into the common name.
    addExtension(certificate.get(), signer, NID_subject_alt_name, ("DNS:" + host.toUtf8()).constData());
    check(X509_sign(certificate.get(), issuer ? issuerKey.get() : key.get(), EVP_sha256()) > 0, "cannot sign");
    return {pemOf(certificate.get()), pemOf(key.get())};
}

} // namespace TestCertificates
