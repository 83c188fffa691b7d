// The report repository explorer and the report designer, on the embedded
// engine with the repository the program's start creates and the shipped
// templates in the folder "Bandeli".

#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "report/designer/DesignerCanvas.h"
#include "report/designer/DesignerDataPanel.h"
#include "report/designer/DesignerDocumentPicker.h"
#include "report/designer/DesignerExpressionEditor.h"
#include "report/designer/DesignerObjectTree.h"
#include "report/explorer/ExplorerParameterDialog.h"
#include "report/RecentDocuments.h"
#include "report/designer/DesignerElementItem.h"
#include "report/designer/DesignerBandPanel.h"
#include "report/designer/DesignerPagePanel.h"
#include "report/designer/DesignerParameterPanel.h"
#include "report/designer/DesignerPropertyPanel.h"
#include "report/designer/DesignerWindow.h"
#include "report/Barcode.h"
#include "report/ExplorerRepository.h"
#include "report/Expression.h"
#include "report/PdfOutput.h"
#include "report/Report.h"
#include "report/ExplorerTemplateFile.h"
#include "report/explorer/ExplorerWindow.h"
#include "report/ShippedTemplates.h"
#include "report/SqlBinder.h"
#include "report/devices/TDMrb.h"
#include "report/TemplateStorage.h"
#include "schema/TGerenciadorTabela.h"
#include "tests/report/PdfText.h"
#include "tests/report/StoreFixture.h"
#include "util/Clock.h"
#include "util/UserDialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {
// Quotes a value as an SQLite string literal through SqlBinder. The helpers below use it to put
// folder names into their queries, so they assume the embedded engine accepts SQLite literals.
QString sqlText(const QString &text) { return SqlBinder::literal(text, SqlBinder::Dialect::Sqlite); }

// Collects the column-0 texts of one level only: the top-level items when parent is null,
// otherwise the direct children of parent. Deeper levels are not visited.
QStringList texts(QTreeWidget *view, QTreeWidgetItem *parent = nullptr)
{
    QStringList result;
    const int n = parent ? parent->childCount() : view->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        result << (parent ? parent->child(i) : view->topLevelItem(i))->text(0);
    return result;
}
}

// Every slot starts from a new, empty store built by init; reads go straight to rb_folder and
// rb_item through the connection to check what the windows wrote.
class TestReportUi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsFoldersAndItems();
    void newFolderAndReportAreStored();
    void rename_data();
    void rename();
    void percentNamesStoredAsWritten_data();
    void percentNamesStoredAsWritten();
    void deleteAsks_data();
    void deleteAsks();
    void explorerKeys_data();
    void explorerKeys();
    void exportThenImportGivesTheSameTemplate();
    void damagedImportWritesNothing_data();
    void damagedImportWritesNothing();
    void explorerRefusesToOpen_data();
    void explorerRefusesToOpen();

    void designerMouse_data();
    void designerMouse();
    void borderBoxesEditTheElement_data();
    void borderBoxesEditTheElement();
    void designerSaves_data();
    void designerSaves();
    void undoAndRedoWalkBackToTheSavedBytes();
    void copyPasteAndDuplicate();
    void alignAndDistribute_data();
    void alignAndDistribute();
    void snapAndArrowKeys_data();
    void snapAndArrowKeys();
    void fieldDraggedFromTheListIsBound();
    void sampleValuesReplaceFormulas();
    void receiptEditedInTheDesignerPrintsTheChanges();
    void groupBandsAreEditable();
    void trialRun_data();
    void trialRun();
    void livePreviewDrawsOrTellsWhy();
    void livePreviewFitsItsDock();
    void toolbarStaysPutThroughUndo();
    void newElementsGoWhereThereIsRoom();
    void saveListsWhatWillNotPrintAndSaves();
    void severalElementsEditedAtOnce();
    void formatsByNameWithExample_data();
    void formatsByNameWithExample();
    void refusedBarcodeShowsTheReasonOnThePage();
    void previewWithARecentDocument();
    void expressionCheckedAsTyped();
    void objectTreeInStepWithThePage();
    void objectsRenamedInTheTree();
    void expressionEditorPicksAndChecks();
    void reportBuiltFromItsData();

private:
    // Returns -1 when no folder has that name, and the first row's id when several do.
    qint64 folderId(const QString &name);
    // All columns of one rb_item row; the result is empty for an unknown id.
    ResultSet item(qint64 id);
    // Counts every row, including items whose deleted column is set, so a delete that only marks
    // the row leaves the count unchanged.
    int itemRows();
    // Opens the explorer, selects the shipped folder, makes a report named "Etiqueta" there and
    // opens it in the designer, storing its id through itemId. The tests close the window returned
    // when they are done.
    DesignerWindow *openDesignerOnNewReport(qint64 *itemId);

    // Each of these is rebuilt for every slot; cleanup resets them in an explicit order instead of
    // relying on the reverse declaration order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Conexao> m_conexao;
    std::unique_ptr<TDMrb> m_dmrb;
    std::unique_ptr<ExplorerWindow> m_explorer;
    // Maps a shipped template key such as "1_1" to the item id that ShippedTemplates::install gave
    // it.
    QHash<QString, qint64> m_shipped;
    ScriptedDialogs m_dialogs;
};

void TestReportUi::init()
{
    // A new temporary directory per slot, so no store survives from one slot to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString folder = m_dir->filePath(QStringLiteral("store"));
    DemoStore::createEmpty(folder);
    m_conexao = std::make_unique<Conexao>();
    m_conexao->setServer(DemoStore::serverFor(folder));
    m_conexao->open();
    // A temporary TGerenciadorTabela is used only for this call, which creates the report tables
    // before the shipped templates are put into them.
    TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();
    m_shipped = ShippedTemplates::install(*m_conexao);
    m_dialogs = ScriptedDialogs();
    // The scripted dialogs are installed before the explorer exists, so nothing the explorer shows
    // can reach a real dialog.
    UserDialogs::install(&m_dialogs);
    m_dmrb = std::make_unique<TDMrb>(*m_conexao);
    // explorerRefusesToOpen shows that an explorer built on a TDMrb that skipped this call refuses
    // to open and names the repository in its error.
    m_dmrb->Base_Relatorio(*m_conexao);
    m_explorer = std::make_unique<ExplorerWindow>(*m_dmrb);
}

void TestReportUi::cleanup()
{
    // The explorer goes first because it was built on m_dmrb; the dialogs are uninstalled before
    // the connection closes, and the directory is removed last, after nothing holds the store
    // open.
    m_explorer.reset();
    m_dmrb.reset();
    UserDialogs::install(nullptr);
    m_conexao.reset();
    m_dir.reset();
}

qint64 TestReportUi::folderId(const QString &name)
{
    // The name is quoted through sqlText, so a name that contains a quote still yields a valid
    // query.
    const ResultSet rows =
        m_conexao->query(QStringLiteral("Select folder_id From rb_folder Where folder_name = %1").arg(sqlText(name)));
    return rows.isEmpty() ? -1 : rows.value(0, QStringLiteral("folder_id")).toLongLong();
}

ResultSet TestReportUi::item(qint64 id)
{
    return m_conexao->query(QStringLiteral("Select * From rb_item Where item_id = %1").arg(id));
}

int TestReportUi::itemRows()
{
    return m_conexao->query(QStringLiteral("Select Count(*) As n From rb_item")).value(0, QStringLiteral("n")).toInt();
}

DesignerWindow *TestReportUi::openDesignerOnNewReport(qint64 *itemId)
{
    QString error;
    if (!m_explorer->execute(&error))
        qFatal("explorer did not open: %s", qPrintable(error));
    m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));
    *itemId = m_explorer->newReport(QStringLiteral("Etiqueta"));
    // Returns the designer opened on the new item's template; designerSaves shows that it deletes
    // itself once closed.
    return m_explorer->design(*itemId);
}

void TestReportUi::listsFoldersAndItems()
{
    const qint64 bandeli = folderId(QStringLiteral("Bandeli"));
    // "Antigos" is a child of the shipped folder, and "Avulsos" gets parent -1, which the explorer
    // lists at the top level. The marked-deleted item inserted next has to stay out of the item
    // list.
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Antigos', %1)").arg(bandeli));
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Avulsos', -1)"));
    // A deleted item stays in the table but not in the list.
    m_conexao->execute(QStringLiteral("Insert Into rb_item (folder_id, item_name, item_size, item_type, modified, "
                                      "deleted) Values (%1, '0_0 Apagado', 0, 1, Getdate(), Getdate())")
                           .arg(bandeli));

    // Two folders that name each other as parent, as another program may
    // leave them: both still shown.
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Ciclo A', -1)"));
    // Ciclo B is made a child of Ciclo A, and then A is pointed at B, so each names the other as
    // parent. The expected tree shows Ciclo A at the top level with Ciclo B under it.
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Ciclo B', %1)")
                           .arg(folderId(QStringLiteral("Ciclo A"))));
    m_conexao->execute(QStringLiteral("Update rb_folder Set parent_id = %1 Where folder_name = 'Ciclo A'")
                           .arg(folderId(QStringLiteral("Ciclo B"))));

    QString error;
    // QVERIFY2 prints the explorer's error text if it fails to open.
    QVERIFY2(m_explorer->execute(&error), qPrintable(error));
    QVERIFY(m_explorer->isVisible());
    QCOMPARE(m_explorer->windowTitle(), TDMrb::CaptionExplorer);
    // The explorer opens at a fixed 600 × 400 with TDMrb's explorer caption.
    QCOMPARE(m_explorer->size(), QSize(600, 400));

    QTreeWidget *folders = m_explorer->folderView();
    // The top-level folders come sorted by name; the shipped folder is the second entry and Ciclo
    // A the third, which is why the children of items 1 and 2 are checked.
    QCOMPARE(texts(folders), QStringList({"Avulsos", "Bandeli", "Ciclo A"}));
    QCOMPARE(texts(folders, folders->topLevelItem(1)), QStringList({"Antigos"}));
    QCOMPARE(texts(folders, folders->topLevelItem(2)), QStringList({"Ciclo B"}));

    QVERIFY(m_explorer->selectFolder(bandeli));
    // Only the three shipped items are listed; "0_0 Apagado" is left out because its deleted
    // column is set.
    QCOMPARE(texts(m_explorer->itemView()),
             QStringList({"1_1 Cupom de venda", "1_2 Pedido", "2_1 Ordem de serviço"}));
    QVERIFY(m_explorer->selectFolder(folderId(QStringLiteral("Avulsos"))));
    // A folder with no items gives an empty list rather than a failure.
    QCOMPARE(m_explorer->itemView()->topLevelItemCount(), 0);
}

void TestReportUi::newFolderAndReportAreStored()
{
    QString error;
    QVERIFY(m_explorer->execute(&error));
    const qint64 bandeli = folderId(QStringLiteral("Bandeli"));
    m_explorer->selectFolder(bandeli);

    // The new folder is made under the current folder, then becomes the current folder, so the
    // report made next lands inside it.
    const qint64 folder = m_explorer->newFolder(QStringLiteral("Etiquetas"));
    QVERIFY(folder >= 0);
    QCOMPARE(m_explorer->currentFolderId(), folder);
    const ResultSet row = m_conexao->query(QStringLiteral("Select * From rb_folder Where folder_id = %1").arg(folder));
    QCOMPARE(row.text(0, QStringLiteral("folder_name")), QStringLiteral("Etiquetas"));
    QCOMPARE(row.value(0, QStringLiteral("parent_id")).toLongLong(), bandeli);

    // The new report goes into the current folder, and the item list is refreshed to show only it.
    const qint64 id = m_explorer->newReport(QStringLiteral("Etiqueta de gôndola"));
    QVERIFY(id >= 0);
    QCOMPARE(texts(m_explorer->itemView()), QStringList({"Etiqueta de gôndola"}));
    const ResultSet stored = item(id);
    QCOMPARE(stored.value(0, QStringLiteral("folder_id")).toLongLong(), folder);
    // A new report gets item_type 1, a modified time and a null deleted column.
    QCOMPARE(stored.value(0, QStringLiteral("item_type")).toInt(), 1);
    QVERIFY(!stored.isNull(0, QStringLiteral("modified")));
    QVERIFY(stored.isNull(0, QStringLiteral("deleted")));
    const QByteArray bytes = stored.bytes(0, QStringLiteral("template"));
    // item_size must equal the length of the stored template bytes.
    QCOMPARE(stored.value(0, QStringLiteral("item_size")).toLongLong(), bytes.size());
    // What the queues need of every template: it loads and has both parameters.
    Report report;
    // The stored bytes must load as a report and carry both parameters the print queues need.
    QVERIFY2(report.loadFromBytes(bytes, &error), qPrintable(error));
    QVERIFY(report.hasParameter(QStringLiteral("Ordem_Registro")));
    QVERIFY(report.hasParameter(QStringLiteral("Reimpressao")));
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestReportUi::rename_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // empty: refused, the old name stays

    QTest::newRow("item") << false << "Cupom" << "Cupom";
    QTest::newRow("item, blanks trimmed") << false << "  Cupom  " << "Cupom";
    // A quote and an SQL comment are kept as part of the name; the later row count of 3 shows that
    // nothing else ran against rb_item.
    QTest::newRow("item, a quote is part of the name") << false << "Cupom d'Ajuda'; Drop Table rb_item --"
                                                       << "Cupom d'Ajuda'; Drop Table rb_item --";
    // Each row that expects refusal leaves stored empty: the rename returns false, one message is
    // shown and the old name stays.
    QTest::newRow("item, name of another item in the folder") << false << "1_2 Pedido" << "";
    QTest::newRow("item, empty") << false << "   " << "";
    // 61 characters are one more than the 60 that rb_item's item_name is declared to hold in
    // explorerRefusesToOpen_data.
    QTest::newRow("item, longer than the column") << false << QString(61, QLatin1Char('x')) << "";
    QTest::newRow("folder") << true << "Modelos" << "Modelos";
    QTest::newRow("folder, quote") << true << "Modelos d'Loja" << "Modelos d'Loja";
    QTest::newRow("folder, empty") << true << "" << "";
}

