// The report repository explorer and the report designer, on the embedded
// engine with the repository the program's start creates and the shipped
// templates in the folder "Bandeli".

#include "connection/Conexao.h"
#include "queue/DemoStore.h"
#include "report/DesignerCanvas.h"
#include "report/DesignerDataPanel.h"
#include "report/DesignerElementItem.h"
#include "report/DesignerPagePanel.h"
#include "report/DesignerPropertyPanel.h"
#include "report/DesignerWindow.h"
#include "report/ExplorerRepository.h"
#include "report/ExplorerTemplateFile.h"
#include "report/ExplorerWindow.h"
#include "report/ShippedTemplates.h"
#include "report/SqlBinder.h"
#include "report/TDMrb.h"
#include "report/TemplateStorage.h"
#include "schema/TGerenciadorTabela.h"
#include "util/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {
QString sqlText(const QString &text) { return SqlBinder::literal(text, SqlBinder::Dialect::Sqlite); }

QStringList texts(QTreeWidget *view, QTreeWidgetItem *parent = nullptr)
{
    QStringList result;
    const int n = parent ? parent->childCount() : view->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        result << (parent ? parent->child(i) : view->topLevelItem(i))->text(0);
    return result;
}
}

class TestReportUi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsFoldersAndItems();
    void newFolderAndReportAreStored();
    void rename_data();
    void rename();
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
    void trialRun_data();
    void trialRun();
    void livePreviewDrawsOrTellsWhy();

private:
    qint64 folderId(const QString &name);
    ResultSet item(qint64 id);
    int itemRows();
    DesignerWindow *openDesignerOnNewReport(qint64 *itemId);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Conexao> m_conexao;
    std::unique_ptr<TDMrb> m_dmrb;
    std::unique_ptr<ExplorerWindow> m_explorer;
    QHash<QString, qint64> m_shipped;
    ScriptedDialogs m_dialogs;
};

void TestReportUi::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString folder = m_dir->filePath(QStringLiteral("store"));
    DemoStore::createEmpty(folder);
    m_conexao = std::make_unique<Conexao>();
    m_conexao->setServer(DemoStore::serverFor(folder));
    m_conexao->open();
    TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();
    m_shipped = ShippedTemplates::install(*m_conexao);
    m_dialogs = ScriptedDialogs();
    UserDialogs::install(&m_dialogs);
    m_dmrb = std::make_unique<TDMrb>(*m_conexao);
    m_dmrb->Base_Relatorio(*m_conexao);
    m_explorer = std::make_unique<ExplorerWindow>(*m_dmrb);
}

void TestReportUi::cleanup()
{
    m_explorer.reset();
    m_dmrb.reset();
    UserDialogs::install(nullptr);
    m_conexao.reset();
    m_dir.reset();
}

qint64 TestReportUi::folderId(const QString &name)
{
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
    return m_explorer->design(*itemId);
}

