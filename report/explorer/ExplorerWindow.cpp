/*
 * Shows the report repository as a folder tree beside a list of the reports in the current folder,
 * and routes each user action to ExplorerRepository. repository() throws AppError until execute()
 * has opened it, and attempt() turns each AppError into a message box and a false result. After
 * each change the tree or the list is rebuilt, and the affected row is found again by the id kept
 * in IdRole. Whether rename and delete act on a report or on a folder depends on which of the two
 * trees last held the focus.
 */
#include "ExplorerWindow.h"

#include "report/designer/DesignerWindow.h"
#include "ExplorerParameterDialog.h"
#include "report/ExplorerRepository.h"
#include "report/ExplorerTemplateFile.h"
#include "report/preview/PreviewWindow.h"
#include "report/TemplateRender.h"
#include "report/ShippedTemplates.h"
#include "report/devices/TDMrb.h"

#include "util/AppError.h"
#include "util/Clock.h"
#include "util/UserDialogs.h"

#include <QBrush>
#include <QColor>
#include <QFileDialog>
#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLocale>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Per-row data: IdRole holds the repository id, and DamagedRole marks a report whose template
// failed to load.
constexpr int IdRole = Qt::UserRole;
constexpr int DamagedRole = Qt::UserRole + 1;

const QString yesText = QStringLiteral("Sim");
const QString noText = QStringLiteral("Não");
const QString deleteUsedQuestion = QStringLiteral(
    "O relatório \"%1\" é o modelo com que o Bandeli imprime:\n%2\n\nApagado, esses documentos deixam de ser "
    "impressos até que outro modelo seja indicado para eles.\n\nApagar mesmo assim?");
const QString renameUsedQuestion = QStringLiteral(
    "O relatório \"%1\" é o modelo com que o Bandeli imprime:\n%2\n\nEsses documentos continuam a ser impressos "
    "com ele depois de renomeado.\n\nRenomear mesmo assim?");
const QString restoreQuestion = QStringLiteral(
    "Restaurar o modelo original de \"%1\"? O modelo gravado agora é substituído pelo que vem com o Bandeli.");
const QString damagedTip = QStringLiteral("Modelo danificado: %1");
const QString damagedShippedTip = QStringLiteral(" Use \"Restaurar o modelo original\" para pôr de volta o que vem "
                                                 "com o Bandeli.");

// -1 stands for no item; the checks below treat any negative id as no selection.
qint64 idOf(const QTreeWidgetItem *item) { return item ? item->data(0, IdRole).toLongLong() : -1; }

// Walks every row, nested folders included. The first row with the id wins; null when none
// matches.
QTreeWidgetItem *findById(QTreeWidget *view, qint64 id)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if (idOf(*it) == id)
            return *it;
    return nullptr;
}
}

