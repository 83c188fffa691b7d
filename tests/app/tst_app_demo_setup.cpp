// Preparing a folder for the demo: the store, the templates, the printers
// and the network list that opens it.
#include "app/DemoSetup.h"
#include "connection/Conexao.h"
#include "connection/NetworkList.h"
#include "demo/DemoStore.h"
#include "report/ShippedTemplates.h"
#include "util/AppError.h"
#include "util/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Looks up the printer stored for one guia and branch, with branch 1 as the default, and returns
// "<no row>" when nothing matches so that a failed QCOMPARE shows a readable value.
QString printerOf(Conexao &conexao, int guia, int filial = 1)
{
    const ResultSet rows = conexao.query(
        QStringLiteral("Select Impressora From VX_PRINCIPAL..VX_Bandeli_Impressoras Where Guia = %1 and Ordem_Filial = %2")
            .arg(guia)
            .arg(filial));
    return rows.isEmpty() ? QStringLiteral("<no row>") : rows.text(0, QStringLiteral("Impressora"));
}

void openStore(Conexao &conexao, const QString &folder)
{
    // The server has to be set before open(), because DemoStore::serverFor turns the folder into
    // the address the connection opens.
    conexao.setServer(DemoStore::serverFor(folder));
    conexao.open();
}
}

class TestAppDemoSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLogEnabled(false); }
    void preparesAFreshFolder();
    void keepsTheStoreAndThePrintersItNames();
    void folderThatCannotBeMadeIsNamed();
};

void TestAppDemoSetup::preparesAFreshFolder()
{
    QTemporaryDir dir;
    // Neither "loja" nor "Banco" exists yet inside the temporary folder, so prepare has to create
    // the nested folders itself.
    const QString folder = dir.filePath(QStringLiteral("loja/Banco"));
    const QString list = DemoSetup::prepare(folder);

    QCOMPARE(list, QDir(folder).filePath(QStringLiteral("ArqID7.txt")));
    const NetworkListResult networks = NetworkList::readFile(list);
    QVERIFY(networks.error.isEmpty());
    // One network per branch of the store, both opening it.
    QCOMPARE(networks.entries.size(), 2);
    for (int filial : {1, 2}) {
        // The entries are indexed by filial - 1, so the list must hold branch 1 first and branch 2
        // second.
        const NetworkEntry &entry = networks.entries[filial - 1];
        QCOMPARE(entry.Servidor, QStringLiteral("embedded:") + folder);
        QCOMPARE(entry.Filial, filial);
        QCOMPARE(entry.Descricao, DemoSetup::networkDescription(filial));
    }

    Conexao conexao;
    openStore(conexao, folder);
    const QString pdf = QStringLiteral("PDF:") + folder + QStringLiteral("/Impressos");
    // On branch 1, both guias print to the folder's Impressos directory, written as "PDF:"
    // followed by the path.
    QCOMPARE(printerOf(conexao, 1), pdf);
    QCOMPARE(printerOf(conexao, 2), pdf);
    const QString branchTwo = QStringLiteral("PDF:") + folder + QStringLiteral("/Impressos-Filial-2");
    // Branch 2 gets a directory of its own, Impressos-Filial-2, for both guias.
    QCOMPARE(printerOf(conexao, 1, 2), branchTwo);
    QCOMPARE(printerOf(conexao, 2, 2), branchTwo);
    // Every template row points at a stored report.
    const ResultSet missing = conexao.query(QStringLiteral(
        "Select T.Template_Tipo From VX_Principal..VX_Bandeli_Template T "
        "Left Join VX_Principal..rb_item I On I.item_id = T.ID_Template Where I.item_id Is Null"));
    // The left join keeps only templates whose ID_Template has no rb_item row, so zero rows means
    // every template resolves to a stored report.
    QCOMPARE(missing.rowCount(), 0);
}

void TestAppDemoSetup::keepsTheStoreAndThePrintersItNames()
{
    QTemporaryDir dir;
    // Here the folder is the temporary folder itself, which already exists.
    const QString folder = dir.path();
    DemoSetup::prepare(folder);
    {
        // This block destroys the first Conexao before prepare runs on the same store a second
        // time.
        Conexao conexao;
        openStore(conexao, folder);
        // Guia 1 gets a name of its own, guia 2 is emptied, and guia 3 is a new row, one case for
        // each of the checks below.
        conexao.execute(QStringLiteral("Update VX_PRINCIPAL..VX_Bandeli_Impressoras Set Impressora = 'Balcao' Where Guia = 1"));
        conexao.execute(QStringLiteral("Update VX_PRINCIPAL..VX_Bandeli_Impressoras Set Impressora = '' Where Guia = 2"));
        DemoStore::addPrinter(conexao, 3, QStringLiteral("marca"));
    }
    DemoSetup::prepare(folder);

    Conexao conexao;
    openStore(conexao, folder);
    // The printer name that was set by hand survives the second prepare.
    QCOMPARE(printerOf(conexao, 1), QStringLiteral("Balcao"));
    // The emptied printer is filled in again with the default PDF folder.
    QCOMPARE(printerOf(conexao, 2), QStringLiteral("PDF:") + folder + QStringLiteral("/Impressos"));
    // Guia 3 exists only because of the update above, so finding it proves the second prepare
    // reused the store.
    QCOMPARE(printerOf(conexao, 3), QStringLiteral("marca")); // the store was not made again
}

void TestAppDemoSetup::folderThatCannotBeMadeIsNamed()
{
    QTemporaryDir dir;
    // A plain file named "arquivo" takes the place of a directory, so no folder can be created
    // beneath it.
    QFile blocker(dir.filePath(QStringLiteral("arquivo")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath(QStringLiteral("arquivo/Banco"));
    try {
        DemoSetup::prepare(folder);
        // If prepare returns normally, the test fails here.
        QFAIL("the folder was accepted");
    } catch (const AppError &error) {
        // The message has to contain the folder in the platform's own separators, and on failure
        // the whole message is printed.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(folder)), qPrintable(error.message()));
    }
}

QTEST_MAIN(TestAppDemoSetup)
#include "tst_app_demo_setup.moc"