void TestReportUi::rename()
{
    QFETCH(bool, folder);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QString error;
    QVERIFY(m_explorer->execute(&error));
    const qint64 bandeli = folderId(QStringLiteral("Bandeli"));
    // A folder row renames the shipped folder itself; an item row renames the shipped template
    // "1_1".
    const qint64 id = folder ? bandeli : m_shipped.value(QStringLiteral("1_1"));
    const bool done = folder ? m_explorer->renameFolder(id, name) : m_explorer->renameItem(id, name);

    // Success exactly when a stored name is expected, and exactly one message when the rename is
    // refused.
    QCOMPARE(done, !stored.isEmpty());
    QCOMPARE(m_dialogs.messages.size(), stored.isEmpty() ? 1 : 0);
    // On refusal the old name must still be in the table.
    const QString expected = stored.isEmpty() ? (folder ? "Bandeli" : "1_1 Cupom de venda") : stored;
    const ResultSet row = folder
        ? m_conexao->query(QStringLiteral("Select folder_name As n From rb_folder Where folder_id = %1").arg(id))
        : m_conexao->query(QStringLiteral("Select item_name As n From rb_item Where item_id = %1").arg(id));
    QCOMPARE(row.text(0, QStringLiteral("n")), expected);
    // No row of rb_item was lost or added, whatever the name contained.
    QCOMPARE(itemRows(), 3);
    const QStringList shown = folder ? texts(m_explorer->folderView()) : texts(m_explorer->itemView());
    // The view is refreshed to show the name that is actually stored.
    QVERIFY(shown.contains(expected));
}

void TestReportUi::percentNamesStoredAsWritten_data()
{
    // Each name holds a %n marker like those QString::arg replaces.
    QTest::addColumn<QString>("name");
    // Each once became another name or a broken statement when the values
    // were put in with chained QString::arg.
    QTest::newRow("Vendas %2") << "Vendas %2";
    QTest::newRow("Cupom 50%3") << "Cupom 50%3";
    QTest::newRow("Promo 10%1 off") << "Promo 10%1 off";
    QTest::newRow("Cupom %5") << "Cupom %5";
}

void TestReportUi::percentNamesStoredAsWritten()
{
    QFETCH(QString, name);
    // Goes through ExplorerRepository directly, without the explorer window.
    ExplorerRepository repository(*m_conexao);
    const qint64 folder = repository.addFolder(name, ExplorerRepository::rootParent);
    QCOMPARE(m_conexao->query(QStringLiteral("Select folder_name From rb_folder Where folder_id = %1").arg(folder))
                 .text(0, QStringLiteral("folder_name")),
             name);
    const qint64 id = repository.addItem(folder, name, ExplorerRepository::newReportTemplate(name));
    QCOMPARE(item(id).text(0, QStringLiteral("item_name")), name);
    QCOMPARE(repository.items(folder).size(), 1);

    // A " %1" suffix is added, which a chained arg would replace with a later value.
    repository.renameFolder(folder, name + QStringLiteral(" %1"));
    repository.renameItem(id, name + QStringLiteral(" %1"));
    QCOMPARE(item(id).text(0, QStringLiteral("item_name")), name + QStringLiteral(" %1"));
    QCOMPARE(folderId(name + QStringLiteral(" %1")), folder);
    // The template saved under this id carries the marked name as its own name, and loading it
    // must give that name back unchanged.
    repository.saveTemplate(id, ExplorerRepository::newReportTemplate(name));
    ReportTemplate loaded;
    QString error;
    QVERIFY2(repository.loadTemplate(id, &loaded, &error), qPrintable(error));
    QCOMPARE(loaded.name, name);
    repository.deleteItem(id);
    // The folder's only item was marked deleted just before, and the folder row still goes, so
    // folderId finds nothing and returns -1.
    repository.deleteFolder(folder);
    QCOMPARE(folderId(name + QStringLiteral(" %1")), -1);
}

void TestReportUi::deleteAsks_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");
    // The question's exact text per row; the answer column is what the scripted dialogs return to
    // it.
    QTest::addColumn<QString>("question"); // what it names; "Não" is its default

    const QString item = QStringLiteral("Apagar o relatório \"1_2 Pedido\" da pasta \"Bandeli\"?");
    QTest::newRow("item, yes") << false << false << true << true << item;
    QTest::newRow("item, no") << false << false << false << false << item;
    const QString empty = QStringLiteral("Apagar a pasta \"Vazia\", dentro de \"Bandeli\"?");
    QTest::newRow("empty folder, yes") << true << true << true << true << empty;
    QTest::newRow("empty folder, no") << true << true << false << false << empty;
    // A folder that still holds reports is kept even when the answer is yes, and a message gives
    // the reason.
    QTest::newRow("folder with reports is kept") << true << false << true << false << "Apagar a pasta \"Bandeli\"?";
}

void TestReportUi::deleteAsks()
{
    QFETCH(bool, folder);
    QFETCH(bool, empty);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    QFETCH(QString, question);
    QString error;
    QVERIFY(m_explorer->execute(&error));
    // The queue of answers for questions: the first question asked gets this one.
    m_dialogs.answers = {answer};
    const qint64 item = m_shipped.value(QStringLiteral("1_2"));

    if (folder) {
        m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));
        // For the empty case a folder "Vazia" is made under the shipped folder, which is why the
        // question names that folder as its container.
        const qint64 id = empty ? m_explorer->newFolder(QStringLiteral("Vazia")) : folderId(QStringLiteral("Bandeli"));
        QCOMPARE(m_explorer->deleteFolder(id), deleted);
        // A deleted folder's row is removed outright.
        QCOMPARE(m_conexao->query(QStringLiteral("Select * From rb_folder Where folder_id = %1").arg(id)).isEmpty(),
                 deleted);
        // A folder that holds reports is refused with a reason, not deleted.
        QCOMPARE(m_dialogs.messages.size(), !empty && answer ? 1 : 0);
    } else {
        QCOMPARE(m_explorer->deleteItem(item), deleted);
        // A deleted item keeps its row; only its deleted column gets a value.
        QCOMPARE(!this->item(item).isNull(0, QStringLiteral("deleted")), deleted);
        // The item list drops the item exactly when it was deleted.
        QCOMPARE(texts(m_explorer->itemView()).contains(QStringLiteral("1_2 Pedido")), !deleted);
    }
    // Exactly one question is asked per row, and it must be asked as a risky question as well, the
    // kind whose default is "Não".
    QCOMPARE(m_dialogs.questions, QStringList{question});
    QCOMPARE(m_dialogs.riskyQuestions, m_dialogs.questions);
    // rb_item keeps all three rows in every case.
    QCOMPARE(itemRows(), 3);
}

void TestReportUi::explorerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The expected dialog title is compared as a prefix, since the title may carry more text.
    QTest::addColumn<QString>("dialog"); // the title of the prompt the key opens, empty for none
    QTest::addColumn<QString>("question");
    QTest::newRow("F2 renames the report") << int(Qt::Key_F2) << 0 << "Renomear" << "";
    QTest::newRow("Delete asks, then deletes") << int(Qt::Key_Delete) << 0 << ""
                                               << "Apagar o relatório \"1_1 Cupom de venda\" da pasta \"Bandeli\"?";
    // Ctrl+N opens a name prompt, which the timer below answers with "Recibo", so a fourth item
    // appears.
    QTest::newRow("Ctrl+N makes a new report") << int(Qt::Key_N) << int(Qt::ControlModifier) << "Novo relatório" << "";
    // Enter opens the report's preview prompt, which the timer rejects.
    QTest::newRow("Enter opens the report") << int(Qt::Key_Return) << 0 << "Visualizar relatório" << "";
}

void TestReportUi::explorerKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, dialog);
    QFETCH(QString, question);
    QString error;
    QVERIFY(m_explorer->execute(&error));
    QVERIFY(QTest::qWaitForWindowActive(m_explorer.get()));
    // The shipped template "1_1" is selected and the item view given focus, so the keys act on it.
    m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));
    const qint64 cupom = m_shipped.value(QStringLiteral("1_1"));
    QVERIFY(m_explorer->selectItem(cupom));
    m_explorer->itemView()->setFocus();
    // Delete's question goes through the scripted dialogs and is answered no, so nothing is
    // deleted in that row.
    m_dialogs.answers = {false};

    // The prompt is answered from inside its own loop, as a person would.
    QString seen;
    // A zero timer runs inside the modal dialog's own event loop while keyClick is blocked in that
    // dialog, and acts on whatever modal widget is active then. When the key opens no modal widget
    // the timer finds none and does nothing.
    QTimer::singleShot(0, [&] {
        auto *prompt = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!prompt)
            return;
        seen = prompt->windowTitle();
        // A text prompt gets "Recibo" and is accepted; any other modal dialog is rejected.
        if (auto *input = qobject_cast<QInputDialog *>(prompt)) {
            input->setTextValue(QStringLiteral("Recibo"));
            input->accept();
        } else {
            prompt->reject();
        }
    });
    QTest::keyClick(m_explorer->itemView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Lets the zero timer run in the rows where no modal loop was entered.
    QApplication::processEvents();

    QVERIFY2(dialog.isEmpty() ? seen.isEmpty() : seen.startsWith(dialog), qPrintable(seen));
    // Only Delete asks a scripted question; the other keys ask none.
    QCOMPARE(m_dialogs.questions, question.isEmpty() ? QStringList() : QStringList{question});
    const QStringList shown = texts(m_explorer->itemView());
    if (key == Qt::Key_F2)
        QVERIFY2(shown.contains(QStringLiteral("Recibo")) && !shown.contains(QStringLiteral("1_1 Cupom de venda")),
                 qPrintable(shown.join(QLatin1Char(','))));
    if (key == Qt::Key_N)
        QVERIFY(shown.contains(QStringLiteral("Recibo")));
    // Only Ctrl+N adds a row; Delete was answered no.
    QCOMPARE(itemRows(), key == Qt::Key_N ? 4 : 3);
    // Any designer a key left open is closed, so it does not outlive the slot.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<DesignerWindow *>(w))
            w->close();
}

void TestReportUi::exportThenImportGivesTheSameTemplate()
{
    QString error;
    QVERIFY(m_explorer->execute(&error));
    m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));
    // The file name is "Cupom copiado" plus the template file extension; the import must take the
    // base name as the new item's name.
    const QString path = m_dir->filePath(QStringLiteral("Cupom copiado") + ExplorerTemplateFile::extension);
    QVERIFY(m_explorer->exportItem(m_shipped.value(QStringLiteral("1_1")), path));

    // The import goes into the current folder, the shipped folder, which already holds the
    // exported item.
    const qint64 id = m_explorer->importFile(path);
    QVERIFY(id >= 0);
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(item(id).text(0, QStringLiteral("item_name")), QStringLiteral("Cupom copiado"));
    ReportTemplate original, imported;
    QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &original, &error));
    QVERIFY(TemplateStorage::read(item(id).bytes(0, QStringLiteral("template")), &imported, &error));
    // The parsed templates are compared, so any difference in how the bytes are laid out does not
    // matter.
    QCOMPARE(imported, original);

    // The same file again would give a second item of the same name.
    QCOMPARE(m_explorer->importFile(path), qint64(-1));
    QCOMPARE(m_dialogs.messages.size(), 1);
}