ExplorerWindow::ExplorerWindow(TDMrb &dmrb, QWidget *parent) : QWidget(parent, Qt::Window), m_dmrb(dmrb)
{
    setWindowTitle(TDMrb::CaptionExplorer);
    resize(600, 400);
    move(100, 50);

    m_folders = new QTreeWidget;
    m_folders->setHeaderLabel(QStringLiteral("Pastas"));
    m_items = new QTreeWidget;
    m_items->setRootIsDecorated(false);
    m_items->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Tamanho"), QStringLiteral("Modificado")});
    m_items->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_items->header()->setStretchLastSection(false);

    auto *split = new QSplitter;
    split->addWidget(m_folders);
    split->addWidget(m_items);
    split->setStretchFactor(1, 2);

    auto *toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("explorerTools"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(split);

    connect(m_folders, &QTreeWidget::currentItemChanged, this, [this] { fillItems(); });
    // Enter and double-click both activate an item.
    connect(m_items, &QTreeWidget::itemActivated, this, [this] { onOpen(); });
    // Remembers which tree had the focus last, so rename and delete still know their target after
    // the toolbar or a dialog has taken the focus.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == m_items)
            m_itemsHadFocus = true;
        else if (now == m_folders)
            m_itemsHadFocus = false;
    });

    // The shortcuts belong to the window, so that they work wherever the
    // focus is in it (the folder tree or the report list), not only on the
    // toolbar that shows them.
    const auto add = [this, toolbar](const QString &text, const QKeySequence &key, void (ExplorerWindow::*slot)()) {
        // Actions without a key stay on the toolbar only. Those with a key are also added to the
        // window, so the window-wide shortcut context applies to them.
        QAction *action = toolbar->addAction(text, this, slot);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
            addAction(action);
        }
        return action;
    };
    add(QStringLiteral("Nova pasta"), {}, &ExplorerWindow::onNewFolder);
    add(QStringLiteral("Novo relatório"), QKeySequence::New, &ExplorerWindow::onNewReport);
    add(QStringLiteral("Visualizar"), {}, &ExplorerWindow::onOpen);
    add(QStringLiteral("Desenhar"), {}, &ExplorerWindow::onDesign);
    add(QStringLiteral("Renomear"), QKeySequence(Qt::Key_F2), &ExplorerWindow::onRename);
    add(QStringLiteral("Apagar"), QKeySequence::Delete, &ExplorerWindow::onDelete);
    add(QStringLiteral("Importar..."), {}, &ExplorerWindow::onImport);
    add(QStringLiteral("Exportar..."), {}, &ExplorerWindow::onExport);
    m_restore = add(QStringLiteral("Restaurar o modelo original"), {}, &ExplorerWindow::onRestore);
    // Stays disabled until the current report's name yields a shipped template code; see the
    // handler below.
    m_restore->setEnabled(false);
    // The toolbar may not show its last actions in a narrow window; the
    // report list's own menu always has the one a damaged report needs.
    m_items->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_items->addAction(m_restore);
    // Follows the list's current row; a report whose name yields no shipped code cannot be
    // restored.
    connect(m_items, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        m_restore->setEnabled(current && !ShippedTemplates::codeOfItemName(current->text(0)).isEmpty());
    });
}

ExplorerWindow::~ExplorerWindow()
{
    // The focus watch is attached to the application object. It is dropped first, so focus moves
    // during the tear-down of child widgets do not reach the lambda.
    disconnect(m_focusWatch);
    // Designers are tracked here and deleted with the window. QPointer gives null for one already
    // deleted, and deleting null does nothing.
    for (const QPointer<DesignerWindow> &designer : std::as_const(m_designers))
        delete designer.data();
}

bool ExplorerWindow::execute(QString *errorMessage)
{
    // errorMessage must not be null, since every failure path writes to it.
    Conexao *connection = m_dmrb.repositoryConnection();
    if (!connection) {
        *errorMessage = QStringLiteral("O repositório de relatórios não foi preparado.");
        return false;
    }
    auto repository = std::make_unique<ExplorerRepository>(*connection);
    if (!repository->check(errorMessage))
        return false;
    // The repository is kept only after check() passes; a failed check leaves any earlier one in
    // place.
    m_repository = std::move(repository);
    try {
        fillFolders();
    } catch (const AppError &e) {
        *errorMessage = e.message();
        return false;
    }
    // Called directly because fillFolders blocks the tree's signals while it sets the current
    // folder.
    fillItems();
    // Size and position are reset only when the window is not yet visible; an open window keeps
    // where the user put it.
    if (!isVisible()) {
        resize(600, 400);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    return true;
}

ExplorerRepository *ExplorerWindow::repository()
{
    // Every action goes through here, so one that runs before execute() succeeded reports this
    // text instead of using a null pointer.
    if (!m_repository)
        throw AppError(QStringLiteral("O repositório de relatórios não foi aberto."));
    return m_repository.get();
}

// Only AppError is caught and shown; any other exception passes on to the caller.
bool ExplorerWindow::attempt(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const AppError &e) {
        UserDialogs::current().message(e.message(), TDMrb::CaptionExplorer, DialogIcon::Error);
    }
    return false;
}

