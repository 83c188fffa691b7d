#include "ConsoleLink.h"

#include "QueueBranch.h"
#include "connection/Conexao.h"
#include "util/AppError.h"

#include <optional>

namespace {
// Whether this session's link is encrypted, as the server sees it.
const QString encryptOptionSql = QStringLiteral(
    "Select encrypt_option From sys.dm_exec_connections Where session_id = @@SPID");
}

QString ConsoleLink::encryption(Conexao &conexao)
{
    const LinkEncryption required = conexao.settings().encryption;
    if (conexao.settings().isEmbedded())
        return QStringLiteral("local (arquivos desta estação)");
    if (required != LinkEncryption::Optional) {
        // The driver opens no other link when the list requires one.
        return required == LinkEncryption::Required
            ? QStringLiteral("criptografada (exigida pela lista de redes; certificado do servidor conferido: assinado "
                             "por uma autoridade em que esta estação confia, na validade e emitido para o nome do "
                             "servidor)")
            : QStringLiteral("criptografada (exigida pela lista de redes, certificado do servidor aceito sem "
                             "verificação)");
    }
    try {
        const ResultSet rows = conexao.query(encryptOptionSql);
        if (rows.rowCount() > 0)
            return rows.text(0, QStringLiteral("encrypt_option")).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("criptografada")
                : QStringLiteral("sem criptografia");
    } catch (const std::exception &) {
        // Not every server lets a login read its connections; the
        // tip then says it does not know.
    }
    return QStringLiteral("não informado pelo servidor");
}

ConsoleLink::Branch ConsoleLink::branch(Conexao &conexao, int filial)
{
    Branch branch;
    QString name;
    try {
        const std::optional<QString> found = QueueBranch::name(conexao, filial);
        if (found)
            name = *found;
        else if (filial != 1)
            branch.problem = QStringLiteral("A filial %1, escolhida na lista de redes desta estação (<Filial>), não "
                                            "existe no cadastro de filiais do ERP. As filas não foram iniciadas: "
                                            "corrija o número na lista de redes e abra o Bandeli de novo.")
                                 .arg(filial);
    } catch (const AppError &error) {
        if (error.connectionLost())
            throw;
        // Branch 1 runs as it always did without the ERP's branches; another
        // branch cannot be told to exist.
        if (filial != 1)
            branch.problem = QStringLiteral("Não foi possível confirmar a filial %1 no cadastro de filiais do ERP (%2). "
                                            "As filas não foram iniciadas.")
                                 .arg(filial)
                                 .arg(error.message());
    }
    branch.line = name.isEmpty() ? QStringLiteral("Filial %1").arg(filial)
                                 : QStringLiteral("Filial %1 — %2").arg(filial).arg(name);
    return branch;
}
