#pragma once

#include "report/RecentDocuments.h"
#include "report/ReportParameter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class DesignerWindow;
class ExplorerRepository;
class PreviewWindow;
class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TDMrb;

// The report repository explorer: the folders of rb_folder as a tree and
// the reports of the chosen folder, with the actions that keep them
// (folders, new report, rename, delete, import and export of a template
// file), preview and the designer.
//
// It works on the report data module's repository connection, the one the
// last Base_Relatorio was given. The window does not block: execute()
// shows it and returns, and the program's timers go on. Every action
// that fails tells the user in a box and changes nothing more.
class ExplorerWindow : public QWidget {
    Q_OBJECT
public:
    // The data module is not owned and must outlive the window.
    explicit ExplorerWindow(TDMrb &dmrb, QWidget *parent = nullptr);
    ~ExplorerWindow() override;

    // Opens the window on the repository. False, with *errorMessage set to
    // the text to show, when there is no repository connection or its
    // folder or item table (or a column the explorer uses) cannot be read;
    // the window stays closed then.
    bool execute(QString *errorMessage);

    // Reads folders and items again, keeping the current folder and item
    // where they still exist. False when the tables cannot be read (told).
    bool reload();

    QTreeWidget *folderView() const { return m_folders; }
    QTreeWidget *itemView() const { return m_items; }
    qint64 currentFolderId() const;
    qint64 currentItemId() const;
    bool selectFolder(qint64 folderId);
    bool selectItem(qint64 itemId);

    // The actions without their prompts. Each returns the new id / true,
    // or -1 / false after telling the user why.
    qint64 newFolder(const QString &name);  // inside the current folder (at the top when none)
    qint64 newReport(const QString &name);  // in the current folder
    bool renameFolder(qint64 folderId, const QString &name);
    bool renameItem(qint64 itemId, const QString &name);
    bool deleteFolder(qint64 folderId);     // asks first
    // Asks first. For a report a queue prints with (VX_Bandeli_Template),
    // renaming and deleting say which queue and document, and the question
    // defaults to Não.
    bool deleteItem(qint64 itemId);
    // Puts the shipped template back into one of the shipped reports (found
    // by its name); asks first. A designer open on it writes its own
    // version back with its next save.
    bool restoreOriginal(qint64 itemId);
    // Whether the list marks the item's stored template as damaged (it
    // does not load).
    bool itemMarkedDamaged(qint64 itemId) const;
    qint64 importFile(const QString &path); // into the current folder, named after the file
    bool exportItem(qint64 itemId, const QString &path);
    // Opens the designer on an item; saving in it writes the item.
    DesignerWindow *design(qint64 itemId);
    // Opens the non-blocking preview of an item with these parameter values.
    PreviewWindow *preview(qint64 itemId, const QList<ReportParameter> &values);

private:
    void fillFolders(); // throws AppError
    void fillItems();
    bool attempt(const std::function<void()> &action);
    ExplorerRepository *repository();
    QString itemName(qint64 itemId) const;
    // Adds an item to the current folder through `add` (given the folder;
    // throws AppError) and shows it; its id, or -1 after telling why.
    qint64 addToCurrentFolder(const std::function<qint64(qint64 folder)> &add);
    // Runs a change of an item (throws AppError) and shows the item again;
    // false after telling why.
    bool changeItem(qint64 itemId, const std::function<void()> &change);
    // "Apagar o relatório ..." naming the report and its folder.
    QString deleteQuestion(qint64 itemId) const;

    void onNewFolder();
    void onNewReport();
    void onOpen();
    void onDesign();
    void onRename();
    void onDelete();
    void onImport();
    void onExport();
    void onRestore();
    // The lines "Guia 1: Cupom de venda" of the queues that print with the
    // item; empty when none does.
    QString queueUse(qint64 itemId);
    bool itemActionTarget() const;

    TDMrb &m_dmrb;
    std::unique_ptr<ExplorerRepository> m_repository;
    QTreeWidget *m_folders = nullptr;
    QTreeWidget *m_items = nullptr;
    bool m_itemsHadFocus = false;
    // Dropped first when the window goes: the application reports focus
    // changes while the widgets below it are being destroyed.
    QMetaObject::Connection m_focusWatch;
    QList<QPointer<DesignerWindow>> m_designers;
    QAction *m_restore = nullptr; // offered on the shipped reports only
};