void TestReportUi::damagedImportWritesNothing_data()
{
    // Names of files under data/; the reason is a fragment the single message must contain.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    QTest::newRow("cut off") << "truncated.bandeli-report.json" << "danificado";
    QTest::newRow("another program's file") << "other-program.bandeli-report.json" << "não é um modelo de relatório";
    QTest::newRow("newer version") << "newer-version.bandeli-report.json" << "versão 99";
    QTest::newRow("detail over a view that does not exist") << "unknown-view.bandeli-report.json" << "Nada";
    QTest::newRow("no such file") << "missing.bandeli-report.json" << "não pôde ser lido";
}

void TestReportUi::damagedImportWritesNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(m_explorer->execute(&error));
    m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));

    // QFINDTESTDATA locates the data folder for the test; each damaged file must give -1, one
    // message and no new row.
    QCOMPARE(m_explorer->importFile(QFINDTESTDATA("data/") + file), qint64(-1));
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(m_dialogs.messages.first().contains(reason), qPrintable(m_dialogs.messages.first()));
    // Three rows: a refused import writes nothing.
    QCOMPARE(itemRows(), 3);
}

void TestReportUi::explorerRefusesToOpen_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no rb_folder") << "Drop Table rb_folder" << "rb_folder";
    // rb_item is recreated with the same columns except deleted.
    QTest::newRow("rb_item without deleted")
        << "Drop Table rb_item; Create Table rb_item (item_id int, folder_id int, item_name varchar(60), "
           "item_size int, item_type int, modified datetime, template image)"
        << "rb_item";
    // An empty damage means no repository is set up; the message must name the repository.
    QTest::newRow("no repository connection") << "" << "repositório";
}

void TestReportUi::explorerRefusesToOpen()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    if (damage.isEmpty()) {
        // The explorer is destroyed before m_dmrb is replaced, because it was built on the old
        // TDMrb; the new TDMrb skips Base_Relatorio.
        m_explorer.reset();
        m_dmrb = std::make_unique<TDMrb>(*m_conexao);
        m_explorer = std::make_unique<ExplorerWindow>(*m_dmrb);
    } else {
        m_conexao->execute(damage);
    }
    QString error;
    QVERIFY(!m_explorer->execute(&error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The refused window is never shown.
    QVERIFY(!m_explorer->isVisible());
}

void TestReportUi::designerMouse_data()
{
    QTest::addColumn<bool>("byHandle");
    QTest::addColumn<QPoint>("drag");
    // The heading's rectangle expected after the drag, in millimetres.
    QTest::addColumn<QRectF>("expected");

    // The new report's heading sits at (0, 2) mm, 80 × 6 mm; the page
    // shows 4 pixels per millimetre.
    QTest::newRow("move") << false << QPoint(40, 20) << QRectF(10, 7, 80, 6);
    // A drag of (40, 20) px at 4 px per mm is (10, 5) mm, taking the heading from (0, 2) to (10,
    // 7). A drag of -40 px would put x at -10 mm and is held at the band's left edge, 0.
    QTest::newRow("move left of the band stops at its edge") << false << QPoint(-40, 0) << QRectF(0, 2, 80, 6);
    // From the handle, (20, 8) px is (5, 2) mm added to the size: 80 + 5 = 85 wide and 6 + 2 = 8
    // high, with the top-left unchanged.
    QTest::newRow("resize by the handle") << true << QPoint(20, 8) << QRectF(0, 2, 85, 8);
}

void TestReportUi::designerMouse()
{
    QFETCH(bool, byHandle);
    QFETCH(QPoint, drag);
    QFETCH(QRectF, expected);
    qint64 id = -1;
    DesignerWindow *designer = openDesignerOnNewReport(&id);
    QVERIFY(designer);
    QVERIFY(QTest::qWaitForWindowExposed(designer));
    // "[*]" is Qt's placeholder for the unsaved mark in the title.
    QCOMPARE(designer->windowTitle(), TDMrb::CaptionDesigner + QStringLiteral(" — Etiqueta[*]"));
    QVERIFY(designer->isMaximized());
    QCOMPARE(m_dmrb->designerDatabase(), TDMrb::DesignerDatabase);

    // Band 0 with -1 in place of a group, element 0: the new report's heading.
    const DesignerElementRef heading{{0, -1}, 0};
    DesignerCanvas *canvas = designer->canvas();
    DesignerElementItem *item = canvas->itemFor(heading);
    QVERIFY(item);
    // The heading is selected first so its resize handle exists to be grabbed.
    if (byHandle)
        canvas->select(heading);
    // The grab point is one unit inside the bottom-right corner, where the handle sits, or the
    // centre for a move.
    const QPointF grab = byHandle ? item->rect().bottomRight() - QPointF(1, 1) : item->rect().center();
    // Item coordinates are mapped to the scene and from there to viewport pixels, where the mouse
    // events are sent.
    const QPoint from = canvas->mapFromScene(item->mapToScene(grab));
    QWidget *viewport = canvas->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Two move steps, half way and then the whole drag, before the release.
    QTest::mouseMove(viewport, from + drag / 2);
    QTest::mouseMove(viewport, from + drag);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + drag);

    QCOMPARE(designer->reportTemplate().bands.at(0).elements.at(0).rectMm, expected);
    // A drag held back to the original rectangle counts as no change and leaves the report
    // unmodified.
    QCOMPARE(designer->isModified(), expected != QRectF(0, 2, 80, 6));
    QCOMPARE(designer->isWindowModified(), designer->isModified()); // the unsaved mark in the title
    // The element that was dragged stays selected.
    QCOMPARE(canvas->selectedElement(), heading);
    designer->close();
}

void TestReportUi::borderBoxesEditTheElement_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("offered");
    using K = ReportElement::Kind;
    using S = ReportElement::Side;
    QTest::newRow("label, left") << int(K::Label) << int(S::Left) << true;
    QTest::newRow("field, bottom") << int(K::Field) << int(S::Bottom) << true;
    QTest::newRow("image, top") << int(K::Image) << int(S::Top) << true;
    // A line offers no border boxes.
    QTest::newRow("a line has none") << int(K::Line) << int(S::Right) << false;
}

void TestReportUi::borderBoxesEditTheElement()
{
    QFETCH(int, kind);
    QFETCH(int, side);
    QFETCH(bool, offered);
    // The designer is built on the stack and never shown.
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Bordas")), m_dmrb.get());
    const DesignerElementRef ref = designer.addElement(ReportElement::Kind(kind));
    QVERIFY(ref.isValid());
    // Copies the current template into a local before ref.in, so the returned borders come from
    // that local copy.
    const auto bordersNow = [&] {
        ReportTemplate now = designer.reportTemplate();
        return ref.in(now)->borders;
    };
    QCheckBox *box = designer.propertyPanel()->borderBox(ReportElement::Side(side));
    QVERIFY(box);
    // isVisibleTo is checked against the panel, since the window itself is never shown.
    QCOMPARE(box->isVisibleTo(designer.propertyPanel()), offered);
    if (!offered)
        return;
    QVERIFY(!box->isChecked());
    box->click();
    // One click sets that side alone.
    QCOMPARE(bordersNow(), ReportElement::Borders(ReportElement::Side(side))); // that side alone
    QVERIFY(designer.isModified());
    // Choosing the element again shows the side it has.
    designer.canvas()->select({});
    QVERIFY(!box->isChecked());
    designer.canvas()->select(ref);
    QVERIFY(box->isChecked());
    box->click();
    // A second click clears the side again, leaving no borders.
    QCOMPARE(bordersNow(), ReportElement::Borders());
}

void TestReportUi::designerSaves_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stored");

    // Each row names how the window is left, and whether the edit must be in the database
    // afterwards.
    QTest::newRow("save") << "save" << true;
    QTest::newRow("close, Gravar") << "save on close" << true;
    QTest::newRow("close, Descartar") << "discard" << false;
    QTest::newRow("close, Cancelar") << "cancel" << false;
    QTest::newRow("close, Escape") << "escape" << false;
}

void TestReportUi::designerSaves()
{
    QFETCH(QString, how);
    QFETCH(bool, stored);
    qint64 id = -1;
    QPointer<DesignerWindow> designer = openDesignerOnNewReport(&id);
    QVERIFY(designer);
    // The bytes the explorer stored when the report was made, kept to compare with later.
    const QByteArray before = item(id).bytes(0, QStringLiteral("template"));

    // choosePaper returns false for an unknown paper name.
    QVERIFY(designer->pagePanel()->choosePaper(QStringLiteral("Bobina 80 mm")));
    // Two edits, the paper and a line, each made before the window is left.
    QVERIFY(designer->addElement(ReportElement::Kind::Line).isValid());
    const ReportTemplate edited = designer->reportTemplate();
    QVERIFY(edited.page.isRoll());
    QCOMPARE(edited.page.widthMm, 80.0);

    if (how == QLatin1String("save")) {
        QVERIFY(designer->save());
        QVERIFY(!designer->isModified());
        // A direct save leaves the window unmodified and writes a status message beginning with
        // "Relatório gravado às ".
        QVERIFY(designer->statusBar()->currentMessage().startsWith(QStringLiteral("Relatório gravado às ")));
        designer->close();
    } else {
        static const QHash<QString, int> choices{
            {"save on close", 0}, {"discard", 1}, {"cancel", 2}, {"escape", ScriptedDialogs::escape}};
        m_dialogs.choices = {choices.value(how)};
        designer->close();
        // Closing a modified designer asks exactly one question.
        QCOMPARE(m_dialogs.questions.size(), 1);
    }
    if (how == QLatin1String("cancel") || how == QLatin1String("escape")) {
        // The window stays open with the changes, still unsaved.
        QTest::qWait(0);
        // A cancelled close keeps the window alive, so the QPointer is still set.
        QVERIFY(designer);
        QVERIFY(designer->isVisible());
        QVERIFY(designer->isModified());
        QCOMPARE(designer->reportTemplate(), edited);
        // Nothing was written to the database.
        QCOMPARE(item(id).bytes(0, QStringLiteral("template")), before);
        return;
    }
    // In the other rows the window deletes itself; QTRY_VERIFY polls until it is gone.
    QTRY_VERIFY(designer.isNull()); // it deletes itself once closed

    const ResultSet row = item(id);
    const QByteArray bytes = row.bytes(0, QStringLiteral("template"));
    // item_size is updated to the new byte count.
    QCOMPARE(row.value(0, QStringLiteral("item_size")).toLongLong(), bytes.size());
    ReportTemplate loaded;
    QString error;
    QVERIFY(TemplateStorage::read(bytes, &loaded, &error));
    // A saved edit must load back equal to the edited template; a discarded one leaves the bytes
    // as newReport stored them.
    if (stored)
        QCOMPARE(loaded, edited);
    else
        QCOMPARE(bytes, before);
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestReportUi::undoAndRedoWalkBackToTheSavedBytes()
{
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Desfazer")), m_dmrb.get());
    QByteArray stored;
    // The save handler takes the place of the database write and keeps the bytes
    // TemplateStorage::write makes.
    designer.setSaveHandler([&](const ReportTemplate &report) { stored = TemplateStorage::write(report); });
    QUndoStack *stack = designer.undoStack();
    QVERIFY(designer.pagePanel()->choosePaper(QStringLiteral("Bobina 80 mm")));
    QVERIFY(designer.save());
    const QByteArray saved = stored;
    const int savedIndex = stack->index();
    // The paper choice before the save is the single step on the stack, so the saved state sits at
    // index 1.
    QCOMPARE(savedIndex, 1);

    // One change of each kind, each one step on the stack; the last one
    // deletes the heading with the Delete key's action.
    const auto bytesNow = [&] { return TemplateStorage::write(designer.reportTemplate()); };
    // states[0] is the saved template; each entry after it is the template after one more step.
    QList<QByteArray> states{saved};
    QVERIFY(designer.addElement(ReportElement::Kind::Line).isValid());
    states << bytesNow();
    QVERIFY(designer.bandPanel()->addBand(ReportBand::Kind::Summary).isValid());
    states << bytesNow();
    QVERIFY(designer.pagePanel()->choosePaper(QStringLiteral("A4")));
    states << bytesNow();
    designer.dataPanel()->addView();
    states << bytesNow();
    designer.parameterPanel()->addParameter();
    states << bytesNow();
    // Selects the heading and deletes it with the same function the Delete key's action uses.
    designer.canvas()->select({{0, -1}, 0});
    designer.removeSelectedElement();
    states << bytesNow();
    // One element is left in band 0: the line added first.
    QCOMPARE(designer.reportTemplate().bands.at(0).elements.size(), 1); // the line alone
    QCOMPARE(stack->count(), savedIndex + 6);
    // Seven different byte arrays show that every step changed the template.
    QCOMPARE(QSet<QByteArray>(states.cbegin(), states.cend()).size(), 7); // every step changed something

    // Undo walks back from the second to last state to index 0, comparing bytes at every step.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        stack->undo();
        QCOMPARE(bytesNow(), states.at(i));
    }
    // Back at the saved index the designer counts as unmodified, and the title's mark goes.
    QVERIFY(!designer.isModified()); // back at the saved template
    QVERIFY(!designer.isWindowModified());
    // Redo walks forward through the same states.
    for (int i = 1; i < states.size(); ++i) {
        stack->redo();
        QCOMPARE(bytesNow(), states.at(i));
    }
    QVERIFY(designer.isModified());

    // An edit after an undo drops the steps that were undone.
    stack->undo();
    // A new edit after an undo clears the redo history.
    QVERIFY(designer.addElement(ReportElement::Kind::Rectangle).isValid());
    QVERIFY(!stack->canRedo());
    // After undoing the delete the heading is back, so heading, line and rectangle make three.
    QCOMPARE(designer.reportTemplate().bands.at(0).elements.size(), 3);
}