void TestReportUi::listsFoldersAndItems()
{
    const qint64 bandeli = folderId(QStringLiteral("Bandeli"));
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Antigos', %1)").arg(bandeli));
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Avulsos', -1)"));
    // A deleted item stays in the table but not in the list.
    m_conexao->execute(QStringLiteral("Insert Into rb_item (folder_id, item_name, item_size, item_type, modified, "
                                      "deleted) Values (%1, '0_0 Apagado', 0, 1, Getdate(), Getdate())")
                           .arg(bandeli));

    // Two folders that name each other as parent, as another program may
    // leave them: both still shown.
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Ciclo A', -1)"));
    m_conexao->execute(QStringLiteral("Insert Into rb_folder (folder_name, parent_id) Values ('Ciclo B', %1)")
                           .arg(folderId(QStringLiteral("Ciclo A"))));
    m_conexao->execute(QStringLiteral("Update rb_folder Set parent_id = %1 Where folder_name = 'Ciclo A'")
                           .arg(folderId(QStringLiteral("Ciclo B"))));

    QString error;
    QVERIFY2(m_explorer->execute(&error), qPrintable(error));
    QVERIFY(m_explorer->isVisible());
    QCOMPARE(m_explorer->windowTitle(), TDMrb::CaptionExplorer);
    QCOMPARE(m_explorer->size(), QSize(600, 400));

    QTreeWidget *folders = m_explorer->folderView();
    QCOMPARE(texts(folders), QStringList({"Avulsos", "Bandeli", "Ciclo A"}));
    QCOMPARE(texts(folders, folders->topLevelItem(1)), QStringList({"Antigos"}));
    QCOMPARE(texts(folders, folders->topLevelItem(2)), QStringList({"Ciclo B"}));

    QVERIFY(m_explorer->selectFolder(bandeli));
    QCOMPARE(texts(m_explorer->itemView()),
             QStringList({"1_1 Cupom de venda", "1_2 Pedido", "2_1 Ordem de serviço"}));
    QVERIFY(m_explorer->selectFolder(folderId(QStringLiteral("Avulsos"))));
    QCOMPARE(m_explorer->itemView()->topLevelItemCount(), 0);
}

void TestReportUi::newFolderAndReportAreStored()
{
    QString error;
    QVERIFY(m_explorer->execute(&error));
    const qint64 bandeli = folderId(QStringLiteral("Bandeli"));
    m_explorer->selectFolder(bandeli);

    const qint64 folder = m_explorer->newFolder(QStringLiteral("Etiquetas"));
    QVERIFY(folder >= 0);
    QCOMPARE(m_explorer->currentFolderId(), folder);
    const ResultSet row = m_conexao->query(QStringLiteral("Select * From rb_folder Where folder_id = %1").arg(folder));
    QCOMPARE(row.text(0, QStringLiteral("folder_name")), QStringLiteral("Etiquetas"));
    QCOMPARE(row.value(0, QStringLiteral("parent_id")).toLongLong(), bandeli);

    const qint64 id = m_explorer->newReport(QStringLiteral("Etiqueta de gôndola"));
    QVERIFY(id >= 0);
    QCOMPARE(texts(m_explorer->itemView()), QStringList({"Etiqueta de gôndola"}));
    const ResultSet stored = item(id);
    QCOMPARE(stored.value(0, QStringLiteral("folder_id")).toLongLong(), folder);
    QCOMPARE(stored.value(0, QStringLiteral("item_type")).toInt(), 1);
    QVERIFY(!stored.isNull(0, QStringLiteral("modified")));
    QVERIFY(stored.isNull(0, QStringLiteral("deleted")));
    const QByteArray bytes = stored.bytes(0, QStringLiteral("template"));
    QCOMPARE(stored.value(0, QStringLiteral("item_size")).toLongLong(), bytes.size());
    // What the queues need of every template: it loads and has both parameters.
    Report report;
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
    QTest::newRow("item, a quote is part of the name") << false << "Cupom d'Ajuda'; Drop Table rb_item --"
                                                       << "Cupom d'Ajuda'; Drop Table rb_item --";
    QTest::newRow("item, name of another item in the folder") << false << "1_2 Pedido" << "";
    QTest::newRow("item, empty") << false << "   " << "";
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
    const qint64 id = folder ? bandeli : m_shipped.value(QStringLiteral("1_1"));
    const bool done = folder ? m_explorer->renameFolder(id, name) : m_explorer->renameItem(id, name);

    QCOMPARE(done, !stored.isEmpty());
    QCOMPARE(m_dialogs.messages.size(), stored.isEmpty() ? 1 : 0);
    const QString expected = stored.isEmpty() ? (folder ? "Bandeli" : "1_1 Cupom de venda") : stored;
    const ResultSet row = folder
        ? m_conexao->query(QStringLiteral("Select folder_name As n From rb_folder Where folder_id = %1").arg(id))
        : m_conexao->query(QStringLiteral("Select item_name As n From rb_item Where item_id = %1").arg(id));
    QCOMPARE(row.text(0, QStringLiteral("n")), expected);
    QCOMPARE(itemRows(), 3);
    const QStringList shown = folder ? texts(m_explorer->folderView()) : texts(m_explorer->itemView());
    QVERIFY(shown.contains(expected));
}

