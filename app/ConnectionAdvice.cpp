#include "ConnectionAdvice.h"

#include "connection/DbError.h"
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
}

QString connectionAdvice(const AppError &error, bool serverLink)
{
    if (!serverLink)
        return {};
    const auto *db = dynamic_cast<const DbError *>(&error);
    const QString text = error.message();
    // A missing ODBC driver is this computer's fault, not the server's; its
    // message already says what to install.
    if (OdbcConnectionString::isMissingDriverMessage(text))
        return {};
    if ((db && db->nativeCode() == loginFailed) || text.contains(QLatin1String("Login failed")))
        return loginRefusedAdvice;
    if ((db && db->nativeCode() == cannotOpenDatabase) || text.contains(QLatin1String("Cannot open database")))
        return databaseAdvice;
    if (db && db->kind() == DbError::Kind::Connect)
        return noAnswerAdvice;
    return {};
}

QString withConnectionAdvice(const AppError &error, bool serverLink)
{
    const QString advice = connectionAdvice(error, serverLink);
    return advice.isEmpty() ? error.message()
                            : advice + QStringLiteral("\n\nMensagem do sistema: ") + error.message();
}