void TestReportUi::copyPasteAndDuplicate()
{
    DesignerWindow from(ExplorerRepository::newReportTemplate(QStringLiteral("Origem")), m_dmrb.get());
    DesignerWindow into(ExplorerRepository::newReportTemplate(QStringLiteral("Destino")), m_dmrb.get());
    const DesignerElementRef heading{{0, -1}, 0};
    const ReportElement original = from.reportTemplate().bands.at(0).elements.at(0);
    from.canvas()->select(heading);
    // The copy goes to a clipboard that another designer can read from.
    from.copySelected();

    // Into another report's band, one grid step (0.5 mm) right and down
    // of where it was; one undo takes it back.
    into.bandPanel()->addBand(ReportBand::Kind::Summary);
    // The summary band was added to the destination as band 1, and the paste lands there as the
    // current band.
    const QList<DesignerElementRef> pasted = into.paste();
    QCOMPARE(pasted.size(), 1);
    QCOMPARE(pasted.first().band, (DesignerBandRef{1, -1}));
    ReportElement stepped = original;
    // Moved by the default grid step of 0.5 mm on both axes.
    stepped.rectMm.translate(0.5, 0.5);
    QCOMPARE(into.reportTemplate().bands.at(1).elements, QList<ReportElement>{stepped});
    // The pasted elements become the selection.
    QCOMPARE(into.canvas()->selectedElements(), pasted);
    // The summary is 8 mm high, the heading now reaches 8.5 mm: the band grows.
    QCOMPARE(into.reportTemplate().bands.at(1).heightMm, 8.5);
    // One undo takes back the whole paste.
    into.undoStack()->undo();
    QVERIFY(into.reportTemplate().bands.at(1).elements.isEmpty());

    // Duplicate puts a copy one grid step off the original (here 2 mm);
    // cut leaves the copy alone.
    from.canvas()->setGridStepMm(2);
    // With a 2 mm grid the duplicate sits 2 mm right and 2 mm down of the original.
    QCOMPARE(from.duplicateSelected().size(), 1);
    QCOMPARE(from.reportTemplate().bands.at(0).elements.size(), 2);
    ReportElement moved = original;
    moved.rectMm.translate(2, 2);
    QCOMPARE(from.reportTemplate().bands.at(0).elements.at(1), moved);
    // The copy, element 1, is what ends up selected.
    QCOMPARE(from.canvas()->selectedElements(), (QList<DesignerElementRef>{{{0, -1}, 1}}));
    from.canvas()->select(heading);
    // Cutting the original heading leaves the copy alone at index 0.
    from.cutSelected();
    QCOMPARE(from.reportTemplate().bands.at(0).elements, QList<ReportElement>{moved});
    // The other designer can paste what was cut.
    QCOMPARE(into.paste().size(), 1); // what was cut can be pasted
}

void TestReportUi::alignAndDistribute_data()
{
    QTest::addColumn<QString>("action");
    // The three rectangles expected after each action, in selection order.
    QTest::addColumn<QList<QRectF>>("expected");
    // Chosen in this order: A (10, 2, 20 × 4), B (40, 6, 10 × 6), C (5, 12, 30 × 3).
    const QRectF a(10, 2, 20, 4), b(40, 6, 10, 6), c(5, 12, 30, 3);
    QTest::newRow("left") << "left" << QList<QRectF>{{5, 2, 20, 4}, {5, 6, 10, 6}, {5, 12, 30, 3}};
    // The right edge is the largest, B's 40 + 10 = 50, so A moves to 30 and C to 20. For bottom
    // the lowest edge is C's 12 + 3 = 15, so A moves to 11 and B to 9.
    QTest::newRow("right") << "right" << QList<QRectF>{{30, 2, 20, 4}, {40, 6, 10, 6}, {20, 12, 30, 3}};
    QTest::newRow("top") << "top" << QList<QRectF>{{10, 2, 20, 4}, {40, 2, 10, 6}, {5, 2, 30, 3}};
    QTest::newRow("bottom") << "bottom" << QList<QRectF>{{10, 11, 20, 4}, {40, 9, 10, 6}, {5, 12, 30, 3}};
    // Centred on the selection's box, 5..50 with centre 27.5: A goes to 27.5 - 10 = 17.5, B to
    // 22.5 and C to 12.5.
    QTest::newRow("centre") << "centre" << QList<QRectF>{{17.5, 2, 20, 4}, {22.5, 6, 10, 6}, {12.5, 12, 30, 3}};
    // Width and height are taken from the first element chosen, A, which itself stays as it was.
    QTest::newRow("same width as the first") << "width" << QList<QRectF>{a, {40, 6, 20, 6}, {5, 12, 20, 3}};
    QTest::newRow("same height as the first") << "height" << QList<QRectF>{a, {40, 6, 10, 4}, {5, 12, 30, 4}};
    // Across: C (5..35), A (10..30), B (40..50): span 45, widths 60: the
    // outer ones stay, A moves so that the gaps match (-7.5 each).
    QTest::newRow("distribute across") << "across" << QList<QRectF>{{27.5, 2, 20, 4}, b, c};
    // Down: A (2..6), B (6..12), C (12..15): gaps already equal (0).
    QTest::newRow("distribute down") << "down" << QList<QRectF>{a, b, c};
}

void TestReportUi::alignAndDistribute()
{
    QFETCH(QString, action);
    QFETCH(QList<QRectF>, expected);
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Alinhar"));
    // The band is 20 mm high so that all three fit, and the new report's heading is removed so
    // that indexes 0 to 2 are A, B and C.
    report.bands[0].heightMm = 20;
    report.bands[0].elements.clear();
    for (const QRectF &r : {QRectF(10, 2, 20, 4), QRectF(40, 6, 10, 6), QRectF(5, 12, 30, 3)}) {
        ReportElement e;
        e.kind = ReportElement::Kind::Label;
        e.text = QStringLiteral("x");
        e.rectMm = r;
        report.bands[0].elements.append(e);
    }
    DesignerWindow designer(report, m_dmrb.get());
    // The selection order matters: the same-size actions take their size from the first one
    // chosen.
    const QList<DesignerElementRef> three{{{0, -1}, 0}, {{0, -1}, 1}, {{0, -1}, 2}};
    designer.canvas()->selectElements(three);
    QCOMPARE(designer.canvas()->selectedElements(), three);
    using A = DesignerWindow::Alignment;
    if (action == "left") designer.alignSelected(A::Left);
    if (action == "right") designer.alignSelected(A::Right);
    if (action == "top") designer.alignSelected(A::Top);
    if (action == "bottom") designer.alignSelected(A::Bottom);
    if (action == "centre") designer.alignSelected(A::CenterHorizontal);
    if (action == "width") designer.sameSizeSelected(Qt::Horizontal);
    if (action == "height") designer.sameSizeSelected(Qt::Vertical);
    if (action == "across") designer.distributeSelected(Qt::Horizontal);
    if (action == "down") designer.distributeSelected(Qt::Vertical);
    QList<QRectF> rects;
    for (const ReportElement &e : designer.reportTemplate().bands.at(0).elements)
        rects << e.rectMm;
    QCOMPARE(rects, expected);
    // Every action keeps the selection.
    QCOMPARE(designer.canvas()->selectedElements(), three); // still chosen for the next step
    // Distributing down changes nothing, so the report stays unmodified.
    QCOMPARE(designer.isModified(), expected != QList<QRectF>({{10, 2, 20, 4}, {40, 6, 10, 6}, {5, 12, 30, 3}}));
}

void TestReportUi::snapAndArrowKeys_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QPointF>("dropped");
    // A drag of 10.5 mm to the right and 3.5 mm down, on a 2 mm grid.
    QTest::newRow("snap on: the grid") << true << QPointF(10, 6);
    QTest::newRow("snap off: 0.1 mm") << false << QPointF(10.5, 5.5);
}

void TestReportUi::snapAndArrowKeys()
{
    QFETCH(bool, snap);
    QFETCH(QPointF, dropped);
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Grade")), m_dmrb.get());
    // Shown, because real mouse events need an exposed viewport.
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    DesignerCanvas *canvas = designer.canvas();
    canvas->setGridStepMm(2);
    canvas->setSnapToGrid(snap);
    const DesignerElementRef heading{{0, -1}, 0};
    const auto rect = [&] { return designer.reportTemplate().bands.at(0).elements.at(0).rectMm; };

    // The heading sits at (0, 2) mm; the page shows 4 pixels per millimetre.
    DesignerElementItem *item = canvas->itemFor(heading);
    const QPoint from = canvas->mapFromScene(item->mapToScene(item->rect().center()));
    const QPoint drag(42, 14);
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas->viewport(), from + drag / 2);
    QTest::mouseMove(canvas->viewport(), from + drag);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, {}, from + drag);
    QCOMPARE(rect().topLeft(), dropped);

    // An arrow key moves by one grid step, with Shift by 0.1 mm; presses in
    // a row are one step to undo.
    canvas->setFocus();
    const int steps = designer.undoStack()->count();
    // A plain Right arrow moves one grid step, 2 mm.
    QTest::keyClick(canvas, Qt::Key_Right);
    QCOMPARE(rect().x(), dropped.x() + 2);
    // Five Shift+Left presses move 0.5 mm back: 2 - 0.5 = 1.5 from the drop point.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(rect().x(), dropped.x() + 1.5);
    // The whole run of key presses is one undo step.
    QCOMPARE(designer.undoStack()->count(), steps + 1);

    // Moved past the band's bottom, the band grows to hold the element.
    const double bandHeight = designer.reportTemplate().bands.at(0).heightMm;
    // Four Down presses of 2 mm each move the element past the band's bottom.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(canvas, Qt::Key_Down);
    QVERIFY(rect().bottom() > 12);
    // The band grows to the element's bottom, and keeps its height if that is already larger.
    QCOMPARE(designer.reportTemplate().bands.at(0).heightMm, qMax(bandHeight, rect().bottom()));
    designer.undoStack()->undo();
    // One undo takes back the moves and the band's growth together.
    QCOMPARE(designer.reportTemplate().bands.at(0).heightMm, bandHeight);
}

void TestReportUi::fieldDraggedFromTheListIsBound()
{
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Campos"));
    // A view named "Pastas" with its SQL and no master view.
    report.dataViews = {{QStringLiteral("Pastas"), QStringLiteral("Select folder_id, folder_name From rb_folder"), {}}};
    DesignerWindow designer(report, m_dmrb.get());
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    // The field list shows the view as a top-level entry with its columns below it, in the order
    // the query gives them.
    designer.refreshFieldList();
    QTreeWidget *list = designer.fieldList();
    QCOMPARE(texts(list), QStringList{"Pastas"});
    QCOMPARE(texts(list, list->topLevelItem(0)), (QStringList{"folder_id", "folder_name"}));

    // Drag "folder_name" and drop it on the title band, 20 mm from the
    // left and 6 mm from the top.
    QTreeWidgetItem *column = list->topLevelItem(0)->child(1);
    // The drag's data comes from the tree's own model, and the events are built by hand instead of
    // through a platform drag; unique_ptr owns the data.
    std::unique_ptr<QMimeData> data(list->model()->mimeData({list->indexFromItem(column)}));
    QVERIFY(data);
    DesignerCanvas *canvas = designer.canvas();
    DesignerElementItem *heading = canvas->itemFor({{0, -1}, 0});
    // The band's top-left in scene units, read from the heading's parent item; pxPerMm turns the
    // (20, 6) mm drop point into scene units.
    const QPointF bandTopLeft = heading->parentItem()->scenePos();
    const QPoint at = canvas->mapFromScene(bandTopLeft + QPointF(20, 6) * DesignerCanvas::pxPerMm);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas->viewport(), &enter);
    // The canvas accepts the entering drag.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(canvas->viewport(), &drop);

    const QList<ReportElement> elements = designer.reportTemplate().bands.at(0).elements;
    QCOMPARE(elements.size(), 2);
    const ReportElement &field = elements.at(1);
    // The drop makes a new Field element bound to the dragged view and column, placed at the drop
    // point.
    QCOMPARE(field.kind, ReportElement::Kind::Field);
    QCOMPARE(field.dataView, QStringLiteral("Pastas"));
    QCOMPARE(field.column, QStringLiteral("folder_name"));
    QCOMPARE(field.rectMm.topLeft(), QPointF(20, 6));
    // The new field, element 1, is selected.
    QCOMPARE(canvas->selectedElement(), (DesignerElementRef{{0, -1}, 1}));
    QVERIFY(designer.isModified());
}

