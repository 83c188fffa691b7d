/*
 * Keeps reports in a folder tree (rb_folder, linked by parent_id) and an item table (rb_item)
 * through a Conexao. Each operation fills one of the fixed statements below with SqlBinder, in
 * SQLite or SQL Server form depending on the connection's settings. Items are never removed:
 * deleting stamps deleted, and every lookup of live items filters on deleted Is Null. Names are
 * trimmed and length-checked, and clashes are looked for by query before writing; a new row's id
 * is found by querying again after the insert. Templates are stored as TemplateStorage bytes, and
 * their views' SQL is test-read before saving.
 */
#include "ExplorerRepository.h"

#include "ShippedTemplates.h"
#include "SqlBinder.h"
#include "TemplateStorage.h"

#include "connection/Conexao.h"
#include "connection/DbError.h"
#include "util/AppError.h"
#include "util/Log.h"

namespace {
// "Where 1 = 0" returns no rows but still fails if the table or any listed column is missing;
// check relies on this to probe the schema.
const QString SqlCheckFolders = QStringLiteral("Select folder_id, folder_name, parent_id From rb_folder Where 1 = 0");
const QString SqlCheckItems = QStringLiteral(
    "Select item_id, folder_id, item_name, item_size, template, item_type, modified, deleted From rb_item Where 1 = 0");
const QString SqlFolders = QStringLiteral("Select folder_id, folder_name, parent_id From rb_folder Order By folder_name");
const QString SqlItems = QStringLiteral("Select item_id, folder_id, item_name, item_size, item_type, modified From rb_item "
                                        "Where folder_id = :folder And deleted Is Null Order By item_name");
const QString SqlFindFolder =
    QStringLiteral("Select folder_id From rb_folder Where folder_name = :name And parent_id = :parent");
const QString SqlInsertFolder = QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values (:name, :parent)");
const QString SqlFolderOf = QStringLiteral("Select folder_id, folder_name, parent_id From rb_folder Where folder_id = :folder");
const QString SqlRenameFolder = QStringLiteral("Update rb_folder Set folder_name = :name Where folder_id = :folder");
const QString SqlChildFolders = QStringLiteral("Select Count(*) As n From rb_folder Where parent_id = :folder");
const QString SqlFolderItems =
    QStringLiteral("Select Count(*) As n From rb_item Where folder_id = :folder And deleted Is Null");
const QString SqlDeleteFolder = QStringLiteral("Delete From rb_folder Where folder_id = :folder");
const QString SqlInsertItem = QStringLiteral(
    "Insert Into rb_item (folder_id, item_name, item_size, item_type, modified, template) "
    "Values (:folder, :name, :size, :type, Getdate(), :template)");
// Max picks the newest live item with that name, which addItem takes as the row it just inserted.
const QString SqlFindItem = QStringLiteral(
    "Select Max(item_id) As item_id From rb_item Where folder_id = :folder And item_name = :name And deleted Is Null");
const QString SqlItemNameTaken = QStringLiteral(
    "Select item_id From rb_item Where folder_id = :folder And item_name = :name And deleted Is Null And item_id <> :item");
const QString SqlItemFolder = QStringLiteral("Select folder_id From rb_item Where item_id = :item And deleted Is Null");
const QString SqlRenameItem = QStringLiteral("Update rb_item Set item_name = :name Where item_id = :item");
const QString SqlDeleteItem = QStringLiteral("Update rb_item Set deleted = Getdate() Where item_id = :item");
const QString SqlTemplate = QStringLiteral("Select template From rb_item Where item_id = :item");
// Reads from a table in another database, VX_Principal. codesPrintedWith catches and logs DbError
// from this statement.
const QString SqlCodesOfItem = QStringLiteral(
    "Select Template_Tipo From VX_Principal..VX_Bandeli_Template Where ID_Template = :item Order By Template_Tipo");
const QString SqlSaveTemplate = QStringLiteral(
    "Update rb_item Set template = :template, item_size = :size, modified = Getdate() Where item_id = :item");

// Reads column n of the first row of a Count(*) query, or 0 when there are no rows.
qint64 count(const ResultSet &rows) { return rows.isEmpty() ? 0 : rows.value(0, QStringLiteral("n")).toLongLong(); }
}

ExplorerRepository::ExplorerRepository(Conexao &connection) : m_connection(connection) {}

QString ExplorerRepository::statement(const QString &sql, const QVariantHash &values) const
{
    // Gives SqlBinder the value for each placeholder name, returning false for a name not present
    // in values.
    const auto lookup = [&values](const QString &name, QVariant *value) {
        const auto it = values.constFind(name);
        if (it == values.constEnd())
            return false;
        *value = *it;
        return true;
    };
    return SqlBinder(sql).bind(lookup, m_connection.settings().isEmbedded() ? SqlBinder::Dialect::Sqlite
                                                                             : SqlBinder::Dialect::SqlServer);
}

