#include "ExplorerRepository.h"

#include "SqlBinder.h"
#include "TemplateStorage.h"

#include "connection/Conexao.h"
#include "connection/DbError.h"
#include "util/AppError.h"

namespace {
const QString SqlCheckFolders = QStringLiteral("Select folder_id, folder_name, parent_id From rb_folder Where 1 = 0");
const QString SqlCheckItems = QStringLiteral(
    "Select item_id, folder_id, item_name, item_size, template, item_type, modified, deleted From rb_item Where 1 = 0");
const QString SqlFolders = QStringLiteral("Select folder_id, folder_name, parent_id From rb_folder Order By folder_name");
const QString SqlItems = QStringLiteral("Select item_id, folder_id, item_name, item_size, item_type, modified From rb_item "
                                        "Where folder_id = %1 And deleted Is Null Order By item_name");
const QString SqlFindFolder =
    QStringLiteral("Select folder_id From rb_folder Where folder_name = %1 And parent_id = %2");
const QString SqlInsertFolder = QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values (%1, %2)");
const QString SqlFolderOf = QStringLiteral("Select folder_id, folder_name, parent_id From rb_folder Where folder_id = %1");
const QString SqlRenameFolder = QStringLiteral("Update rb_folder Set folder_name = %1 Where folder_id = %2");
const QString SqlChildFolders = QStringLiteral("Select Count(*) As n From rb_folder Where parent_id = %1");
const QString SqlFolderItems =
    QStringLiteral("Select Count(*) As n From rb_item Where folder_id = %1 And deleted Is Null");
const QString SqlDeleteFolder = QStringLiteral("Delete From rb_folder Where folder_id = %1");
const QString SqlInsertItem = QStringLiteral(
    "Insert Into rb_item (folder_id, item_name, item_size, item_type, modified, template) "
    "Values (%1, %2, %3, %4, Getdate(), %5)");
const QString SqlFindItem = QStringLiteral(
    "Select Max(item_id) As item_id From rb_item Where folder_id = %1 And item_name = %2 And deleted Is Null");
const QString SqlItemNameTaken = QStringLiteral(
    "Select item_id From rb_item Where folder_id = %1 And item_name = %2 And deleted Is Null And item_id <> %3");
const QString SqlItemFolder = QStringLiteral("Select folder_id From rb_item Where item_id = %1 And deleted Is Null");
const QString SqlRenameItem = QStringLiteral("Update rb_item Set item_name = %1 Where item_id = %2");
const QString SqlDeleteItem = QStringLiteral("Update rb_item Set deleted = Getdate() Where item_id = %1");
const QString SqlTemplate = QStringLiteral("Select template From rb_item Where item_id = %1");
const QString SqlSaveTemplate = QStringLiteral(
    "Update rb_item Set template = %1, item_size = %2, modified = Getdate() Where item_id = %3");

qint64 count(const ResultSet &rows) { return rows.isEmpty() ? 0 : rows.value(0, QStringLiteral("n")).toLongLong(); }
}

ExplorerRepository::ExplorerRepository(Conexao &connection) : m_connection(connection) {}

QString ExplorerRepository::literal(const QVariant &value) const
{
    return SqlBinder::literal(value, m_connection.settings().isEmbedded() ? SqlBinder::Dialect::Sqlite
                                                                           : SqlBinder::Dialect::SqlServer);
}

QString ExplorerRepository::checkedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxNameLength)
        throw AppError(QStringLiteral("O nome deve ter de 1 a %1 caracteres.").arg(maxNameLength));
    return trimmed;
}

bool ExplorerRepository::check(QString *error)
{
    const struct {
        const QString &sql;
        const char *table;
    } tables[] = {{SqlCheckFolders, "rb_folder"}, {SqlCheckItems, "rb_item"}};
    for (const auto &table : tables) {
        try {
            m_connection.query(table.sql);
        } catch (const AppError &e) {
            if (error)
                *error = QStringLiteral("Não foi possível abrir a tabela %1: %2")
                             .arg(QLatin1String(table.table), e.message());
            return false;
        }
    }
    return true;
}

QList<ExplorerFolder> ExplorerRepository::folders()
{
    const ResultSet rows = m_connection.query(SqlFolders);
    QList<ExplorerFolder> result;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QVariant parent = rows.value(i, QStringLiteral("parent_id"));
        result.append({rows.value(i, QStringLiteral("folder_id")).toLongLong(), rows.text(i, QStringLiteral("folder_name")),
                       parent.isValid() ? parent.toLongLong() : rootParent});
    }
    return result;
}

QList<ExplorerItem> ExplorerRepository::items(qint64 folderId)
{
    const ResultSet rows = m_connection.query(SqlItems.arg(folderId));
    QList<ExplorerItem> result;
    for (int i = 0; i < rows.rowCount(); ++i) {
        ExplorerItem item;
        item.id = rows.value(i, QStringLiteral("item_id")).toLongLong();
        item.folderId = rows.value(i, QStringLiteral("folder_id")).toLongLong();
        item.name = rows.text(i, QStringLiteral("item_name"));
        item.size = rows.value(i, QStringLiteral("item_size")).toLongLong();
        item.type = rows.value(i, QStringLiteral("item_type")).toInt();
        item.modified = rows.value(i, QStringLiteral("modified")).toDateTime();
        result.append(item);
    }
    return result;
}

