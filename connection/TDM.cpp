/*
 * Holds the program's one data module. The constructor fills the connection's stored settings.
 * DataModuleCreate finds the executable's folder, creates the data folder beside it and resets the
 * ordering fields. conectar reopens the connection using the network fields the caller has set.
 * setProgramFolder and the test hook write the same static folder override, so whichever runs last
 * wins, and it counts only if set before DataModuleCreate.
 */
#include "TDM.h"

#include "util/Log.h"

#include <QCoreApplication>
#include <QDir>

TDM *DM = nullptr;

namespace {
// A function-local static, so it exists before any caller writes it, whatever the order of static
// initialisation.
QString &executableFolderOverride()
{
    static QString folder;
    return folder;
}
}

TDM::TDM()
{
    // The stored design-time settings: SQL Server, database VX_Principal,
    // no login prompt, no implicit connect, local failover on. No password
    // is stored: every connect sets one.
    ConnectionSettings &s = Conexao.settings();
    s.providerName = QStringLiteral("SQL Server");
    s.server = QStringLiteral("localhost,1401");
    s.database = QStringLiteral("VX_Principal");
    s.username = QStringLiteral("sa");
    s.loginPrompt = false;
    s.allowImplicitConnect = false;
    s.localFailover = true;
}

void TDM::setProgramFolder(const QString &folder) { executableFolderOverride() = folder; }

void TDM::setExecutableFolderForTesting(const QString &folder) { executableFolderOverride() = folder; }

void TDM::DataModuleCreate()
{
    QString folder = executableFolderOverride();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // Made absolute with native separators and one trailing separator, so appending dataFolderName
    // gives a path directly; on Windows "C:/app" becomes "C:\app\".
    Pasta_Principal = QDir::toNativeSeparators(QDir(folder).absolutePath());
    if (!Pasta_Principal.endsWith(QDir::separator()))
        Pasta_Principal += QDir::separator();

    const QString dataFolder = Pasta_Principal + dataFolderName();
    if (!QDir(dataFolder).exists() && !QDir().mkpath(dataFolder))
        logLine(QStringLiteral("could not create the data folder %1").arg(dataFolder));

    // Every ordering field starts as "-1" and the three extras as empty each time the module is
    // created.
    for (QString *field : {&Ordem_Prod_Classes, &Ordem_Prod_Subclasses, &Ordem_Prod_Grupos, &Ordem_Prod_Familias,
                           &Ordem_Prod_Fabri, &Ordem_Prod_Pesq1, &Ordem_Prod_Pesq2, &Ordem_Prod_Pesq3})
        *field = QStringLiteral("-1");
    Extra1.clear();
    Extra2.clear();
    Extra3.clear();
}

void TDM::conectar()
{
    // Closed first so the new server, credentials, encryption and branch take effect. open throws
    // on failure, so the log line is written only after a successful connect.
    Conexao.close();
    Conexao.setServer(Servidor);
    Conexao.setUsername(Usuario_Banco);
    Conexao.setPassword(Senha_Banco);
    Conexao.setDatabase(QStringLiteral("VX_Principal"));
    Conexao.settings().encryption = Criptografia_Rede;
    Conexao.settings().filial = Filial_Rede;
    Conexao.open();
    logLine(QStringLiteral("connected to %1 as %2%3")
                .arg(Servidor, Usuario_Banco,
                     Criptografia_Rede == LinkEncryption::Optional ? QString()
                                                                   : QStringLiteral(", encryption required")));
}