bool ExplorerWindow::reload()
{
    // Remembered before the rebuild, because the rebuild clears the list.
    const qint64 item = currentItemId();
    if (!attempt([this] { fillFolders(); }))
        return false;
    fillItems();
    selectItem(item);
    return true;
}

void ExplorerWindow::fillFolders()
{
    // The current folder is remembered by id and found again after the rebuild. If it is gone, the
    // first top-level folder becomes current; with no folders at all, none does.
    const qint64 folder = currentFolderId();
    const QList<ExplorerFolder> folders = repository()->folders();
    // Blocks currentItemChanged so that clear() and setCurrentItem() do not each refill the report
    // list.
    const QSignalBlocker block(m_folders);
    m_folders->clear();
    QHash<qint64, QTreeWidgetItem *> nodes;
    // Two passes: every node is made first, so the placement pass can attach a child to its parent
    // whatever order the rows arrived in.
    for (const ExplorerFolder &f : folders) {
        auto *node = new QTreeWidgetItem({f.name});
        node->setData(0, IdRole, f.id);
        nodes.insert(f.id, node);
    }
    for (const ExplorerRepository::Placement &place : ExplorerRepository::placeFolders(folders)) {
        if (place.parentId == ExplorerRepository::rootParent)
            m_folders->addTopLevelItem(nodes.value(place.id));
        else
            nodes.value(place.parentId)->addChild(nodes.value(place.id));
    }
    m_folders->expandAll();
    QTreeWidgetItem *current = findById(m_folders, folder);
    m_folders->setCurrentItem(current ? current : m_folders->topLevelItem(0));
}

void ExplorerWindow::fillItems()
{
    // Cleared before the checks, so with no folder or no repository the list is empty rather than
    // stale.
    m_items->clear();
    const qint64 folder = currentFolderId();
    if (folder < 0 || !m_repository)
        return;
    attempt([&] {
        const QLocale locale;
        for (const ExplorerItem &item : repository()->items(folder)) {
            auto *row = new QTreeWidgetItem({item.name, locale.formattedDataSize(item.size),
                                             item.modified.toString(QStringLiteral("dd/MM/yyyy hh:mm"))});
            row->setData(0, IdRole, item.id);
            row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            // A template that does not load is marked where it is listed,
            // before anyone prints or opens it.
            ReportTemplate report;
            QString error;
            // Each report is loaded in full to test it, which means one template load per listed
            // report. Other item types are not checked.
            if (item.type == ExplorerRepository::reportItemType
                && !repository()->loadTemplate(item.id, &report, &error)) {
                row->setData(0, DamagedRole, true);
                row->setIcon(0, style()->standardIcon(QStyle::SP_MessageBoxWarning));
                // The tooltip goes on every column, so hovering anywhere on the row shows the
                // error. The restore hint is added only when the name yields a shipped code.
                for (int column = 0; column < row->columnCount(); ++column) {
                    row->setForeground(column, QColor(170, 0, 0));
                    row->setToolTip(column, damagedTip.arg(error)
                                                + (ShippedTemplates::codeOfItemName(item.name).isEmpty()
                                                       ? QString()
                                                       : damagedShippedTip));
                }
            }
            m_items->addTopLevelItem(row);
        }
        // Making the first row current also updates the restore action through its signal.
        if (m_items->topLevelItemCount() > 0)
            m_items->setCurrentItem(m_items->topLevelItem(0));
    });
}

qint64 ExplorerWindow::currentFolderId() const { return idOf(m_folders->currentItem()); }
qint64 ExplorerWindow::currentItemId() const { return idOf(m_items->currentItem()); }

bool ExplorerWindow::selectFolder(qint64 folderId)
{
    QTreeWidgetItem *node = findById(m_folders, folderId);
    if (node)
        m_folders->setCurrentItem(node);
    return node != nullptr;
}

bool ExplorerWindow::selectItem(qint64 itemId)
{
    QTreeWidgetItem *row = findById(m_items, itemId);
    if (row)
        m_items->setCurrentItem(row);
    return row != nullptr;
}

