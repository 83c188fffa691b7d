#pragma once

#include "ReportTemplate.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Conexao;

// A folder of the report repository (a row of rb_folder). Folders whose
// parent is no folder (the shipped ones use -1) sit at the top.
struct ExplorerFolder {
    qint64 id = -1;
    QString name;
    qint64 parentId = -1;
};

// A report of the repository (a row of rb_item that is not deleted).
struct ExplorerItem {
    qint64 id = -1;
    qint64 folderId = -1;
    QString name;
    qint64 size = 0;
    int type = 1;
    QDateTime modified;
};

// The explorer's reads and writes of rb_folder and rb_item, on the
// connection it is given (not owned). Windows decide what the user sees;
// this class shows nothing.
//
// Every value reaches a statement through the parameter binder as one
// complete literal (text quoted with its quotes doubled, numbers as numbers,
// templates as binary literals), in a single pass over the statement, so a
// name a user types (quotes, "%2" and all) cannot change what a statement
// does. Database
// errors arrive as DbError; a name or an action the repository refuses is
// an AppError whose text is fit for the user.
class ExplorerRepository {
public:
    // The item type of a report; other types are kept but not opened.
    static constexpr int reportItemType = 1;
    // The parent id of a top folder.
    static constexpr qint64 rootParent = -1;
    // The widest name the tables hold.
    static constexpr int maxNameLength = 60;

    explicit ExplorerRepository(Conexao &connection);

    // Reads no row but names every column the explorer uses, so that a
    // missing table or column shows up here with the server's message.
    // False with *error set to the text for the user.
    bool check(QString *error);

    QList<ExplorerFolder> folders();            // ordered by name
    QList<ExplorerItem> items(qint64 folderId); // ordered by name, deleted hidden

    qint64 addFolder(const QString &name, qint64 parentId);
    void renameFolder(qint64 folderId, const QString &name);
    // Only an empty folder (no folder and no report in it) is deleted.
    void deleteFolder(qint64 folderId);

    // addItem and saveTemplate refuse, with an AppError naming the view, a
    // report whose data view would write (Conexao::checkRead).
    qint64 addItem(qint64 folderId, const QString &name, const ReportTemplate &report);
    void renameItem(qint64 itemId, const QString &name);
    // Marks the item deleted (the row stays, hidden from the explorer).
    void deleteItem(qint64 itemId);

    // False with *error set when the item is gone or its template does not load.
    bool loadTemplate(qint64 itemId, ReportTemplate *report, QString *error);
    // Writes the template, its size and the server's time as modified.
    void saveTemplate(qint64 itemId, const ReportTemplate &report);

    // The kinds of document (codes of VX_Bandeli_Template) the queues
    // print with an item, in code order. Empty when none does, and when
    // that table cannot be read (a repository without the queue tables).
    QStringList codesPrintedWith(qint64 itemId);
    // The same as lines for a question ("- Guia 1: Cupom de venda"); empty
    // when no queue prints with the item.
    QString queueUse(qint64 itemId);
    // Writes the template shipped for `code` into the item, as a save
    // would: a designer still open on the item puts its own version back
    // with its next save.
    void restoreShipped(qint64 itemId, const QString &code);

    // The template of "Novo relatório": A4, the two parameters every
    // printed report defines and a title band showing the name.
    static ReportTemplate newReportTemplate(const QString &name);

    // Where each folder hangs in the tree, parents before their children
    // and siblings in the order given. A folder whose parent is no folder
    // of the list (the top's -1, or a parent deleted by another program),
    // or that is caught in a loop of parents, is placed at the top, so
    // that every row stays reachable.
    struct Placement {
        qint64 id = -1;
        qint64 parentId = rootParent; // rootParent: at the top
    };
    static QList<Placement> placeFolders(const QList<ExplorerFolder> &folders);

private:
    // The statement with each ":name" replaced by the literal of its value.
    QString statement(const QString &sql, const QVariantHash &values) const;
    static QString checkedName(const QString &name);
    void checkViewsRead(const ReportTemplate &report);
    bool itemNameTaken(qint64 folderId, const QString &name, qint64 exceptId);

    Conexao &m_connection;
};