void TestReportUi::deleteAsks_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("item, yes") << false << false << true << true;
    QTest::newRow("item, no") << false << false << false << false;
    QTest::newRow("empty folder, yes") << true << true << true << true;
    QTest::newRow("empty folder, no") << true << true << false << false;
    QTest::newRow("folder with reports is kept") << true << false << true << false;
}

void TestReportUi::deleteAsks()
{
    QFETCH(bool, folder);
    QFETCH(bool, empty);
    QFETCH(bool, answer);
    QFETCH(bool, deleted);
    QString error;
    QVERIFY(m_explorer->execute(&error));
    m_dialogs.answers = {answer};
    const qint64 item = m_shipped.value(QStringLiteral("1_2"));

    if (folder) {
        m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));
        const qint64 id = empty ? m_explorer->newFolder(QStringLiteral("Vazia")) : folderId(QStringLiteral("Bandeli"));
        QCOMPARE(m_explorer->deleteFolder(id), deleted);
        QCOMPARE(m_conexao->query(QStringLiteral("Select * From rb_folder Where folder_id = %1").arg(id)).isEmpty(),
                 deleted);
        // A folder that holds reports is refused with a reason, not deleted.
        QCOMPARE(m_dialogs.messages.size(), !empty && answer ? 1 : 0);
    } else {
        QCOMPARE(m_explorer->deleteItem(item), deleted);
        QCOMPARE(!this->item(item).isNull(0, QStringLiteral("deleted")), deleted);
        QCOMPARE(texts(m_explorer->itemView()).contains(QStringLiteral("1_2 Pedido")), !deleted);
    }
    QCOMPARE(m_dialogs.questions.size(), 1);
    QCOMPARE(itemRows(), 3);
}

void TestReportUi::explorerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("dialog"); // the title of the prompt the key opens, empty for none
    QTest::addColumn<QString>("question");
    QTest::newRow("F2 renames the report") << int(Qt::Key_F2) << 0 << "Renomear" << "";
    QTest::newRow("Delete asks, then deletes") << int(Qt::Key_Delete) << 0 << ""
                                               << "Apagar o relatório \"1_1 Cupom de venda\"?";
    QTest::newRow("Ctrl+N makes a new report") << int(Qt::Key_N) << int(Qt::ControlModifier) << "Novo relatório" << "";
    QTest::newRow("Enter opens the report") << int(Qt::Key_Return) << 0 << "Parâmetros" << "";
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
    m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));
    const qint64 cupom = m_shipped.value(QStringLiteral("1_1"));
    QVERIFY(m_explorer->selectItem(cupom));
    m_explorer->itemView()->setFocus();
    m_dialogs.answers = {false};

    // The prompt is answered from inside its own loop, as a person would.
    QString seen;
    QTimer::singleShot(0, [&] {
        auto *prompt = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!prompt)
            return;
        seen = prompt->windowTitle();
        if (auto *input = qobject_cast<QInputDialog *>(prompt)) {
            input->setTextValue(QStringLiteral("Recibo"));
            input->accept();
        } else {
            prompt->reject();
        }
    });
    QTest::keyClick(m_explorer->itemView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QApplication::processEvents();

    QVERIFY2(dialog.isEmpty() ? seen.isEmpty() : seen.startsWith(dialog), qPrintable(seen));
    QCOMPARE(m_dialogs.questions, question.isEmpty() ? QStringList() : QStringList{question});
    const QStringList shown = texts(m_explorer->itemView());
    if (key == Qt::Key_F2)
        QVERIFY2(shown.contains(QStringLiteral("Recibo")) && !shown.contains(QStringLiteral("1_1 Cupom de venda")),
                 qPrintable(shown.join(QLatin1Char(','))));
    if (key == Qt::Key_N)
        QVERIFY(shown.contains(QStringLiteral("Recibo")));
    QCOMPARE(itemRows(), key == Qt::Key_N ? 4 : 3);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<DesignerWindow *>(w))
            w->close();
}