void TestReportUi::sampleValuesReplaceFormulas()
{
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Amostra"));
    // The parameter's default value is the shipped folder's name, which the sample values use.
    report.parameters.append({QStringLiteral("Pasta"), ReportParameter::Type::Text, QStringLiteral("Bandeli")});
    report.dataViews = {{QStringLiteral("P"),
                         QStringLiteral("Select folder_name, folder_id From rb_folder Where folder_name = :Pasta"), {}}};
    ReportElement field;
    field.kind = ReportElement::Kind::Field;
    field.dataView = QStringLiteral("P");
    field.column = QStringLiteral("folder_name");
    ReportElement expression;
    expression.kind = ReportElement::Kind::Expression;
    expression.expression = QStringLiteral("Upper(P.folder_name) & ' / ' & @Pasta");
    ReportElement broken = expression;
    broken.expression = QStringLiteral("Coalesce(P.no_such_column, 'nada')");
    DesignerWindow designer(report, m_dmrb.get());
    QCOMPARE(designer.sampleText(field), QStringLiteral("Bandeli"));
    QCOMPARE(designer.sampleText(expression), QStringLiteral("BANDELI / Bandeli"));
    // A missing column reads as null, so Coalesce falls back to 'nada' instead of failing.
    QCOMPARE(designer.sampleText(broken), QStringLiteral("nada")); // a missing column reads as null
    // The new report's heading shows the report's name as its sample.
    QCOMPARE(designer.sampleText(report.bands.at(0).elements.at(0)), QStringLiteral("Amostra"));
    // A condition false for the document shown leaves the element empty, as on paper.
    ReportElement conditional = field;
    conditional.visibleWhen = QStringLiteral("P.folder_id < 0");
    // When its visibleWhen condition is false, the element's sample text is empty.
    QCOMPARE(designer.sampleText(conditional), QString());
    conditional.visibleWhen = QStringLiteral("@Pasta = 'Bandeli'");
    QCOMPARE(designer.sampleText(conditional), QStringLiteral("Bandeli"));

    designer.setShowSamples(true);
    QVERIFY(designer.showsSamples());
    designer.setShowSamples(false);
    QVERIFY(!designer.showsSamples());
}

