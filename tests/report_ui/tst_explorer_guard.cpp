// The explorer guards the templates the queues print with: deleting or
// renaming one says which queue and document and defaults to Não; a
// stored template that does not load is marked in the list; a shipped
// one can be put back. On the embedded engine with the repository the
// program's start creates and the shipped templates in the folder
// "Bandeli"; boxes through the scripted dialogs.
#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "report/ExplorerRepository.h"
#include "report/ShippedTemplates.h"
#include "report/SqlBinder.h"
#include "report/devices/TDMrb.h"
#include "report/explorer/ExplorerWindow.h"
#include "schema/TGerenciadorTabela.h"
#include "util/UserDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {
// The answers of the guarded question: its buttons are Sim (0), Não (1).
constexpr int sim = 0;
constexpr int defaultAnswer = -2; // nobody picks: the default button
}

class TestExplorerGuard : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void guardedDeleteAndRename_data();
    void guardedDeleteAndRename();
    void damagedTemplateIsMarkedAndRestored();
    void onlyShippedReportsAreRestored();

private:
    QString itemNameOf(qint64 id);
    bool isDeleted(qint64 id);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Conexao> m_conexao;
    std::unique_ptr<TDMrb> m_dmrb;
    std::unique_ptr<ExplorerWindow> m_explorer;
    QHash<QString, qint64> m_shipped;
    ScriptedDialogs m_dialogs;
};

void TestExplorerGuard::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString folder = m_dir->filePath(QStringLiteral("store"));
    DemoStore::createEmpty(folder);
    m_conexao = std::make_unique<Conexao>();
    m_conexao->setServer(DemoStore::serverFor(folder));
    m_conexao->open();
    TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();
    m_shipped = ShippedTemplates::install(*m_conexao);
    // Queue 1 prints sales and service orders with the receipt's item,
    // queue 2 its orders with the order slip's.
    for (const auto &[code, item] : {std::pair{QStringLiteral("1_1"), m_shipped.value(QStringLiteral("1_1"))},
                                     std::pair{QStringLiteral("2_1"), m_shipped.value(QStringLiteral("1_1"))},
                                     std::pair{QStringLiteral("1_2"), m_shipped.value(QStringLiteral("1_2"))}})
        DemoStore::addTemplate(*m_conexao, code, item);
    m_dialogs = ScriptedDialogs();
    UserDialogs::install(&m_dialogs);
    m_dmrb = std::make_unique<TDMrb>(*m_conexao);
    m_dmrb->Base_Relatorio(*m_conexao);
    m_explorer = std::make_unique<ExplorerWindow>(*m_dmrb);
    QString error;
    QVERIFY2(m_explorer->execute(&error), qPrintable(error));
    const ResultSet folderRow =
        m_conexao->query(QStringLiteral("Select folder_id From rb_folder Where folder_name = 'Bandeli'"));
    QVERIFY(m_explorer->selectFolder(folderRow.value(0, QStringLiteral("folder_id")).toLongLong()));
}

void TestExplorerGuard::cleanup()
{
    m_explorer.reset();
    m_dmrb.reset();
    UserDialogs::install(nullptr);
    m_conexao.reset();
    m_dir.reset();
}

QString TestExplorerGuard::itemNameOf(qint64 id)
{
    return m_conexao->query(QStringLiteral("Select item_name From rb_item Where item_id = %1").arg(id))
        .text(0, QStringLiteral("item_name"));
}

bool TestExplorerGuard::isDeleted(qint64 id)
{
    return !m_conexao->query(QStringLiteral("Select deleted From rb_item Where item_id = %1").arg(id))
                .isNull(0, QStringLiteral("deleted"));
}

void TestExplorerGuard::guardedDeleteAndRename_data()
{
    QTest::addColumn<QString>("action"); // delete, rename
    QTest::addColumn<QString>("code");   // the shipped report acted on
    QTest::addColumn<int>("answer");     // to the guarded question
    QTest::addColumn<QStringList>("named"); // what the question says; empty: the plain question
    QTest::addColumn<bool>("done");

    const QStringList receipt{QStringLiteral("- Guia 1: Cupom de venda"), QStringLiteral("- Guia 1: Ordem de serviço")};
    const QStringList order{QStringLiteral("- Guia 2: Pedido")};
    QTest::newRow("delete the receipt, default") << "delete" << "1_1" << defaultAnswer << receipt << false;
    QTest::newRow("delete the receipt, Escape") << "delete" << "1_1" << int(ScriptedDialogs::escape) << receipt << false;
    QTest::newRow("delete the receipt, Sim") << "delete" << "1_1" << sim << receipt << true;
    QTest::newRow("delete the order slip, default") << "delete" << "1_2" << defaultAnswer << order << false;
    QTest::newRow("rename the receipt, default") << "rename" << "1_1" << defaultAnswer << receipt << false;
    QTest::newRow("rename the order slip, Sim") << "rename" << "1_2" << sim << order << true;
    // No queue prints with the service-order template here: the plain
    // question (answered Sim) and no rename question at all.
    QTest::newRow("delete a report no queue uses") << "delete" << "2_1" << defaultAnswer << QStringList{} << true;
    QTest::newRow("rename a report no queue uses") << "rename" << "2_1" << defaultAnswer << QStringList{} << true;
}