qint64 ExplorerRepository::addFolder(const QString &name, qint64 parentId)
{
    const QString checked = literal(checkedName(name));
    const QString find = SqlFindFolder.arg(checked).arg(parentId);
    if (!m_connection.query(find).isEmpty())
        throw AppError(QStringLiteral("Já existe uma pasta com o nome \"%1\" neste lugar.").arg(name.trimmed()));
    m_connection.execute(SqlInsertFolder.arg(checked).arg(parentId));
    const ResultSet rows = m_connection.query(find);
    if (rows.isEmpty())
        throw AppError(QStringLiteral("A pasta \"%1\" não pôde ser criada.").arg(name.trimmed()));
    return rows.value(0, QStringLiteral("folder_id")).toLongLong();
}

void ExplorerRepository::renameFolder(qint64 folderId, const QString &name)
{
    const QString checked = checkedName(name);
    const ResultSet folder = m_connection.query(SqlFolderOf.arg(folderId));
    if (folder.isEmpty())
        throw AppError(QStringLiteral("A pasta não existe mais."));
    const QVariant parent = folder.value(0, QStringLiteral("parent_id"));
    const ResultSet same =
        m_connection.query(SqlFindFolder.arg(literal(checked)).arg(parent.isValid() ? parent.toLongLong() : rootParent));
    if (!same.isEmpty() && same.value(0, QStringLiteral("folder_id")).toLongLong() != folderId)
        throw AppError(QStringLiteral("Já existe uma pasta com o nome \"%1\" neste lugar.").arg(checked));
    m_connection.execute(SqlRenameFolder.arg(literal(checked)).arg(folderId));
}

void ExplorerRepository::deleteFolder(qint64 folderId)
{
    if (count(m_connection.query(SqlChildFolders.arg(folderId))) > 0
        || count(m_connection.query(SqlFolderItems.arg(folderId))) > 0)
        throw AppError(QStringLiteral("A pasta não está vazia: apague antes as pastas e os relatórios que ela contém."));
    m_connection.execute(SqlDeleteFolder.arg(folderId));
}

bool ExplorerRepository::itemNameTaken(qint64 folderId, const QString &name, qint64 exceptId)
{
    return !m_connection.query(SqlItemNameTaken.arg(folderId).arg(literal(name)).arg(exceptId)).isEmpty();
}

qint64 ExplorerRepository::addItem(qint64 folderId, const QString &name, const ReportTemplate &report)
{
    const QString checked = checkedName(name);
    if (itemNameTaken(folderId, checked, -1))
        throw AppError(QStringLiteral("Já existe um relatório com o nome \"%1\" nesta pasta.").arg(checked));
    const QByteArray bytes = TemplateStorage::write(report);
    m_connection.execute(SqlInsertItem.arg(folderId)
                             .arg(literal(checked))
                             .arg(bytes.size())
                             .arg(reportItemType)
                             .arg(literal(bytes)));
    const ResultSet rows = m_connection.query(SqlFindItem.arg(folderId).arg(literal(checked)));
    if (rows.isEmpty() || rows.isNull(0, QStringLiteral("item_id")))
        throw AppError(QStringLiteral("O relatório \"%1\" não pôde ser gravado.").arg(checked));
    return rows.value(0, QStringLiteral("item_id")).toLongLong();
}

void ExplorerRepository::renameItem(qint64 itemId, const QString &name)
{
    const QString checked = checkedName(name);
    const ResultSet item = m_connection.query(SqlItemFolder.arg(itemId));
    if (item.isEmpty())
        throw AppError(QStringLiteral("O relatório não existe mais."));
    if (itemNameTaken(item.value(0, QStringLiteral("folder_id")).toLongLong(), checked, itemId))
        throw AppError(QStringLiteral("Já existe um relatório com o nome \"%1\" nesta pasta.").arg(checked));
    m_connection.execute(SqlRenameItem.arg(literal(checked)).arg(itemId));
}

void ExplorerRepository::deleteItem(qint64 itemId) { m_connection.execute(SqlDeleteItem.arg(itemId)); }

bool ExplorerRepository::loadTemplate(qint64 itemId, ReportTemplate *report, QString *error)
{
    const ResultSet rows = m_connection.query(SqlTemplate.arg(itemId));
    if (rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("Relatório não encontrado!");
        return false;
    }
    return TemplateStorage::read(rows.bytes(0, QStringLiteral("template")), report, error);
}

void ExplorerRepository::saveTemplate(qint64 itemId, const ReportTemplate &report)
{
    const QByteArray bytes = TemplateStorage::write(report);
    m_connection.execute(SqlSaveTemplate.arg(literal(bytes)).arg(bytes.size()).arg(itemId));
}

ReportTemplate ExplorerRepository::newReportTemplate(const QString &name)
{
    ReportTemplate report;
    report.name = name;
    report.parameters = {{QStringLiteral("Ordem_Registro"), ReportParameter::Type::Text, QString()},
                         {QStringLiteral("Reimpressao"), ReportParameter::Type::Boolean, false}};
    ReportBand title;
    title.kind = ReportBand::Kind::Title;
    title.heightMm = 12;
    ReportElement heading;
    heading.kind = ReportElement::Kind::Label;
    heading.rectMm = QRectF(0, 2, 80, 6);
    heading.text = name;
    heading.font.pointSize = 12;
    heading.font.weight = 700;
    title.elements.append(heading);
    report.bands = {title};
    return report;
}