void TestReportUi::receiptEditedInTheDesignerPrintsTheChanges()
{
    if (!PdfText::available())
        QSKIP("poppler-utils (pdftotext, pdfinfo) not installed");
    StoreFixture store;
    // A sale whose Ordem is 4711 with one line; the report below is run for it.
    store.addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90}});
    ReportTemplate receipt;
    QString error;
    QVERIFY2(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &receipt, &error), qPrintable(error));
    DesignerWindow designer(receipt, m_dmrb.get());
    ReportTemplate saved;
    designer.setSaveHandler([&](const ReportTemplate &report) { saved = report; });
    DesignerCanvas *canvas = designer.canvas();
    DesignerPropertyPanel *panel = designer.propertyPanel();
    // Finds the first top-level band (no group) of that kind in display order, or an invalid ref
    // when there is none.
    const auto bandOf = [&](ReportBand::Kind kind) {
        for (const DesignerBandRef &ref : DesignerBandRef::displayOrder(designer.reportTemplate()))
            if (ref.child < 0 && designer.reportTemplate().bands.at(ref.band).kind == kind)
                return ref;
        return DesignerBandRef();
    };
    // References to every element of a band, in stored order.
    const auto allIn = [&](const DesignerBandRef &band) {
        QList<DesignerElementRef> refs;
        for (int i = 0; i < designer.reportTemplate().bands.at(band.band).elements.size(); ++i)
            refs.append({band, i});
        return refs;
    };
    const DesignerBandRef title = bandOf(ReportBand::Kind::Title);
    const DesignerBandRef lines = bandOf(ReportBand::Kind::Detail);

    // The header's caption, typed into the property panel.
    canvas->select(DesignerElementRef{title, 1});
    // Element 1 of the title band holds the caption that is replaced.
    QCOMPARE(panel->textEdit()->text(), QStringLiteral("CUPOM DE VENDA"));
    panel->textEdit()->selectAll();
    // selectAll first, so the typed text replaces the caption instead of being added to it.
    QTest::keyClicks(panel->textEdit(), QStringLiteral("COMPROVANTE DE COMPRA"));

    // Room for a logo: everything in the title band goes 12 mm down with
    // the arrow keys (the band grows), then an image goes on top.
    canvas->setGridStepMm(4);
    canvas->selectElements(allIn(title));
    canvas->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(canvas, Qt::Key_Down);
    // The new image goes into the title band.
    canvas->setCurrentBand(title);
    const DesignerElementRef logo = designer.addElement(ReportElement::Kind::Image);
    QVERIFY(logo.isValid());
    // A 200 × 100 picture, twice as wide as high; the element must keep that ratio both when saved
    // and when printed.
    QImage picture(200, 100, QImage::Format_RGB32); // 2:1
    picture.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QVERIFY(panel->setImageData(png));

    // The lines' font, two points larger.
    canvas->selectElements(allIn(lines));
    // Two steps of one point each; since the description prints at 10 pt, the lines started at 8.
    designer.growFontSelected(1);
    designer.growFontSelected(1);
    QVERIFY(designer.save());

    QCOMPARE(saved.bands.at(title.band).heightMm, 38 + 12.0 - 0.5); // the last line stood at 37.5
    const ReportElement image = saved.bands.at(title.band).elements.last();
    // Setting the image data shapes the element to the picture's proportions.
    QCOMPARE(image.rectMm.width() / image.rectMm.height(), 2.0);

    Report report;
    QVERIFY2(report.setDefinition(saved, &error), qPrintable(error));
    QVERIFY(report.setParameter(QStringLiteral("Ordem_Registro"), QStringLiteral("4711"), &error));
    QVERIFY(report.setParameter(QStringLiteral("Reimpressao"), false, &error));
    // A fixed time is given to render, so the output does not depend on the clock.
    const RenderedDocument doc = report.render(&store.conexao, QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    QCOMPARE(doc.pages.size(), 1);
    const QString pdf = store.path(QStringLiteral("cupom.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PdfOutput::toBytes(doc));
    file.close();
    const QString text = PdfText::text(pdf);
    // The PDF text shows the new caption and the sale's line, and no longer the old caption.
    QVERIFY2(text.contains(QStringLiteral("COMPROVANTE DE COMPRA")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("CUPOM DE VENDA")));
    QVERIFY(text.contains(QStringLiteral("Café torrado 500g")));

    // On the page: the logo above the store's name, in its proportions;
    // the line's description in 10 pt.
    const RenderedItem *logoItem = nullptr;
    const RenderedItem *storeName = nullptr;
    const RenderedItem *description = nullptr;
    // The image, the store name and the line's description are picked out of the rendered items.
    for (const RenderedItem &item : doc.pages.at(0).items) {
        if (item.kind == RenderedItem::Kind::Image)
            logoItem = &item;
        if (item.text == QStringLiteral("Loja Centro"))
            storeName = &item;
        if (item.text == QStringLiteral("Café torrado 500g"))
            description = &item;
    }
    QVERIFY(logoItem && storeName && description);
    // The image ends at or above the top of the store name.
    QVERIFY(logoItem->rectMm.bottom() <= storeName->rectMm.top());
    QCOMPARE(logoItem->rectMm.width() / logoItem->rectMm.height(), 2.0);
    QCOMPARE(description->font.pointSizeF(), 10.0);
}

void TestReportUi::groupBandsAreEditable()
{
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Grupos"));
    report.dataViews = {{QStringLiteral("Pastas"), QStringLiteral("Select folder_id, folder_name From rb_folder"), {}}};
    ReportBand detail;
    detail.kind = ReportBand::Kind::Detail;
    detail.dataView = QStringLiteral("Pastas");
    report.bands.append(detail);
    DesignerWindow designer(report, m_dmrb.get());
    DesignerBandPanel *bands = designer.bandPanel();
    // Band 1 with -1 in place of a group: the detail itself.
    const DesignerBandRef detailRef{1, -1};

    // Not on the title: only details have groups.
    bands->setCurrentBand({0, -1});
    // A title band cannot take a group, so an invalid ref comes back.
    QVERIFY(!bands->addGroup(QStringLiteral("folder_name")).isValid());
    bands->setCurrentBand(detailRef);
    const DesignerBandRef header = bands->addGroup(QStringLiteral("folder_name"));
    // Band 1, group 0, header; true in the last place would be the footer.
    QCOMPARE(header, (DesignerBandRef{1, -1, 0, false}));
    QCOMPARE(DesignerBandRef::displayOrder(designer.reportTemplate()),
             (QList<DesignerBandRef>{{0, -1}, {1, -1, 0, false}, {1, -1}, {1, -1, 0, true}}));
    // The new header becomes the current band, so the element added next goes into it.
    QCOMPARE(designer.canvas()->currentBand(), header);

    // A field put into the group's header is bound to the detail's view.
    const DesignerElementRef field = designer.addElement(ReportElement::Kind::Field);
    QCOMPARE(field.band, header);
    const ReportGroup group = designer.reportTemplate().bands.at(1).groups.at(0);
    QCOMPARE(group.column, QStringLiteral("folder_name"));
    QCOMPARE(group.header.elements.size(), 1);
    // A field added to the header is bound to the detail's view, "Pastas".
    QCOMPARE(group.header.elements.at(0).dataView, QStringLiteral("Pastas"));

    // Removing the footer removes the group; undo brings it back whole.
    bands->removeBand({1, -1, 0, true});
    // Removing the footer removes the whole group, header included.
    QVERIFY(designer.reportTemplate().bands.at(1).groups.isEmpty());
    designer.undoStack()->undo();
    // One undo brings the group back equal to what it was, the header's field included.
    QCOMPARE(designer.reportTemplate().bands.at(1).groups, QList<ReportGroup>{group});
}

void TestReportUi::trialRun_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::addColumn<bool>("ran");

    const QStringList shippedNames{"1_1 Cupom de venda", "1_2 Pedido", "2_1 Ordem de serviço"};
    QTest::newRow("parameter bound") << "Bandeli" << 0 << QStringList{"Bandeli"} << true;
    QTest::newRow("detail follows its master's first row") << "Bandeli" << 1 << shippedNames << true;
    // The quote stays inside the bound value, so no folder matches: the run succeeds with no rows.
    QTest::newRow("a quote in a value stays a value") << "x' Or 1 = 1 --" << 0 << QStringList{} << true;
    // E's query fails; runTrial returns false and the error is shown in the panel's message
    // instead of being thrown.
    QTest::newRow("statement error is shown, not thrown") << "Bandeli" << 2 << QStringList{} << false;
}

void TestReportUi::trialRun()
{
    QFETCH(QString, parameter);
    QFETCH(int, view);
    QFETCH(QStringList, firstColumn);
    QFETCH(bool, ran);
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Pastas"));
    report.parameters.append({QStringLiteral("Pasta"), ReportParameter::Type::Text, parameter});
    report.dataViews = {
        {QStringLiteral("P"), QStringLiteral("Select folder_name, folder_id From rb_folder Where folder_name = :Pasta"), {}},
        {QStringLiteral("I"),
         QStringLiteral("Select item_name From rb_item Where folder_id = :P.folder_id Order By item_name"),
         QStringLiteral("P")},
        {QStringLiteral("E"), QStringLiteral("Select nothing From no_such_table"), {}}};
    DesignerWindow designer(report, m_dmrb.get());
    DesignerDataPanel *panel = designer.dataPanel();

    // runTrial returns whether the view's query ran.
    QCOMPARE(panel->runTrial(view), ran);
    QStringList shown;
    for (int r = 0; r < panel->trialTable()->rowCount(); ++r)
        shown << panel->trialTable()->item(r, 0)->text();
    QCOMPARE(shown, firstColumn);
    // The message label has text in every case, success or failure.
    QVERIFY(!panel->trialMessage()->text().isEmpty());
    // A trial run writes nothing, whatever the parameter held.
    QCOMPARE(m_conexao->query(QStringLiteral("Select Count(*) As n From rb_item")).value(0, "n").toInt(), 3);
}

void TestReportUi::livePreviewDrawsOrTellsWhy()
{
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Prévia"));
    DesignerWindow designer(report, m_dmrb.get());
    designer.refreshPreview();
    QVERIFY2(!designer.previewImage().isNull(), qPrintable(designer.previewError()));
    // A white page with the heading's ink on it.
    const QImage image = designer.previewImage().convertToFormat(QImage::Format_RGB32);
    bool ink = false;
    // Looks for any dark pixel, gray below 128, to show that the heading was drawn.
    for (int y = 0; y < image.height() && !ink; ++y)
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
    QVERIFY(ink);

    // A field over a view that does not exist cannot be laid out.
    const DesignerElementRef ref = designer.addElement(ReportElement::Kind::Field);
    QVERIFY(ref.isValid());
    designer.refreshPreview();
    QVERIFY(designer.previewImage().isNull());
    QVERIFY(!designer.previewError().isEmpty());
}

void TestReportUi::livePreviewFitsItsDock()
{
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Largura")), m_dmrb.get());
    designer.showNormal();
    designer.resize(1200, 800);
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    // The preview's dock is found by its object name and raised, so it is the tab on view.
    auto *dock = designer.findChild<QDockWidget *>(QStringLiteral("previewDock"));
    QVERIFY(dock);
    dock->raise();
    QList<int> drawn;
    for (int width : {260, 480}) {
        // The dock is set first 260 and then 480 px wide.
        designer.resizeDocks({dock}, {width}, Qt::Horizontal);
        // A zero wait lets the new width settle before the preview is drawn again.
        QTest::qWait(0);
        designer.refreshPreview();
        const int inside = dock->widget()->width();
        const int image = designer.previewImage().width();
        // The page fills the dock's width, short of a scroll bar's room.
        QVERIFY2(image <= inside && image >= inside - 40, qPrintable(QStringLiteral("%1 in %2").arg(image).arg(inside)));
        drawn << image;
    }
    // A dock 220 px wider must give a picture more than 100 px wider.
    QVERIFY(drawn.at(1) > drawn.at(0) + 100);
    QVERIFY(designer.previewError().isEmpty());
}

void TestReportUi::toolbarStaysPutThroughUndo()
{
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Barra")), m_dmrb.get());
    designer.showNormal();
    designer.resize(1200, 700);
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    auto *tools = designer.findChild<QToolBar *>(QStringLiteral("designerTools"));
    QVERIFY(tools);
    // Snapshot of each toolbar button's text and geometry, for the actions that have a widget.
    const auto geometry = [&] {
        QList<QPair<QString, QRect>> buttons;
        for (QAction *action : tools->actions())
            if (QWidget *w = tools->widgetForAction(action))
                buttons.append({action->text(), w->geometry()});
        return buttons;
    };
    // Finds an action by its text, or returns null.
    const auto button = [&](const QString &text) {
        for (QAction *action : tools->actions())
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    // A zero wait lets the toolbar's layout settle before the first snapshot.
    QTest::qWait(0);
    const auto before = geometry();
    QAction *undo = button(QStringLiteral("Desfazer"));
    // A fresh designer has nothing to undo.
    QVERIFY(undo && !undo->isEnabled());

    // A step with a long name, then undo it from the toolbar: no button
    // moves, and the name is in the tip and in the Editar menu.
    QVERIFY(designer.addElement(ReportElement::Kind::Rectangle).isValid());
    // The heading and the new rectangle are aligned together, which adds a second step.
    designer.canvas()->selectElements({{{0, -1}, 0}, {{0, -1}, 1}});
    designer.alignSelected(DesignerWindow::Alignment::CenterHorizontal);
    QTest::qWait(0);
    // Changing the undo text must not move any button.
    QCOMPARE(geometry(), before);
    QVERIFY(undo->isEnabled());
    // The tooltip names the step and the shortcut; the Editar menu's first entry names the step
    // too.
    QCOMPARE(undo->toolTip(), QStringLiteral("Desfazer: alinhar elementos (Ctrl+Z)"));
    QMenu *edit = nullptr;
    for (QAction *menu : designer.menuBar()->actions())
        if (menu->text() == QStringLiteral("&Editar"))
            edit = menu->menu();
    QVERIFY(edit);
    QCOMPARE(edit->actions().value(0)->text(), QStringLiteral("Desfazer alinhar elementos"));

    undo->trigger();
    QTest::qWait(0);
    QCOMPARE(geometry(), before);
    // After one undo, the undo tooltip names the insertion and the redo tooltip the alignment.
    QCOMPARE(undo->toolTip(), QStringLiteral("Desfazer: inserir elemento (Ctrl+Z)"));
    QCOMPARE(button(QStringLiteral("Refazer"))->toolTip(), QStringLiteral("Refazer: alinhar elementos (Ctrl+Y)"));
    undo->trigger();
    QTest::qWait(0);
    QCOMPARE(geometry(), before);
    // Two undos bring the designer back to an unmodified, empty stack.
    QVERIFY(!undo->isEnabled());
    QVERIFY(!designer.isModified());
}

void TestReportUi::newElementsGoWhereThereIsRoom()
{
    // The heading fills the title band's width at 2..8 mm of its 12 mm.
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Lugar")), m_dmrb.get());
    const auto rectOf = [&](const DesignerElementRef &ref) { return ref.in(designer.reportTemplate())->rectMm; };
    const DesignerElementRef first = designer.addElement(ReportElement::Kind::Label);
    // On A4 the new 40 × 5 mm label goes beside the 80 mm heading, at x 80 and the band's top.
    QCOMPARE(rectOf(first), QRectF(80, 0, 40, 5)); // beside the heading on A4
    QVERIFY(designer.pagePanel()->choosePaper(QStringLiteral("Bobina 80 mm")));
    // On the roll nothing is beside the heading: under it, and the band grows.
    const DesignerElementRef second = designer.addElement(ReportElement::Kind::Label);
    // On the roll there is no room beside it, so the label goes under the heading's bottom at 8
    // mm, and the band grows to 8 + 5 = 13.
    QCOMPARE(rectOf(second), QRectF(0, 8, 40, 5));
    QCOMPARE(designer.reportTemplate().bands.at(0).heightMm, 13.0);
    // The new label becomes the selection.
    QCOMPARE(designer.canvas()->selectedElement(), second);
}

void TestReportUi::saveListsWhatWillNotPrintAndSaves()
{
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Largura")), m_dmrb.get());
    ReportTemplate stored;
    designer.setSaveHandler([&](const ReportTemplate &report) { stored = report; });
    QVERIFY(designer.save());
    // The new report on A4 saves without a warning.
    QCOMPARE(designer.saveWarning(), QString());

    // On an 80 mm roll the 80 mm heading runs past the 67.3 mm of print,
    // and so does a copy moved beside it.
    QVERIFY(designer.pagePanel()->choosePaper(QStringLiteral("Bobina 80 mm")));
    designer.canvas()->select({{0, -1}, 0});
    // The copy sits one default grid step, 0.5 mm, off the heading, so each of them is too wide
    // for the roll and the two overlap.
    designer.duplicateSelected();
    QVERIFY(designer.save());
    QCOMPARE(designer.saveWarning(), QStringLiteral("2 elementos passam da largura útil da bobina; 2 elementos se sobrepõem"));
    QVERIFY(designer.statusBar()->currentMessage().endsWith(
        QStringLiteral("Atenção: 2 elementos passam da largura útil da bobina; 2 elementos se sobrepõem.")));
    // The warning does not block the save: the stored template equals the one in the window.
    QCOMPARE(stored, designer.reportTemplate()); // saved all the same
    QVERIFY(m_dialogs.messages.isEmpty());
    // Framed on the page, with the reason on the mouse.
    DesignerElementItem *item = designer.canvas()->itemFor({{0, -1}, 1});
    // The copy, element 1, carries the reason as its problem text.
    QVERIFY(item->problem().contains(QStringLiteral("largura útil da bobina")));

    // Narrowed to fit, the frame goes.
    designer.canvas()->selectElements({{{0, -1}, 0}});
    // Removing the heading leaves the copy as element 0; at x 0.5 and 60 mm wide it ends at 60.5,
    // inside 67.3, so the warning and the problem text are cleared.
    designer.removeSelectedElement();
    designer.canvas()->select({{0, -1}, 0});
    designer.propertyPanel()->widthBox()->setValue(60);
    QVERIFY(designer.save());
    QCOMPARE(designer.saveWarning(), QString());
    QCOMPARE(designer.canvas()->itemFor({{0, -1}, 0})->problem(), QString());
}

void TestReportUi::severalElementsEditedAtOnce()
{
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Vários"));
    report.bands[0].heightMm = 30;
    ReportElement label;
    label.kind = ReportElement::Kind::Label;
    label.text = QStringLiteral("Total");
    label.rectMm = QRectF(0, 10, 30, 5);
    ReportElement amount = label;
    amount.kind = ReportElement::Kind::Expression;
    amount.expression = QStringLiteral("1234.5");
    amount.rectMm = QRectF(30, 10, 30, 5);
    ReportElement frame;
    frame.kind = ReportElement::Kind::Rectangle;
    frame.rectMm = QRectF(0, 9, 60, 7);
    report.bands[0].elements << label << amount << frame;
    DesignerWindow designer(report, m_dmrb.get());
    DesignerPropertyPanel *panel = designer.propertyPanel();
    // Elements 1 and 2 are the label and the amount; element 0 is the new report's heading, and
    // element 3 is the frame.
    const QList<DesignerElementRef> texts{{{0, -1}, 1}, {{0, -1}, 2}};
    designer.canvas()->selectElements(texts);
    // The panel edits both chosen elements at once.
    QCOMPARE(panel->elements().size(), 2);
    // What both have is offered; the text of one alone is not.
    QVERIFY(panel->offers(panel->boldBox()));
    // Text belongs to the label alone, so it is not offered.
    QVERIFY(!panel->offers(panel->textEdit()));
    QVERIFY(!panel->offers(panel->formatBox())); // a label has no format

    panel->boldBox()->click();
    panel->pointSizeBox()->setValue(14);
    panel->setColor(QColor(0x20, 0x40, 0x80));
    for (const DesignerElementRef &ref : texts) {
        const ReportElement *e = ref.in(designer.reportTemplate());
        // Weight 700 is bold.
        QCOMPARE(e->font.weight, 700);
        QCOMPARE(e->font.pointSize, 14.0);
        QCOMPARE(e->color, QColor(0x20, 0x40, 0x80));
    }
    // Each element keeps what was not edited.
    QCOMPARE(texts.at(0).in(designer.reportTemplate())->text, QStringLiteral("Total"));
    // Each element keeps its own text and rectangle.
    QCOMPARE(texts.at(1).in(designer.reportTemplate())->rectMm, QRectF(30, 10, 30, 5));

    // With the frame chosen too, the font is no longer shared; the colour is.
    designer.canvas()->selectElements({texts.at(0), texts.at(1), {{0, -1}, 3}});
    // With a rectangle chosen as well, the font is no longer shared by all three, but the colour
    // still is.
    QVERIFY(!panel->offers(panel->boldBox()));
    QVERIFY(panel->offers(panel->colorButton()));
    panel->setColor(Qt::red);
    QCOMPARE(DesignerElementRef({{0, -1}, 3}).in(designer.reportTemplate())->color, QColor(Qt::red));
    // Each edit is a step; undo takes back the last one on every element.
    designer.undoStack()->undo();
    for (const DesignerElementRef &ref : texts)
        QCOMPARE(ref.in(designer.reportTemplate())->color, QColor(0x20, 0x40, 0x80));
}

void TestReportUi::formatsByNameWithExample_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("example");
    // Each row gives the name chosen in the box, the pattern typed if any, the value stored in the
    // element's format, and the example the panel shows.
    QTest::newRow("Moeda") << "Moeda" << "" << "money" << "Moeda: R$ 1.234,56";
    QTest::newRow("Quantidade") << "Quantidade" << "" << "quantity" << "Quantidade: 1.234,567";
    QTest::newRow("Data") << "Data" << "" << "date" << "Data: 13/12/2026";
    QTest::newRow("a pattern of dates") << "Personalizado" << "dd/MM/yyyy HH:mm" << "dd/MM/yyyy HH:mm"
                                        << "Exemplo: 13/12/2026 14:30";
    QTest::newRow("a pattern of numbers") << "Personalizado" << "#.##0,000" << "#.##0,000" << "Exemplo: 1.234,560";
    QTest::newRow("a pattern that means nothing") << "Personalizado" << "xyz" << "xyz"
                                                  << "\"xyz\" não é um formato: use nomes como dd/MM/yyyy HH:mm ou #.##0,000";
}

void TestReportUi::formatsByNameWithExample()
{
    QFETCH(QString, choice);
    QFETCH(QString, pattern);
    QFETCH(QString, stored);
    QFETCH(QString, example);
    // A fixed clock makes the date examples the same on every run.
    FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 30)));
    Clock::install(&clock);
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Formatos")), m_dmrb.get());
    const DesignerElementRef ref = designer.addElement(ReportElement::Kind::Expression);
    DesignerPropertyPanel *panel = designer.propertyPanel();
    QVERIFY(panel->offers(panel->formatBox()));
    // The pattern field is offered only for the "Personalizado" choice.
    QVERIFY(!panel->offers(panel->patternEdit()));
    panel->formatBox()->setCurrentIndex(panel->formatBox()->findText(choice));
    if (!pattern.isEmpty()) {
        QVERIFY(panel->patternEdit()->isVisibleTo(panel));
        QTest::keyClicks(panel->patternEdit(), pattern);
    }
    // Named formats are stored as short keys such as "money"; a pattern is stored as typed.
    QCOMPARE(ref.in(designer.reportTemplate())->format, stored);
    // A pattern that formats nothing shows a hint instead of an example.
    QCOMPARE(panel->formatExample()->text(), example);
    // The stored format shows again under its name when chosen anew.
    designer.canvas()->select({});
    designer.canvas()->select(ref);
    // Choosing the element again puts the stored format back under its name, and the pattern back
    // in its field.
    QCOMPARE(panel->formatBox()->currentText(), choice);
    QCOMPARE(panel->patternEdit()->text(), pattern);
    Clock::install(nullptr);
}