QString ExplorerWindow::itemName(qint64 itemId) const
{
    const QTreeWidgetItem *row = findById(m_items, itemId);
    return row ? row->text(0) : QString::number(itemId);
}

qint64 ExplorerWindow::newFolder(const QString &name)
{
    qint64 id = -1;
    // The new folder goes inside the current one, or at the root when none is current.
    const qint64 parent = currentFolderId() >= 0 ? currentFolderId() : ExplorerRepository::rootParent;
    if (attempt([&] { id = repository()->addFolder(name, parent); })) {
        // reload keeps the old folder current; selectFolder then moves to the new folder, and its
        // signal refills the list.
        reload();
        selectFolder(id);
    }
    return id;
}

qint64 ExplorerWindow::newReport(const QString &name)
{
    return addToCurrentFolder([&](qint64 folder) {
        return repository()->addItem(folder, name, ExplorerRepository::newReportTemplate(name.trimmed()));
    });
}

qint64 ExplorerWindow::addToCurrentFolder(const std::function<qint64(qint64 folder)> &add)
{
    qint64 id = -1;
    const qint64 folder = currentFolderId();
    attempt([&] {
        // Thrown inside attempt so the user sees the message. id then stays -1 and nothing is
        // refreshed.
        if (folder < 0)
            throw AppError(QStringLiteral("Escolha ou crie antes uma pasta para o relatório."));
        id = add(folder);
    });
    if (id >= 0) {
        fillItems();
        selectItem(id);
    }
    return id;
}

bool ExplorerWindow::renameFolder(qint64 folderId, const QString &name)
{
    const bool done = attempt([&] { repository()->renameFolder(folderId, name); });
    if (done)
        reload();
    return done;
}

QString ExplorerWindow::queueUse(qint64 itemId)
{
    return m_repository ? m_repository->queueUse(itemId) : QString();
}

bool ExplorerWindow::itemMarkedDamaged(qint64 itemId) const
{
    const QTreeWidgetItem *row = findById(m_items, itemId);
    return row && row->data(0, DamagedRole).toBool();
}

bool ExplorerWindow::renameItem(qint64 itemId, const QString &name)
{
    // Asks only when the report is used for printing queue documents and the name would really
    // change. The trimmed new name is compared with the listed one, so entering the same name asks
    // nothing.
    if (const QString use = queueUse(itemId); !use.isEmpty() && name.trimmed() != itemName(itemId)) {
        const int answer = UserDialogs::current().choose(renameUsedQuestion.arg(itemName(itemId), use),
                                                         TDMrb::CaptionExplorer, {yesText, noText}, 1, 1);
        // Only the first choice, "Sim", goes on.
        if (answer != 0)
            return false;
    }
    return changeItem(itemId, [&] { repository()->renameItem(itemId, name); });
}

bool ExplorerWindow::changeItem(qint64 itemId, const std::function<void()> &change)
{
    const bool done = attempt(change);
    if (done) {
        fillItems();
        selectItem(itemId);
    }
    return done;
}

bool ExplorerWindow::deleteFolder(qint64 folderId)
{
    const QTreeWidgetItem *node = findById(m_folders, folderId);
    const QString name = node ? node->text(0) : QString::number(folderId);
    QString question = QStringLiteral("Apagar a pasta \"%1\"?").arg(name);
    // A nested folder's question also names its parent.
    if (node && node->parent())
        question = QStringLiteral("Apagar a pasta \"%1\", dentro de \"%2\"?").arg(name, node->parent()->text(0));
    if (!UserDialogs::current().riskyQuestion(question, TDMrb::CaptionExplorer))
        return false;
    const bool done = attempt([&] { repository()->deleteFolder(folderId); });
    if (done)
        reload();
    return done;
}

QString ExplorerWindow::deleteQuestion(qint64 itemId) const
{
    const QTreeWidgetItem *folder = m_folders->currentItem();
    if (!folder)
        return QStringLiteral("Apagar o relatório \"%1\"?").arg(itemName(itemId));
    return QStringLiteral("Apagar o relatório \"%1\" da pasta \"%2\"?").arg(itemName(itemId), folder->text(0));
}

