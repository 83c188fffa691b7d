/*
 * Builds a connection to the server and opens it straight away. It sets the database, server and
 * credentials first. A failed open shows a message dialog instead of passing the error on.
 */
#include "TConexao.h"

#include "util/AppError.h"
#include "util/UserDialogs.h"

TConexao::TConexao(const QString &dataBase, const QString &server, bool LoginPrompt, const QString &userName,
                   const QString &password)
{
    Q_UNUSED(LoginPrompt); // connecting never asks the user, whatever the caller says
    settings().providerName = QStringLiteral("SQL Server");
    close();
    setDatabase(dataBase);
    setServer(server);
    settings().loginPrompt = false;
    setUsername(userName);
    setPassword(password);
    try {
        open();
    } catch (const AppError &error) {
        // Only AppError is caught here; any other exception leaves the constructor.
        UserDialogs::current().message(QStringLiteral("Erro ao conectar-se: ") + error.message());
    }
}
