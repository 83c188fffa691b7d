/*
 * Runs the server side of TLS entirely in memory with OpenSSL. The constructor builds a context
 * limited to TLS 1.2 with the given PEM certificate and key, and attaches an SSL object in accept
 * mode to two memory BIOs. Each call writes the client's bytes into in, lets OpenSSL act, and
 * drains whatever it produced from out for the caller to send. handshake is called until it
 * reports Done; after that, decrypt and encrypt carry application data.
 */
#include "PeerTls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <stdexcept>

struct PeerTls::Impl {
    SSL_CTX *context = nullptr;
    SSL *ssl = nullptr;
    BIO *in = nullptr;  // the client's bytes, read by OpenSSL
    BIO *out = nullptr; // OpenSSL's bytes for the client

    // Reads out everything OpenSSL has queued, 16 KiB at a time, until BIO_read reports nothing
    // left; when nothing is queued, the result is empty.
    QByteArray drain()
    {
        QByteArray bytes;
        char buffer[16384];
        for (;;) {
            const int n = BIO_read(out, buffer, int(sizeof buffer));
            if (n <= 0)
                return bytes;
            bytes.append(buffer, n);
        }
    }
};

PeerTls::PeerTls(const QByteArray &certificatePem, const QByteArray &keyPem) : m(std::make_unique<Impl>())
{
    m->context = SSL_CTX_new(TLS_server_method());
    if (!m->context)
        throw std::runtime_error("tds peer: no TLS context");
    // SQL Server speaks TLS 1.2 inside PRELOGIN (1.3 only with TDS 8.0,
    // where TLS comes first); with 1.3 the client's last handshake message
    // would have no answer to wait for, and FreeTDS 1.3 does not send it
    // until then.
    SSL_CTX_set_max_proto_version(m->context, TLS1_2_VERSION);
    SSL_CTX_set_options(m->context, SSL_OP_NO_TICKET);

    BIO *certificateBio = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    X509 *certificate = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    BIO_free(certificateBio);
    BIO *keyBio = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    // The use calls run only if both PEM parses succeeded. A context that accepts them takes its
    // own references, so the local ones are released either way, and both free functions accept
    // null.
    const bool usable = certificate && key && SSL_CTX_use_certificate(m->context, certificate) == 1
        && SSL_CTX_use_PrivateKey(m->context, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!usable) {
        SSL_CTX_free(m->context);
        throw std::runtime_error("tds peer: the certificate or its key cannot be used");
    }

    m->ssl = SSL_new(m->context);
    m->in = BIO_new(BIO_s_mem());
    m->out = BIO_new(BIO_s_mem());
    // From here on, SSL_free releases both BIOs, which is why the destructor frees only ssl and
    // the context.
    SSL_set_bio(m->ssl, m->in, m->out); // the SSL owns both from here on
    SSL_set_accept_state(m->ssl);
}

PeerTls::~PeerTls()
{
    SSL_free(m->ssl);
    SSL_CTX_free(m->context);
}

PeerTls::Step PeerTls::handshake(const QByteArray &fromClient, QByteArray &toClient)
{
    if (!fromClient.isEmpty())
        BIO_write(m->in, fromClient.constData(), int(fromClient.size()));
    const int result = SSL_do_handshake(m->ssl);
    // Drained on failure too, so any alert OpenSSL wrote still reaches the client.
    toClient = m->drain();
    if (result == 1)
        return Step::Done;
    const int error = SSL_get_error(m->ssl, result);
    // Clears the thread's OpenSSL error queue, so an old error cannot change the result of a later
    // SSL_get_error.
    ERR_clear_error();
    // WANT_READ means more client bytes are needed; every other error counts as Failed.
    return error == SSL_ERROR_WANT_READ ? Step::Going : Step::Failed;
}

bool PeerTls::decrypt(const QByteArray &records, QByteArray &plain)
{
    if (!records.isEmpty())
        BIO_write(m->in, records.constData(), int(records.size()));
    char buffer[16384];
    for (;;) {
        // Keeps reading while whole records remain and appends to plain, so text the caller
        // already holds is kept.
        const int n = SSL_read(m->ssl, buffer, int(sizeof buffer));
        if (n > 0) {
            plain.append(buffer, n);
            continue;
        }
        const int error = SSL_get_error(m->ssl, n);
        ERR_clear_error();
        // WANT_READ means all buffered records were used up; a close from the client or any other
        // error gives false.
        return error == SSL_ERROR_WANT_READ;
    }
}

QByteArray PeerTls::encrypt(const QByteArray &plain)
{
    if (!plain.isEmpty())
        SSL_write(m->ssl, plain.constData(), int(plain.size()));
    return m->drain();
}