void TestExplorerGuard::guardedDeleteAndRename()
{
    QFETCH(QString, action);
    QFETCH(QString, code);
    QFETCH(int, answer);
    QFETCH(QStringList, named);
    QFETCH(bool, done);
    const qint64 item = m_shipped.value(code);
    if (answer != defaultAnswer)
        m_dialogs.choices = {answer};
    const QString before = itemNameOf(item);

    if (action == u"delete") {
        QCOMPARE(m_explorer->deleteItem(item), done);
        QCOMPARE(isDeleted(item), done);
    } else {
        QCOMPARE(m_explorer->renameItem(item, QStringLiteral("Outro nome")), done);
        QCOMPARE(itemNameOf(item), done ? QStringLiteral("Outro nome") : before);
    }
    if (named.isEmpty()) {
        QCOMPARE(m_dialogs.questions.size(), action == u"delete" ? 1 : 0);
        return;
    }
    QCOMPARE(m_dialogs.questions.size(), 1);
    const QString question = m_dialogs.questions.first();
    QVERIFY2(question.startsWith(QStringLiteral("O relatório \"%1\" é o modelo").arg(before)), qPrintable(question));
    for (const QString &line : named)
        QVERIFY2(question.contains(line), qPrintable(question));
    // Named by the document, not by the code alone.
    QVERIFY2(!question.contains(QStringLiteral("tipo ")), qPrintable(question));
}

void TestExplorerGuard::damagedTemplateIsMarkedAndRestored()
{
    const qint64 receipt = m_shipped.value(QStringLiteral("1_1"));
    const qint64 order = m_shipped.value(QStringLiteral("1_2"));
    m_conexao->execute(QStringLiteral("Update rb_item Set template = %1 Where item_id = %2")
                           .arg(SqlBinder::literal(QByteArray("{\"bands\": [tru"), SqlBinder::Dialect::Sqlite))
                           .arg(receipt));
    QVERIFY(m_explorer->reload());
    QVERIFY(m_explorer->itemMarkedDamaged(receipt));
    QVERIFY(!m_explorer->itemMarkedDamaged(order));
    // The marked list, for people to look at.
    const QString pictures = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(pictures));
    m_explorer->resize(900, 300);
    QVERIFY(m_explorer->selectItem(order));
    QVERIFY(m_explorer->grab().save(pictures + QStringLiteral("/explorer-damaged-template.png")));

    // Restored: the shipped bytes, the mark gone.
    QVERIFY(m_explorer->restoreOriginal(receipt));
    QCOMPARE(m_dialogs.questions.size(), 1);
    QVERIFY(m_dialogs.questions.first().startsWith(QStringLiteral("Restaurar o modelo original de \"1_1 Cupom de venda\"?")));
    QCOMPARE(m_dialogs.riskyQuestions, m_dialogs.questions); // "Não" by default
    QCOMPARE(m_conexao->query(QStringLiteral("Select template From rb_item Where item_id = %1").arg(receipt))
                 .bytes(0, QStringLiteral("template")),
             ShippedTemplates::bytes(QStringLiteral("1_1")));
    QVERIFY(!m_explorer->itemMarkedDamaged(receipt));

    // Answered Não: nothing written.
    m_conexao->execute(QStringLiteral("Update rb_item Set template = %1 Where item_id = %2")
                           .arg(SqlBinder::literal(QByteArray("x"), SqlBinder::Dialect::Sqlite))
                           .arg(order));
    m_dialogs.answers = {false};
    QVERIFY(!m_explorer->restoreOriginal(order));
    QCOMPARE(m_conexao->query(QStringLiteral("Select template From rb_item Where item_id = %1").arg(order))
                 .bytes(0, QStringLiteral("template")),
             QByteArray("x"));
}

void TestExplorerGuard::onlyShippedReportsAreRestored()
{
    const qint64 own = m_explorer->newReport(QStringLiteral("Etiqueta"));
    QVERIFY(own >= 0);
    QAction *restore = nullptr;
    for (QAction *action : m_explorer->findChildren<QAction *>())
        if (action->text() == u"Restaurar o modelo original")
            restore = action;
    QVERIFY(restore);
    QVERIFY(m_explorer->selectItem(own));
    QVERIFY(!restore->isEnabled());
    QVERIFY(m_explorer->selectItem(m_shipped.value(QStringLiteral("1_2"))));
    QVERIFY(restore->isEnabled());
    // Also in the report list's own menu, whatever the toolbar has room for.
    QVERIFY(m_explorer->itemView()->actions().contains(restore));
    QVERIFY(!m_explorer->restoreOriginal(own));
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(m_dialogs.questions.isEmpty());
}

QTEST_MAIN(TestExplorerGuard)
#include "tst_explorer_guard.moc"