void TestReportUi::exportThenImportGivesTheSameTemplate()
{
    QString error;
    QVERIFY(m_explorer->execute(&error));
    m_explorer->selectFolder(folderId(QStringLiteral("Bandeli")));
    const QString path = m_dir->filePath(QStringLiteral("Cupom copiado") + ExplorerTemplateFile::extension);
    QVERIFY(m_explorer->exportItem(m_shipped.value(QStringLiteral("1_1")), path));

    const qint64 id = m_explorer->importFile(path);
    QVERIFY(id >= 0);
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(item(id).text(0, QStringLiteral("item_name")), QStringLiteral("Cupom copiado"));
    ReportTemplate original, imported;
    QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &original, &error));
    QVERIFY(TemplateStorage::read(item(id).bytes(0, QStringLiteral("template")), &imported, &error));
    QCOMPARE(imported, original);

    // The same file again would give a second item of the same name.
    QCOMPARE(m_explorer->importFile(path), qint64(-1));
    QCOMPARE(m_dialogs.messages.size(), 1);
}

void TestReportUi::damagedImportWritesNothing_data()
{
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

    QCOMPARE(m_explorer->importFile(QFINDTESTDATA("data/") + file), qint64(-1));
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(m_dialogs.messages.first().contains(reason), qPrintable(m_dialogs.messages.first()));
    QCOMPARE(itemRows(), 3);
}

void TestReportUi::explorerRefusesToOpen_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no rb_folder") << "Drop Table rb_folder" << "rb_folder";
    QTest::newRow("rb_item without deleted")
        << "Drop Table rb_item; Create Table rb_item (item_id int, folder_id int, item_name varchar(60), "
           "item_size int, item_type int, modified datetime, template image)"
        << "rb_item";
    QTest::newRow("no repository connection") << "" << "repositório";
}

void TestReportUi::explorerRefusesToOpen()
{
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    if (damage.isEmpty()) {
        m_explorer.reset();
        m_dmrb = std::make_unique<TDMrb>(*m_conexao);
        m_explorer = std::make_unique<ExplorerWindow>(*m_dmrb);
    } else {
        m_conexao->execute(damage);
    }
    QString error;
    QVERIFY(!m_explorer->execute(&error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!m_explorer->isVisible());
}

void TestReportUi::designerMouse_data()
{
    QTest::addColumn<bool>("byHandle");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRectF>("expected");

    // The new report's heading sits at (0, 2) mm, 80 × 6 mm; the page
    // shows 4 pixels per millimetre.
    QTest::newRow("move") << false << QPoint(40, 20) << QRectF(10, 7, 80, 6);
    QTest::newRow("move left of the band stops at its edge") << false << QPoint(-40, 0) << QRectF(0, 2, 80, 6);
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
    QCOMPARE(designer->windowTitle(), TDMrb::CaptionDesigner);
    QVERIFY(designer->isMaximized());
    QCOMPARE(m_dmrb->designerDatabase(), TDMrb::DesignerDatabase);

    const DesignerElementRef heading{{0, -1}, 0};
    DesignerCanvas *canvas = designer->canvas();
    DesignerElementItem *item = canvas->itemFor(heading);
    QVERIFY(item);
    if (byHandle)
        canvas->select(heading);
    const QPointF grab = byHandle ? item->rect().bottomRight() - QPointF(1, 1) : item->rect().center();
    const QPoint from = canvas->mapFromScene(item->mapToScene(grab));
    QWidget *viewport = canvas->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + drag / 2);
    QTest::mouseMove(viewport, from + drag);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + drag);

    QCOMPARE(designer->reportTemplate().bands.at(0).elements.at(0).rectMm, expected);
    QCOMPARE(designer->isModified(), expected != QRectF(0, 2, 80, 6));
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
    QTest::newRow("a line has none") << int(K::Line) << int(S::Right) << false;
}

