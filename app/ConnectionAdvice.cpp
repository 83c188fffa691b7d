/*
 * Turns a failed connection's error into one piece of Portuguese advice for the store, or none.
 * connectionAdvice reads SQL Server's native message number when the error is a DbError, and
 * otherwise falls back on words in the message text. withConnectionAdvice puts that advice in
 * front of the driver's own message. The helpers keep no state, and the tests are tried in a fixed
 * order so that one error gets exactly one piece of advice.
 */
#include "ConnectionAdvice.h"

#include "connection/DbError.h"
#include "connection/FreeTdsCheckedLink.h"
#include "connection/OdbcConnectionString.h"

namespace {
// SQL Server's message numbers.
constexpr int loginFailed = 18456;
constexpr int cannotOpenDatabase = 4060;

const QString loginRefusedAdvice = QStringLiteral(
    "O servidor recusou o usuário ou a senha desta rede. Confira-os na lista de redes do ERP ou com o "
    "responsável pelo servidor.");
const QString databaseAdvice = QStringLiteral(
    "O servidor respondeu, mas o usuário desta rede não pode abrir o banco de dados do Bandeli. Peça ao "
    "responsável pelo servidor para dar acesso a ele.");
const QString noAnswerAdvice = QStringLiteral(
    "O servidor não respondeu. Verifique se ele está ligado e se esta estação está na rede da loja; depois "
    "tente de novo.");
const QString encryptionAdvice = QStringLiteral(
    "A lista de redes exige conexão criptografada com este servidor, e ela não pôde ser estabelecida: o servidor "
    "não oferece criptografia, a conexão caiu no meio do acerto dela, ou o certificado dele não foi aceito. Com "
    "\"exigir\", o certificado precisa ser assinado por uma autoridade em que esta estação confia, estar na validade "
    "e ter o nome com que a lista de redes chama o servidor. Nada foi enviado sem criptografia. Peça ao responsável "
    "pelo servidor para ativar a criptografia no SQL Server com um certificado assim.");

// The drivers' words when the server answered but no encrypted link came
// of it: FreeTDS says only that the connection failed (the login is never
// sent); Microsoft's driver names the TLS handshake or the certificate.
bool encryptionFailed(const QString &text)
{
    // Case-insensitive substring tests. The broad "connection failed" would also match a server
    // that is simply down, which is why the caller tries this list only when encryption is not
    // optional.
    static const QLatin1String signs[] = {QLatin1String("connection failed"), QLatin1String("SSL"),
                                          QLatin1String("TLS"), QLatin1String("certificate"),
                                          QLatin1String("encrypt"), QLatin1String("handshake")};
    for (const QLatin1String sign : signs) {
        if (text.contains(sign, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
}

QString connectionAdvice(const AppError &error, bool serverLink, LinkEncryption encryption)
{
    // The embedded engine gets no advice at all, whatever the error says.
    if (!serverLink)
        return {};
    // Null for errors that are not DbError; each test below then has only the message text to go
    // on.
    const auto *db = dynamic_cast<const DbError *>(&error);
    const QString text = error.message();
    // A missing ODBC driver is this computer's fault, not the server's; its
    // message already says what to install.
    if (OdbcConnectionString::isMissingDriverMessage(text) || FreeTdsCheckedLink::isRefusal(text))
        return {};
    // Order matters: a refused login is named first, even when the text also carries an encryption
    // sign. Encryption is tested before the Connect fallback, so a connect error whose text shows
    // a TLS or certificate problem gets the encryption advice, not the no-answer one.
    if ((db && db->nativeCode() == loginFailed) || text.contains(QLatin1String("Login failed")))
        return loginRefusedAdvice;
    if (encryption != LinkEncryption::Optional && encryptionFailed(text))
        return encryptionAdvice;
    if ((db && db->nativeCode() == cannotOpenDatabase) || text.contains(QLatin1String("Cannot open database")))
        return databaseAdvice;
    // Any other connect failure with no recognised number or words is read as a server that did
    // not answer.
    if (db && db->kind() == DbError::Kind::Connect)
        return noAnswerAdvice;
    return {};
}

QString withConnectionAdvice(const AppError &error, bool serverLink, LinkEncryption encryption)
{
    const QString advice = connectionAdvice(error, serverLink, encryption);
    // Example: a DbError with native code loginFailed yields loginRefusedAdvice, a blank line,
    // "Mensagem do sistema: " and the driver's text. With no advice, the message comes back
    // unchanged.
    return advice.isEmpty() ? error.message()
                            : advice + QStringLiteral("\n\nMensagem do sistema: ") + error.message();
}