bool ExplorerWindow::deleteItem(qint64 itemId)
{
    // A report in use gets this question instead of the plain one, not in addition to it.
    if (const QString use = queueUse(itemId); !use.isEmpty()) {
        const int answer = UserDialogs::current().choose(deleteUsedQuestion.arg(itemName(itemId), use),
                                                         TDMrb::CaptionExplorer, {yesText, noText}, 1, 1);
        if (answer != 0)
            return false;
    } else if (!UserDialogs::current().riskyQuestion(deleteQuestion(itemId), TDMrb::CaptionExplorer)) {
        return false;
    }
    const bool done = attempt([&] { repository()->deleteItem(itemId); });
    // No reselection: the deleted row is gone, and fillItems makes the first row current.
    if (done)
        fillItems();
    return done;
}

qint64 ExplorerWindow::importFile(const QString &path)
{
    return addToCurrentFolder([&](qint64 folder) {
        ReportTemplate report;
        QString error;
        // A file that cannot be read is refused with the reader's own error text. The new item
        // takes the file's base name.
        if (!ExplorerTemplateFile::read(path, &report, &error))
            throw AppError(error);
        return repository()->addItem(folder, ExplorerTemplateFile::baseName(path), report);
    });
}

bool ExplorerWindow::exportItem(qint64 itemId, const QString &path)
{
    return attempt([&] {
        ReportTemplate report;
        QString error;
        // A failure in either loading or writing is reported with the text it left in error.
        if (!repository()->loadTemplate(itemId, &report, &error)
            || !ExplorerTemplateFile::write(path, report, &error))
            throw AppError(error);
    });
}

DesignerWindow *ExplorerWindow::design(qint64 itemId)
{
    ReportTemplate report;
    if (!attempt([&] {
            QString error;
            if (!repository()->loadTemplate(itemId, &report, &error))
                throw AppError(error);
        }))
        return nullptr;
    // Tracked in m_designers so it is deleted along with this window.
    auto *designer = new DesignerWindow(report, &m_dmrb);
    designer->setDocumentName(itemName(itemId));
    designer->setItemId(itemId);
    // Each save writes the template back, then refreshes the list and reselects the saved report,
    // but only when a folder is current.
    designer->setSaveHandler([this, itemId](const ReportTemplate &saved) {
        repository()->saveTemplate(itemId, saved);
        if (currentFolderId() >= 0) {
            fillItems();
            selectItem(itemId);
        }
    });
    // A report made from the data is a new item in the folder shown, opened
    // in a designer of its own; the one being edited is left alone.
    designer->setNewReportHandler([this](const ReportTemplate &built, const QString &name) {
        const qint64 id = newReport(name);
        if (id >= 0 && attempt([&] { repository()->saveTemplate(id, built); }))
            design(id);
    });
    // Drops entries whose designer has already been deleted before adding the new one.
    m_designers.removeAll(nullptr);
    m_designers.append(designer);
    designer->showMaximized();
    return designer;
}

PreviewWindow *ExplorerWindow::preview(qint64 itemId, const QList<ReportParameter> &values)
{
    PreviewWindow *window = nullptr;
    attempt([&] {
        ReportTemplate definition;
        QString error;
        if (!repository()->loadTemplate(itemId, &definition, &error))
            throw AppError(error);
        // Parameters are passed as name and value pairs, in the same order as given.
        QList<QPair<QString, QVariant>> given;
        for (const ReportParameter &parameter : values)
            given.append({parameter.name, parameter.value});
        // Laid out off the window's thread, so a long document does not
        // stall the explorer; the preview opens once it is ready.
        RenderedDocument doc = TemplateRender::render(definition, given, TemplateRender::Unknown::Refused,
                                                      m_dmrb.repositoryConnection(), Clock::current().now());
        // The window is made only after a successful render. On any failure null is returned and
        // no window opens.
        window = new PreviewWindow(std::move(doc), itemName(itemId));
        window->showFitted();
    });
    return window;
}