void TestReportUi::refusedBarcodeShowsTheReasonOnThePage()
{
    // Barcodes need libzint; builds without it skip the slot.
    if (!Barcode::available())
        QSKIP("built without libzint");
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Códigos")), m_dmrb.get());
    ReportTemplate saved;
    designer.setSaveHandler([&](const ReportTemplate &report) { saved = report; });
    const DesignerElementRef ref = designer.addElement(ReportElement::Kind::Barcode);
    QVERIFY(ref.isValid());
    DesignerPropertyPanel *panel = designer.propertyPanel();
    QVERIFY(panel->offers(panel->symbologyBox()));
    panel->symbologyBox()->setCurrentIndex(panel->symbologyBox()->findText(QStringLiteral("EAN-13")));
    QLineEdit *expression = panel->expressionEdit();
    // A new barcode starts with the expression @Ordem_Registro.
    QCOMPARE(expression->text(), QStringLiteral("@Ordem_Registro"));
    // A formula is drawn with a stand-in the code takes.
    DesignerElementItem *item = designer.canvas()->itemFor(ref);
    // An expression that uses a parameter is drawn without a barcode error.
    QCOMPARE(item->barcodeError(), QString());

    // A fixed number with a wrong check digit: the library's reason on the element.
    expression->selectAll();
    QTest::keyClicks(expression, QStringLiteral("'7891234567890'"));
    item = designer.canvas()->itemFor(ref);
    // A quoted literal is evaluated, so the data is the digits without quotes.
    QCOMPARE(item->barcodeData(), QStringLiteral("7891234567890"));
    // The library's own refusal text is shown on the element and in its tooltip.
    QCOMPARE(item->barcodeError(), QStringLiteral("Código de barras recusado: Error 275: Invalid check digit '0', expecting '5'"));
    QVERIFY(item->toolTip().contains(QStringLiteral("Error 275")));
    expression->selectAll();
    QTest::keyClicks(expression, QStringLiteral("'7891234567895'"));
    // With the check digit corrected, the error goes.
    QCOMPARE(designer.canvas()->itemFor(ref)->barcodeError(), QString());
    QVERIFY(designer.save());
    // The symbology is stored by a short key, "ean13".
    QCOMPARE(ref.in(saved)->symbology, QStringLiteral("ean13"));
}

void TestReportUi::previewWithARecentDocument()
{
    // Two sales printed by queue 1 (the later one last, the earlier one
    // twice) and one still waiting; the shipped receipt prints "1_1".
    const qint64 receipt = m_shipped.value(QStringLiteral("1_1"));
    // Ties the queue's template key "1_1" to the shipped receipt's item.
    DemoStore::addTemplate(*m_conexao, QStringLiteral("1_1"), receipt);
    const QDate day(2026, 12, 12);
    const struct {
        int ordem, sequencia;
        double total;
    } sales[] = {{4711, 90817, 37.8}, {4712, 90818, 5.49}, {4713, 90819, 1}};
    DemoStore::insertRow(*m_conexao, QStringLiteral("M7_Real..Filiais"),
                         {{QStringLiteral("Ordem"), 1}, {QStringLiteral("Nome"), QStringLiteral("Loja Centro")}});
    for (const auto &sale : sales)
        DemoStore::insertRow(*m_conexao, QStringLiteral("M7_Real..Movimento"),
                             {{QStringLiteral("Ordem"), sale.ordem}, {QStringLiteral("Sequencia"), sale.sequencia},
                              {QStringLiteral("Ordem_Filial"), 1},
                              {QStringLiteral("Data_Efetivado_Financeiro"), QDateTime(day, QTime(10, 0))},
                              {QStringLiteral("Preco_Final_Somado"), sale.total}});
    const struct {
        int ordem;
        QDateTime printed;
    } entries[] = {{4711, QDateTime(day, QTime(10, 1))}, {4712, QDateTime(day, QTime(11, 1))},
                   {4711, QDateTime(day, QTime(9, 0))}, {4713, QDateTime()}};
    for (const auto &entry : entries)
        DemoStore::insertRow(*m_conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{QStringLiteral("Template_Tipo"), QStringLiteral("1_1")},
                              {QStringLiteral("Ordem_Registro"), entry.ordem},
                              {QStringLiteral("Impresso"), entry.printed.isValid() ? QVariant(entry.printed) : QVariant()}});

    int lineNumber = 1;
    for (const auto &[description, quantity, price] :
         {std::tuple<const char *, double, double>{"Açúcar cristal 1kg", 1, 4.99}, {"Sal refinado 1kg", 1, 0.5}}) {
        DemoStore::Line line;
        // Line ids are 4712000 plus the line number, so both lines of sale 4712 get distinct ids.
        line.Ordem = 4712000 + lineNumber;
        line.Ordem_Movimento = 4712;
        line.Numero_Linha = lineNumber++;
        line.Linha_Excluida = 0;
        line.Descricao = QString::fromUtf8(description);
        line.Quantidade = quantity;
        line.Preco_Unitario = price;
        DemoStore::addLine(*m_conexao, line);
    }

    QString error;
    QVERIFY(m_explorer->execute(&error));
    DesignerWindow *designer = m_explorer->design(receipt);
    QVERIFY(designer);
    DesignerDocumentPicker *picker = designer->documentPicker();
    // Two documents: 4711 once although it was printed twice, and no 4713, which was never
    // printed.
    QCOMPARE(picker->documents().size(), 2);
    // The latest printed, by the number on the receipt.
    QCOMPARE(picker->currentText(), QStringLiteral("Venda nº 90818 — 12/12/2026 — R$ 5,49"));
    ReportElement number;
    number.kind = ReportElement::Kind::Expression;
    number.expression = QStringLiteral("'Venda nº ' & Venda.Sequencia");
    // The sample of an expression is taken from the document in the picker.
    QCOMPARE(designer->sampleText(number), QStringLiteral("Venda nº 90818"));

    // A document is chosen by its Ordem as text.
    picker->chooseDocument(QStringLiteral("4711"));
    QCOMPARE(designer->sampleText(number), QStringLiteral("Venda nº 90817"));
    designer->refreshPreview();
    QVERIFY2(!designer->previewImage().isNull(), qPrintable(designer->previewError()));
    // Choosing the document shown does not count as an edit.
    QVERIFY(!designer->isModified()); // the document shown is no edit of the report

    // A picture of the designer with the latest sale and a QR code of it
    // in the summary, for people to look at.
    picker->chooseDocument(QStringLiteral("4712"));
    // The last summary band in display order becomes the current band, so the barcode goes there.
    for (const DesignerBandRef &band : DesignerBandRef::displayOrder(designer->reportTemplate()))
        if (band.in(designer->reportTemplate())->kind == ReportBand::Kind::Summary)
            designer->canvas()->setCurrentBand(band);
    QVERIFY(designer->addElement(ReportElement::Kind::Barcode).isValid());
    DesignerPropertyPanel *panel = designer->propertyPanel();
    panel->symbologyBox()->setCurrentIndex(panel->symbologyBox()->findText(QStringLiteral("QR Code")));
    panel->expressionEdit()->selectAll();
    QTest::keyClicks(panel->expressionEdit(), QStringLiteral("'Venda nº ' & Venda.Sequencia"));
    // The barcode is made 67 mm wide.
    panel->widthBox()->setValue(67);
    designer->showNormal();
    designer->resize(1400, 900);
    designer->setShowSamples(true);
    if (auto *dock = designer->findChild<QDockWidget *>(QStringLiteral("previewDock")))
        dock->raise();
    QTest::qWait(0);
    designer->refreshPreview();
    QVERIFY2(!designer->previewImage().isNull(), qPrintable(designer->previewError()));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(designer->grab().save(folder + QStringLiteral("/designer-real-sale.png")));
    // Choice 1 discards at the close prompt.
    m_dialogs.choices = {1}; // Descartar
    designer->close();

    // The explorer's preview asks the same way; the raw parameters are a tick away.
    ReportTemplate definition;
    QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &definition, &error));
    // The parameter dialog gets the receipt's parameters and the documents queue "1_1" printed.
    ExplorerParameterDialog dialog(definition.parameters, nullptr,
                                   RecentDocuments::printed(*m_conexao, QStringLiteral("1_1")));
    QCOMPARE(dialog.documentBox()->currentText(), QStringLiteral("Venda nº 90818 — 12/12/2026 — R$ 5,49"));
    const auto ordem = [&] {
        for (const ReportParameter &p : dialog.values())
            if (p.name == QStringLiteral("Ordem_Registro"))
                return p.value.toString();
        return QStringLiteral("?");
    };
    // Ordem_Registro takes the chosen document's Ordem.
    QCOMPARE(ordem(), QStringLiteral("4712"));
    dialog.rawBox()->setChecked(true);
    // Ticking the raw box leaves Ordem_Registro empty instead of taken from the document.
    QCOMPARE(ordem(), QString());

    // A report no queue prints offers no document, and says why.
    qint64 id = -1;
    // The new report is tied to no queue, so the picker offers nothing and gives a reason.
    DesignerWindow *other = openDesignerOnNewReport(&id);
    QVERIFY(other->documentPicker()->documents().isEmpty());
    QVERIFY(other->documentPicker()->unavailableReason().contains(QStringLiteral("nenhuma fila")));
    other->close();
}

void TestReportUi::expressionCheckedAsTyped()
{
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Expressões")), m_dmrb.get());
    ReportTemplate saved;
    designer.setSaveHandler([&](const ReportTemplate &report) { saved = report; });
    const DesignerElementRef ref = designer.addElement(ReportElement::Kind::Expression);
    DesignerPropertyPanel *panel = designer.propertyPanel();
    // An unfinished expression, typed into the panel's expression field.
    QTest::keyClicks(panel->expressionEdit(), QStringLiteral("If(@Reimpressao, 'sim'"));
    // The engine's parser says what is wrong as it is typed; the element is framed.
    QString parserSays;
    Expression parsed;
    QVERIFY(!Expression::parse(QStringLiteral("If(@Reimpressao, 'sim'"), &parsed, &parserSays));
    // The panel shows the parser's own message for the same text, and the element's problem text
    // contains it.
    QCOMPARE(panel->expressionCheck()->text(), parserSays);
    QVERIFY(designer.canvas()->itemFor(ref)->problem().contains(parserSays));

    // Work in progress may be saved, after the question, and is listed.
    QVERIFY(designer.save());
    QCOMPARE(m_dialogs.questions.size(), 1);
    QVERIFY(designer.saveWarning().contains(QStringLiteral("1 expressão com erro")));
    QCOMPARE(ref.in(saved)->expression, QStringLiteral("If(@Reimpressao, 'sim'"));

    QTest::keyClicks(panel->expressionEdit(), QStringLiteral(", 'nao')"));
    // Completing the expression shows "Expressão válida" and clears the element's problem.
    QCOMPARE(panel->expressionCheck()->text(), QStringLiteral("Expressão válida"));
    QCOMPARE(designer.canvas()->itemFor(ref)->problem(), QString());
}