QString ExplorerRepository::checkedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    // "  Vendas  " is stored as "Vendas". A blank name, or one longer than maxNameLength once
    // trimmed, is refused with AppError.
    if (trimmed.isEmpty() || trimmed.size() > maxNameLength)
        throw AppError(QStringLiteral("O nome deve ter de 1 a %1 caracteres.").arg(maxNameLength));
    return trimmed;
}

// Stops at the first table that cannot be read, writing the reason to error when error is not
// null.
bool ExplorerRepository::check(QString *error)
{
    const struct {
        const QString &sql;
        const char *table;
    } tables[] = {{SqlCheckFolders, "rb_folder"}, {SqlCheckItems, "rb_item"}};
    for (const auto &table : tables) {
        try {
            (void)m_connection.query(table.sql); // whether it can be read is all that counts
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
    const ResultSet rows = m_connection.query(statement(SqlItems, {{QStringLiteral("folder"), folderId}}));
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
    const QVariantHash values{{QStringLiteral("name"), checkedName(name)}, {QStringLiteral("parent"), parentId}};
    const QString find = statement(SqlFindFolder, values);
    // The same lookup serves twice: before the insert it detects a clash, and after the insert it
    // gives the new folder's id. An empty result after the insert is reported as a failure.
    if (!m_connection.query(find).isEmpty())
        throw AppError(QStringLiteral("Já existe uma pasta com o nome \"%1\" neste lugar.").arg(name.trimmed()));
    m_connection.execute(statement(SqlInsertFolder, values));
    const ResultSet rows = m_connection.query(find);
    if (rows.isEmpty())
        throw AppError(QStringLiteral("A pasta \"%1\" não pôde ser criada.").arg(name.trimmed()));
    return rows.value(0, QStringLiteral("folder_id")).toLongLong();
}

void ExplorerRepository::renameFolder(qint64 folderId, const QString &name)
{
    const QString checked = checkedName(name);
    const ResultSet folder = m_connection.query(statement(SqlFolderOf, {{QStringLiteral("folder"), folderId}}));
    if (folder.isEmpty())
        throw AppError(QStringLiteral("A pasta não existe mais."));
    const QVariant parent = folder.value(0, QStringLiteral("parent_id"));
    // Looks for another folder with the new name under the same parent. Renaming a folder to its
    // own name is allowed, because the match found is the folder itself.
    const ResultSet same =
        m_connection.query(statement(SqlFindFolder, {{QStringLiteral("name"), checked},
                                                     {QStringLiteral("parent"), parent.isValid() ? parent.toLongLong() : rootParent}}));
    if (!same.isEmpty() && same.value(0, QStringLiteral("folder_id")).toLongLong() != folderId)
        throw AppError(QStringLiteral("Já existe uma pasta com o nome \"%1\" neste lugar.").arg(checked));
    m_connection.execute(statement(SqlRenameFolder, {{QStringLiteral("name"), checked}, {QStringLiteral("folder"), folderId}}));
}

void ExplorerRepository::deleteFolder(qint64 folderId)
{
    // Refuses while the folder has subfolders or live items. Items already marked deleted do not
    // count.
    if (count(m_connection.query(statement(SqlChildFolders, {{QStringLiteral("folder"), folderId}}))) > 0
        || count(m_connection.query(statement(SqlFolderItems, {{QStringLiteral("folder"), folderId}}))) > 0)
        throw AppError(QStringLiteral("A pasta não está vazia: apague antes as pastas e os relatórios que ela contém."));
    m_connection.execute(statement(SqlDeleteFolder, {{QStringLiteral("folder"), folderId}}));
}

bool ExplorerRepository::itemNameTaken(qint64 folderId, const QString &name, qint64 exceptId)
{
    // exceptId is left out of the match so a rename does not clash with the item itself; addItem
    // passes -1.
    return !m_connection.query(statement(SqlItemNameTaken, {{QStringLiteral("folder"), folderId}, {QStringLiteral("name"), name}, {QStringLiteral("item"), exceptId}})).isEmpty();
}

qint64 ExplorerRepository::addItem(qint64 folderId, const QString &name, const ReportTemplate &report)
{
    const QString checked = checkedName(name);
    // The views are checked and the name clash is tested before anything is written.
    checkViewsRead(report);
    if (itemNameTaken(folderId, checked, -1))
        throw AppError(QStringLiteral("Já existe um relatório com o nome \"%1\" nesta pasta.").arg(checked));
    const QByteArray bytes = TemplateStorage::write(report);
    m_connection.execute(statement(SqlInsertItem, {{QStringLiteral("folder"), folderId},
                                                   {QStringLiteral("name"), checked},
                                                   {QStringLiteral("size"), qint64(bytes.size())},
                                                   {QStringLiteral("type"), reportItemType},
                                                   {QStringLiteral("template"), bytes}}));
    // Max over no rows yields a single NULL row, which is why isNull is tested as well as isEmpty.
    const ResultSet rows = m_connection.query(statement(SqlFindItem, {{QStringLiteral("folder"), folderId}, {QStringLiteral("name"), checked}}));
    if (rows.isEmpty() || rows.isNull(0, QStringLiteral("item_id")))
        throw AppError(QStringLiteral("O relatório \"%1\" não pôde ser gravado.").arg(checked));
    return rows.value(0, QStringLiteral("item_id")).toLongLong();
}

void ExplorerRepository::renameItem(qint64 itemId, const QString &name)
{
    const QString checked = checkedName(name);
    const ResultSet item = m_connection.query(statement(SqlItemFolder, {{QStringLiteral("item"), itemId}}));
    if (item.isEmpty())
        throw AppError(QStringLiteral("O relatório não existe mais."));
    if (itemNameTaken(item.value(0, QStringLiteral("folder_id")).toLongLong(), checked, itemId))
        throw AppError(QStringLiteral("Já existe um relatório com o nome \"%1\" nesta pasta.").arg(checked));
    m_connection.execute(statement(SqlRenameItem, {{QStringLiteral("name"), checked}, {QStringLiteral("item"), itemId}}));
}

// Only stamps deleted; the row and its template stay in rb_item but no longer appear in items or
// name checks.
void ExplorerRepository::deleteItem(qint64 itemId) { m_connection.execute(statement(SqlDeleteItem, {{QStringLiteral("item"), itemId}})); }

bool ExplorerRepository::loadTemplate(qint64 itemId, ReportTemplate *report, QString *error)
{
    const ResultSet rows = m_connection.query(statement(SqlTemplate, {{QStringLiteral("item"), itemId}}));
    if (rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("Relatório não encontrado!");
        return false;
    }
    // Parse failures from TemplateStorage::read come back through error and a false return.
    return TemplateStorage::read(rows.bytes(0, QStringLiteral("template")), report, error);
}

// Every placeholder is bound as NULL and the statement is handed to checkRead. Only a DbError of
// kind NotARead stops the save, as AppError. Other DbErrors let the save go on.
void ExplorerRepository::checkViewsRead(const ReportTemplate &report)
{
    const SqlBinder::Dialect dialect =
        m_connection.settings().isEmbedded() ? SqlBinder::Dialect::Sqlite : SqlBinder::Dialect::SqlServer;
    // Every placeholder as NULL: the statement's form is what is judged.
    const auto asNull = [](const QString &, QVariant *value) {
        *value = QVariant();
        return true;
    };
    for (const DataView &view : report.dataViews) {
        try {
            m_connection.checkRead(SqlBinder(view.sql).bind(asNull, dialect));
        } catch (const DbError &error) {
            // A statement the engine cannot read at all (a table not there
            // yet, say) is the designer's warning, not a refusal.
            if (error.kind() == DbError::Kind::NotARead)
                throw AppError(QStringLiteral("a consulta \"%1\" foi recusada: %2").arg(view.name, error.message()));
        }
    }
}

void ExplorerRepository::saveTemplate(qint64 itemId, const ReportTemplate &report)
{
    checkViewsRead(report);
    const QByteArray bytes = TemplateStorage::write(report);
    m_connection.execute(
        statement(SqlSaveTemplate, {{QStringLiteral("template"), bytes}, {QStringLiteral("size"), qint64(bytes.size())}, {QStringLiteral("item"), itemId}}));
}

// Codes are trimmed and each is kept once, in the order the query returns them. A DbError is
// logged and yields whatever codes were collected before it, possibly none.
QStringList ExplorerRepository::codesPrintedWith(qint64 itemId)
{
    QStringList codes;
    try {
        const ResultSet rows = m_connection.query(statement(SqlCodesOfItem, {{QStringLiteral("item"), itemId}}));
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QString code = rows.text(i, QStringLiteral("Template_Tipo")).trimmed();
            if (!codes.contains(code))
                codes << code;
        }
    } catch (const DbError &error) {
        logLine(QStringLiteral("explorer: the queues' templates could not be read: %1").arg(error.message()));
    }
    return codes;
}

// The shipped bytes are parsed first only to prove they are a readable template. What is stored is
// those same bytes, with their size and a new modified time. A missing or unreadable shipped
// template throws AppError and leaves the item untouched.
void ExplorerRepository::restoreShipped(qint64 itemId, const QString &code)
{
    const QByteArray bytes = ShippedTemplates::bytes(code);
    ReportTemplate report;
    QString error;
    if (bytes.isEmpty() || !TemplateStorage::read(bytes, &report, &error))
        throw AppError(QStringLiteral("O modelo original de \"%1\" não está no programa.")
                           .arg(ShippedTemplates::documentName(code)));
    m_connection.execute(statement(SqlSaveTemplate, {{QStringLiteral("template"), bytes},
                                                     {QStringLiteral("size"), qint64(bytes.size())},
                                                     {QStringLiteral("item"), itemId}}));
}

// A new report starts with two parameters and a 12 mm title band. The band holds an 80 x 6 mm
// label at 12 points and weight 700 showing the report's name.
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