// True only when the report list was focused more recently than the folder tree and has a current
// row.
bool ExplorerWindow::itemActionTarget() const { return m_itemsHadFocus && m_items->currentItem(); }

void ExplorerWindow::onNewFolder()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Nova pasta"), QStringLiteral("Nome da pasta:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok)
        newFolder(name);
}

void ExplorerWindow::onNewReport()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Novo relatório"),
                                               QStringLiteral("Nome do relatório:"), QLineEdit::Normal, QString(), &ok);
    // newReport has already selected the new row, so currentItemId() is the new report's id.
    if (ok && newReport(name) >= 0)
        design(currentItemId());
}

void ExplorerWindow::onOpen()
{
    const qint64 item = currentItemId();
    if (item < 0)
        return;
    ReportTemplate definition;
    QString error;
    if (!attempt([&] {
            if (!repository()->loadTemplate(item, &definition, &error))
                throw AppError(error);
        }))
        return;
    QList<ReportParameter> values = definition.parameters;
    // A report without parameters is previewed at once, with no dialog.
    if (!values.isEmpty()) {
        // A report whose recent documents cannot be read is still
        // previewed, with its raw parameters and the reason above them.
        const RecentDocuments::Offer offer = RecentDocuments::ofItem(m_dmrb.repositoryConnection(), item);
        ExplorerParameterDialog dialog(values, this, offer.documents, offer.reason);
        if (dialog.exec() != QDialog::Accepted)
            return;
        values = dialog.values();
    }
    preview(item, values);
}

void ExplorerWindow::onDesign()
{
    if (currentItemId() >= 0)
        design(currentItemId());
}

void ExplorerWindow::onRename()
{
    const bool item = itemActionTarget();
    // Targets the report when the list last had focus, otherwise the current folder. The name
    // dialog starts with the current name.
    const QTreeWidgetItem *target = item ? m_items->currentItem() : m_folders->currentItem();
    if (!target)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Renomear"), QStringLiteral("Novo nome:"),
                                               QLineEdit::Normal, target->text(0), &ok);
    if (!ok)
        return;
    if (item)
        renameItem(idOf(target), name);
    else
        renameFolder(idOf(target), name);
}

void ExplorerWindow::onDelete()
{
    // Same rule as rename: the report when the list last had focus, otherwise the current folder,
    // if there is one.
    if (itemActionTarget())
        deleteItem(currentItemId());
    else if (currentFolderId() >= 0)
        deleteFolder(currentFolderId());
}

bool ExplorerWindow::restoreOriginal(qint64 itemId)
{
    const QString name = itemName(itemId);
    // The shipped code depends only on the listed name.
    const QString code = ShippedTemplates::codeOfItemName(name);
    if (code.isEmpty()) {
        UserDialogs::current().message(
            QStringLiteral("\"%1\" não é um dos modelos que vêm com o Bandeli; não há original para restaurar.").arg(name),
            TDMrb::CaptionExplorer, DialogIcon::Information);
        return false;
    }
    if (!UserDialogs::current().riskyQuestion(restoreQuestion.arg(name), TDMrb::CaptionExplorer))
        return false;
    // The stored template is replaced by the shipped one for that code; then the list is refreshed
    // and the row reselected.
    return changeItem(itemId, [&] { repository()->restoreShipped(itemId, code); });
}

void ExplorerWindow::onRestore()
{
    if (currentItemId() >= 0)
        restoreOriginal(currentItemId());
}

void ExplorerWindow::onImport()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Importar modelo"), QString(),
                                                      ExplorerTemplateFile::fileFilter);
    if (!path.isEmpty())
        importFile(path);
}

void ExplorerWindow::onExport()
{
    const qint64 item = currentItemId();
    if (item < 0)
        return;
    // The suggested file name is the report's name plus the template file extension.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar modelo"),
                                                      itemName(item) + ExplorerTemplateFile::extension,
                                                      ExplorerTemplateFile::fileFilter);
    if (!path.isEmpty())
        exportItem(item, path);
}