void TestReportUi::borderBoxesEditTheElement()
{
    QFETCH(int, kind);
    QFETCH(int, side);
    QFETCH(bool, offered);
    DesignerWindow designer(ExplorerRepository::newReportTemplate(QStringLiteral("Bordas")), m_dmrb.get());
    const DesignerElementRef ref = designer.addElement(ReportElement::Kind(kind));
    QVERIFY(ref.isValid());
    const auto bordersNow = [&] {
        ReportTemplate now = designer.reportTemplate();
        return ref.in(now)->borders;
    };
    QCheckBox *box = designer.propertyPanel()->borderBox(ReportElement::Side(side));
    QVERIFY(box);
    QCOMPARE(box->isVisibleTo(designer.propertyPanel()), offered);
    if (!offered)
        return;
    QVERIFY(!box->isChecked());
    box->click();
    QCOMPARE(bordersNow(), ReportElement::Borders(ReportElement::Side(side))); // that side alone
    QVERIFY(designer.isModified());
    // Choosing the element again shows the side it has.
    designer.canvas()->select({});
    QVERIFY(!box->isChecked());
    designer.canvas()->select(ref);
    QVERIFY(box->isChecked());
    box->click();
    QCOMPARE(bordersNow(), ReportElement::Borders());
}

void TestReportUi::designerSaves_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("stored");

    QTest::newRow("save") << "save" << true;
    QTest::newRow("close, answer yes") << "yes" << true;
    QTest::newRow("close, answer no") << "no" << false;
}

void TestReportUi::designerSaves()
{
    QFETCH(QString, how);
    QFETCH(bool, stored);
    qint64 id = -1;
    QPointer<DesignerWindow> designer = openDesignerOnNewReport(&id);
    QVERIFY(designer);
    const QByteArray before = item(id).bytes(0, QStringLiteral("template"));

    QVERIFY(designer->pagePanel()->choosePaper(QStringLiteral("Bobina 80 mm")));
    QVERIFY(designer->addElement(ReportElement::Kind::Line).isValid());
    const ReportTemplate edited = designer->reportTemplate();
    QVERIFY(edited.page.isRoll());
    QCOMPARE(edited.page.widthMm, 80.0);

    if (how == QLatin1String("save")) {
        QVERIFY(designer->save());
        QVERIFY(!designer->isModified());
        designer->close();
    } else {
        m_dialogs.answers = {how == QLatin1String("yes")};
        designer->close();
        QCOMPARE(m_dialogs.questions.size(), 1);
    }
    QTRY_VERIFY(designer.isNull()); // it deletes itself once closed

    const ResultSet row = item(id);
    const QByteArray bytes = row.bytes(0, QStringLiteral("template"));
    QCOMPARE(row.value(0, QStringLiteral("item_size")).toLongLong(), bytes.size());
    ReportTemplate loaded;
    QString error;
    QVERIFY(TemplateStorage::read(bytes, &loaded, &error));
    if (stored)
        QCOMPARE(loaded, edited);
    else
        QCOMPARE(bytes, before);
    QVERIFY(m_dialogs.messages.isEmpty());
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
    QTest::newRow("a quote in a value stays a value") << "x' Or 1 = 1 --" << 0 << QStringList{} << true;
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

    QCOMPARE(panel->runTrial(view), ran);
    QStringList shown;
    for (int r = 0; r < panel->trialTable()->rowCount(); ++r)
        shown << panel->trialTable()->item(r, 0)->text();
    QCOMPARE(shown, firstColumn);
    QVERIFY(!panel->trialMessage()->text().isEmpty());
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

QTEST_MAIN(TestReportUi)
#include "tst_report_ui.moc"
