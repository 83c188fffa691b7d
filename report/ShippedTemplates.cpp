/*
 * Describes the report templates built into the program as resources, keyed by code, with their
 * document names, item names and queue numbers. install() puts them into the report tables. It
 * finds or creates one fixed top-level folder, then for each code finds the item by name in that
 * folder or inserts it with the resource bytes. It returns each code's item id, and items already
 * present are left as they are.
 */
#include "ShippedTemplates.h"

#include "SqlBinder.h"

#include "connection/Conexao.h"
#include "util/AppError.h"

#include <QFile>

namespace {
const QString SqlFindFolder =
    QStringLiteral("Select folder_id From VX_Principal..rb_folder Where folder_name = 'Bandeli' And parent_id = -1");
const QString SqlInsertFolder =
    QStringLiteral("Insert Into VX_Principal..rb_folder (folder_name, parent_id) Values ('Bandeli', -1)");
// %1 takes the folder id and %2 the item name, already made into an SQL literal by SqlBinder.
const QString SqlFindItem =
    QStringLiteral("Select item_id From VX_Principal..rb_item Where folder_id = %1 And item_name = %2 And item_type = 1");
const QString SqlInsertItem = QStringLiteral(
    "Insert Into VX_Principal..rb_item (folder_id, item_name, item_size, item_type, modified, template) "
    "Values (%1, %2, %3, 1, Getdate(), %4)");

// Gives -1 when the query returned no row, which callers take as "not there".
qint64 firstId(const ResultSet &rows, const QString &column)
{
    return rows.isEmpty() ? -1 : rows.value(0, column).toLongLong();
}
}

// The order here is also the order in which install() handles the codes.
QStringList ShippedTemplates::codes() { return {QStringLiteral("1_1"), QStringLiteral("1_2"), QStringLiteral("2_1")}; }

QByteArray ShippedTemplates::bytes(const QString &code)
{
    // An unknown code never reaches the resources, and a resource that does not open also gives
    // empty bytes.
    if (!codes().contains(code))
        return {};
    QFile file(QStringLiteral(":/report/templates/%1.json").arg(code));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ShippedTemplates::documentName(const QString &code)
{
    if (code == QLatin1String("1_1"))
        return QStringLiteral("Cupom de venda");
    if (code == QLatin1String("1_2"))
        return QStringLiteral("Pedido");
    if (code == QLatin1String("2_1"))
        return QStringLiteral("Ordem de serviço");
    return code;
}

QString ShippedTemplates::itemName(const QString &code)
{
    // For example, "1_1" gives "1_1 Cupom de venda", and an unknown code comes back unchanged.
    return codes().contains(code) ? code + u' ' + documentName(code) : code;
}

int ShippedTemplates::queueOf(const QString &code)
{
    if (code == QLatin1String("1_1") || code == QLatin1String("2_1"))
        return 1;
    if (code == QLatin1String("1_2"))
        return 2;
    // Codes outside the list belong to queue 0.
    return 0;
}

// This is the reverse of itemName(). A name that matches no code gives an empty string.
QString ShippedTemplates::codeOfItemName(const QString &name)
{
    for (const QString &code : codes()) {
        if (itemName(code) == name)
            return code;
    }
    return {};
}

QHash<QString, qint64> ShippedTemplates::install(Conexao &connection)
{
    // The dialect decides only how SqlBinder::literal writes the item name and the template bytes.
    const SqlBinder::Dialect dialect =
        connection.settings().isEmbedded() ? SqlBinder::Dialect::Sqlite : SqlBinder::Dialect::SqlServer;
    qint64 folder = firstId(connection.query(SqlFindFolder), QStringLiteral("folder_id"));
    if (folder < 0) {
        connection.execute(SqlInsertFolder);
        // The folder is read back after the insert to get its id; a second miss stops the install.
        folder = firstId(connection.query(SqlFindFolder), QStringLiteral("folder_id"));
        if (folder < 0)
            throw AppError(QStringLiteral("a pasta de relatórios \"Bandeli\" não pôde ser criada"));
    }
    QHash<QString, qint64> ids;
    for (const QString &code : codes()) {
        const QByteArray stored = bytes(code);
        if (stored.isEmpty())
            throw AppError(QStringLiteral("o modelo %1 não está no programa").arg(code));
        const QString name = SqlBinder::literal(itemName(code), dialect);
        const QString find = SqlFindItem.arg(folder).arg(name);
        qint64 id = firstId(connection.query(find), QStringLiteral("item_id"));
        if (id < 0) {
            // The arguments fill %1 to %4 in order: folder id, quoted name, byte count for
            // item_size and the bytes as a literal.
            connection.execute(SqlInsertItem.arg(folder).arg(name).arg(stored.size()).arg(SqlBinder::literal(stored, dialect)));
            id = firstId(connection.query(find), QStringLiteral("item_id"));
            if (id < 0)
                throw AppError(QStringLiteral("o modelo %1 não pôde ser gravado").arg(code));
        }
        ids.insert(code, id);
    }
    return ids;
}