void TestReportUi::objectTreeInStepWithThePage()
{
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Objetos")), m_dmrb.get());
    DesignerObjectTree *tree = designer.objectTree();
    const DesignerElementRef heading{{0, -1}, 0};
    const DesignerElementRef added = designer.addElement(ReportElement::Kind::Label);
    // One top-level entry for the title band; elements are listed under it as "kind: text".
    QCOMPARE(texts(tree), QStringList{QStringLiteral("Título")});
    QCOMPARE(texts(tree, tree->topLevelItem(0)), (QStringList{QStringLiteral("Texto: Objetos"), QStringLiteral("Texto: Texto")}));
    // The element just added is selected in the tree.
    QVERIFY(tree->itemFor(added)->isSelected()); // the new element, chosen on the page

    // Chosen on the page, marked in the tree; chosen in the tree, chosen on the page.
    designer.canvas()->select(heading);
    QVERIFY(tree->itemFor(heading)->isSelected());
    QVERIFY(!tree->itemFor(added)->isSelected());
    tree->setCurrentItem(tree->itemFor(added));
    QCOMPARE(designer.canvas()->selectedElements(), QList<DesignerElementRef>{added});
    // The panel edits the very element inside the designer's template: the pointers are compared.
    // const_cast reaches the non-const overload of in.
    QCOMPARE(designer.propertyPanel()->element(), added.in(const_cast<ReportTemplate &>(designer.reportTemplate())));

    // Unticked, the element leaves the page while designing, not the report.
    tree->itemFor(heading)->setCheckState(0, Qt::Unchecked);
    QVERIFY(!designer.canvas()->itemFor(heading)->isVisible());
    QCOMPARE(designer.undoStack()->count(), 1); // the insertion alone: hiding is no edit
    QCOMPARE(designer.reportTemplate().bands.at(0).elements.size(), 2);

    // Undo takes the text back; the tree follows.
    designer.undoStack()->undo();
    // Undoing the insertion removes the label from the tree as well.
    QCOMPARE(texts(tree, tree->topLevelItem(0)), QStringList{QStringLiteral("Texto: Objetos")});
}

void TestReportUi::objectsRenamedInTheTree()
{
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Nomes")), m_dmrb.get());
    QByteArray saved;
    designer.setSaveHandler([&](const ReportTemplate &report) { saved = TemplateStorage::write(report); });
    designer.show();
    DesignerObjectTree *tree = designer.objectTree();
    const DesignerBandRef titleBand{0, -1};
    const DesignerElementRef heading{titleBand, 0};
    // F2 on the tree's entry, a name typed, Enter: as a person renames.
    const auto rename = [&](QTreeWidgetItem *item, const QString &name) {
        // F2 on the current tree item opens the inline editor, which is looked up as a QLineEdit
        // under the viewport.
        tree->setCurrentItem(item);
        QTest::keyClick(tree, Qt::Key_F2);
        auto *editor = tree->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        // selectAll and Backspace empty the editor first, so an empty name types nothing and
        // leaves it empty.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, name);
        // The view hands the text over, and the tree the name, as events.
        QTest::keyClick(editor, Qt::Key_Return);
    };

    rename(tree->itemFor(heading), QStringLiteral("Nome da loja"));
    // The name reaches the template through events, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(heading.in(designer.reportTemplate())->name, QStringLiteral("Nome da loja"));
    // A named element is shown as its name, a dash and its usual "kind: text" label.
    QCOMPARE(tree->itemFor(heading)->text(0), QStringLiteral("Nome da loja — Texto: Nomes"));
    rename(tree->itemFor(titleBand), QStringLiteral("Topo da loja"));
    QTRY_COMPARE(titleBand.in(designer.reportTemplate())->name, QStringLiteral("Topo da loja"));
    QCOMPARE(texts(tree), QStringList{QStringLiteral("Topo da loja — Título")});
    // Two renames are two undo steps; the last one is the band's rename.
    QCOMPARE(designer.undoStack()->count(), 2);
    QCOMPARE(designer.undoStack()->undoText(), QStringLiteral("renomear faixa"));

    // Stored with the template; the print does not care.
    QVERIFY(designer.save());
    ReportTemplate loaded;
    QString error;
    QVERIFY2(TemplateStorage::read(saved, &loaded, &error), qPrintable(error));
    // Both names are kept in the stored template.
    QCOMPARE(loaded.bands.at(0).name, QStringLiteral("Topo da loja"));
    QCOMPARE(loaded.bands.at(0).elements.at(0).name, QStringLiteral("Nome da loja"));

    // An emptied name is no name, and no key in the stored form; undo
    // gives it back.
    rename(tree->itemFor(heading), QString());
    QTRY_COMPARE(heading.in(designer.reportTemplate())->name, QString());
    // An emptied name is shown as the plain "kind: text" label again.
    QCOMPARE(tree->itemFor(heading)->text(0), QStringLiteral("Texto: Nomes"));
    designer.undoStack()->undo();
    // Undo restores the name.
    QCOMPARE(heading.in(designer.reportTemplate())->name, QStringLiteral("Nome da loja"));
    designer.undoStack()->undo();
    // Two more undos take back the band rename and the first heading rename.
    designer.undoStack()->undo();
    QVERIFY(!designer.isModified() || designer.undoStack()->index() == 0);
    // With no names left, the stored bytes equal those of a fresh template, which shows that an
    // empty name writes no key.
    QVERIFY(TemplateStorage::write(designer.reportTemplate()) == TemplateStorage::write(ExplorerRepository::newReportTemplate(QStringLiteral("Nomes"))));
    // Choice 1 discards, should the close prompt be asked.
    m_dialogs.choices = {1}; // Descartar
}

void TestReportUi::expressionEditorPicksAndChecks()
{
    ReportTemplate receipt;
    QString error;
    QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &receipt, &error));
    DesignerWindow designer(receipt, m_dmrb.get());
    const DesignerElementRef ref = designer.addElement(ReportElement::Kind::Expression);
    DesignerPropertyPanel *panel = designer.propertyPanel();
    // The undo count before the editor is used, to show that the whole edit is one step.
    const int steps = designer.undoStack()->count();

    QString offered;
    QString parserSaid;
    // The runner takes the place of showing the editor: it drives the editor directly and returns
    // whether the edit is accepted.
    panel->setEditorRunner([&](DesignerExpressionEditor &editor) {
        // The report's columns, its parameters and the engine's functions.
        for (const QString &entry : {QStringLiteral("Venda.Sequencia"), QStringLiteral("Venda.Loja"),
                                     QStringLiteral("@Reimpressao"), QStringLiteral("If(condição, valor se sim, valor se não)"),
                                     QStringLiteral("PageNo()")})
            if (!editor.pickerItem(entry))
                offered += entry + u' ';
        editor.editor()->clear();
        QTest::keyClicks(editor.editor(), QStringLiteral("'Venda nº ' &"));
        // Checked as typed, in the parser's words.
        Expression parsed;
        Expression::parse(QStringLiteral("'Venda nº ' &"), &parsed, &parserSaid);
        // When the editor's message differs from the parser's, parserSaid is marked with "shown:
        // ", which the check after the trigger rejects.
        if (editor.check()->text() != parserSaid)
            parserSaid = QStringLiteral("shown: ") + editor.check()->text();
        QTest::keyClick(editor.editor(), Qt::Key_Space);
        // After a space, the picked column is inserted at the cursor, which completes the
        // expression.
        editor.insert(editor.pickerItem(QStringLiteral("Venda.Sequencia")));
        // The edit is accepted only when the editor reports the expression as valid.
        return editor.check()->text() == QStringLiteral("Expressão válida");
    });
    panel->expressionEditorAction()->trigger();
    QCOMPARE(offered, QString());
    QVERIFY(!parserSaid.isEmpty() && !parserSaid.startsWith(QStringLiteral("shown: ")));
    QCOMPARE(ref.in(designer.reportTemplate())->expression, QStringLiteral("'Venda nº ' & Venda.Sequencia"));
    QCOMPARE(panel->expressionEdit()->text(), QStringLiteral("'Venda nº ' & Venda.Sequencia"));
    QCOMPARE(panel->expressionCheck()->text(), QStringLiteral("Expressão válida"));
    // The whole editor session adds one undo step.
    QCOMPARE(designer.undoStack()->count(), steps + 1);

    // "Visível se" has the same editor; cancelled, nothing changes.
    panel->setEditorRunner([](DesignerExpressionEditor &editor) {
        editor.insert(editor.pickerItem(QStringLiteral("@Reimpressao")));
        return true;
    });
    panel->visibleWhenEditorAction()->trigger();
    QCOMPARE(ref.in(designer.reportTemplate())->visibleWhen, QStringLiteral("@Reimpressao"));
    // A runner that edits the text and then returns false is a cancel: the condition and the undo
    // count stay as they were.
    panel->setEditorRunner([](DesignerExpressionEditor &editor) {
        editor.editor()->setPlainText(QStringLiteral("not"));
        return false;
    });
    panel->visibleWhenEditorAction()->trigger();
    QCOMPARE(ref.in(designer.reportTemplate())->visibleWhen, QStringLiteral("@Reimpressao"));
    QCOMPARE(designer.undoStack()->count(), steps + 2);
}

void TestReportUi::reportBuiltFromItsData()
{
    ReportTemplate report = ExplorerRepository::newReportTemplate(QStringLiteral("Pastas"));
    // "Filho" has P as its master view.
    report.dataViews = {{QStringLiteral("P"), QStringLiteral("Select folder_name, folder_id From rb_folder"), {}},
                        {QStringLiteral("Filho"), QStringLiteral("Select 1 As Um"), QStringLiteral("P")}};
    DesignerWindow designer(report, m_dmrb.get());
    QStringList offeredViews;
    // The chooser takes the first view offered and all of its columns, and records every name
    // offered.
    designer.setFromDataChooser([&](const auto &offered, QString *view, QList<DesignerFromData::Column> *columns) {
        for (const auto &[name, viewColumns] : offered)
            offeredViews << name;
        *view = offered.at(0).first;
        *columns = offered.at(0).second;
        return true;
    });

    QList<QPair<ReportTemplate, QString>> opened;
    // The built report is collected instead of being opened in a window.
    designer.setNewReportHandler([&](const ReportTemplate &built, const QString &name) { opened.append({built, name}); });

    // Refused at the question, which names what it makes and keeps: nothing is built.
    m_dialogs.answers = {false};
    designer.fromDataAction()->trigger();
    // The question names the new report, the column count, the view, and the open report that
    // stays as it is.
    QCOMPARE(m_dialogs.riskyQuestions,
             QStringList{QStringLiteral("Criar o relatório novo \"Pastas (dados de P)\" com 2 coluna(s) da visão de "
                                        "dados \"P\"?\n\nO relatório aberto, \"Pastas\", não é alterado.")});
    QVERIFY(opened.isEmpty());

    // Built as a new report; the open one is left as it was.
    designer.fromDataAction()->trigger();
    QCOMPARE(offeredViews.first(), QStringLiteral("P"));
    // A view that follows another view's rows is not offered.
    QVERIFY(!offeredViews.contains(QStringLiteral("Filho"))); // it follows another view's rows
    QCOMPARE(designer.reportTemplate().bands.size(), 1);
    // The open report is not changed: one band and unmodified.
    QVERIFY(!designer.isModified());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().second, QStringLiteral("Pastas (dados de P)"));
    const ReportTemplate &built = opened.first().first;
    QCOMPARE(built.dataViews.size(), 2);
    // The built report keeps both views and has four bands, the detail being the third.
    QCOMPARE(built.bands.size(), 4);
    const ReportBand &detail = built.bands.at(2);
    QCOMPARE(detail.dataView, QStringLiteral("P"));
    QCOMPARE(detail.elements.size(), 2);
    QCOMPARE(detail.elements.at(0).column, QStringLiteral("folder_name"));
    // The detail gets one element per column; folder_id gets the "integer" format.
    QCOMPARE(detail.elements.at(1).format, QStringLiteral("integer"));

    // Opened in a designer of its own, it lays out.
    DesignerWindow second(built, m_dmrb.get());
    // A designer opened on the built report lists its four bands and draws a preview without
    // error.
    QCOMPARE(texts(second.objectTree()).size(), 4);
    second.refreshPreview();
    QVERIFY2(!second.previewImage().isNull(), qPrintable(second.previewError()));
}

// QTEST_MAIN supplies main; the .moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestReportUi)
#include "tst_report_ui.moc"
