/*
 * Checks TGerais' database helpers against a fresh embedded store that DemoStore builds in a
 * temporary folder before each test function. init opens a Conexao on that store and installs
 * ScriptedDialogs, so messages are recorded rather than shown. It then seeds four price rows, one
 * branch and three queue rows, and cleanup tears these down again. The error cases check the
 * exception type and, where it matters, the exact text the dialogs recorded. priorities reads the
 * queue back through its own query, so writes are checked apart from the helper that made them.
 */
#include "connection/Conexao.h"
#include "connection/DbError.h"
#include "demo/DemoStore.h"
#include "util/AppError.h"
#include "util/TGerais.h"
#include "util/UserDialogs.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The database helpers against a fresh embedded store per test: prices of
// products 101-103 in table 1, branch 1, and three queue entries.
class TestTGerais : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void executeQry();
    void executeQryShowsTheErrorThenRaises();
    void retornaValor_data();
    void retornaValor();
    void retornaValorRefusesBeforeTheDatabase_data();
    void retornaValorRefusesBeforeTheDatabase();
    void retornaOCN();
    void existeBase_data();
    void existeBase();
    void nomeServidor();
    void preco_data();
    void preco();
    void precoRefusesAKeyThatIsNoInteger();
    void buscaFilial();
    void trocarOrdenacao_data();
    void trocarOrdenacao();

private:
    QStringList priorities();

    // Both are held by pointer so that cleanup can drop the connection before the folder that
    // holds the store files, and init can rebuild both for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Conexao> m_conexao;
    ScriptedDialogs m_dialogs;
    TGerais m_gerais;
};

void TestTGerais::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DemoStore::createEmpty(m_dir->path());
    m_conexao = std::make_unique<Conexao>();
    m_conexao->setServer(DemoStore::serverFor(m_dir->path()));
    m_conexao->open();
    // Reset for each test, so messages holds only what the current test's calls showed.
    m_dialogs = ScriptedDialogs();
    UserDialogs::install(&m_dialogs);

    // Ordem numbers run 1 to 4 across the two inserts, since key is shared by both.
    int key = 1;
    for (const auto &[product, price] : QList<QPair<int, double>>{{101, 1234.5}, {102, 0.5}, {103, 12.34567}})
        DemoStore::insertRow(*m_conexao, QStringLiteral("M7_Real..Prod_Serv_Precos"),
                             {{"Ordem", key++}, {"Ordem_Prod_Serv", product}, {"Ordem_Tabela_Preco", 1}, {"Preco", price}});
    // Product 104 is priced 1000000, which the "millions" row formats.
    DemoStore::insertRow(*m_conexao, QStringLiteral("M7_Real..Prod_Serv_Precos"),
                         {{"Ordem", key++}, {"Ordem_Prod_Serv", 104}, {"Ordem_Tabela_Preco", 1}, {"Preco", 1000000}});
    DemoStore::insertRow(*m_conexao, QStringLiteral("M7_Real..Filiais"),
                         {{"Ordem", 1}, {"Nome", QStringLiteral("Loja Centro")}, {"Cidade", QStringLiteral("São Paulo")}});
    for (int prioridade : {1, 2, 3})
        DemoStore::insertRow(*m_conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{"Guia", 1}, {"Template_Tipo", QStringLiteral("1_1")}, {"Prioridade", prioridade}});
}

void TestTGerais::cleanup()
{
    // Uninstalled before the connection goes, so nothing run after the test can record into
    // m_dialogs.
    UserDialogs::install(nullptr);
    m_conexao.reset();
    m_dir.reset();
}

QStringList TestTGerais::priorities()
{
    // The Prioridade text of every queue row in Ordem order: after setup this is "1", "2", "3".
    const ResultSet rows = m_conexao->query(QStringLiteral("Select Prioridade From VX_Bandeli_Registros Order By Ordem"));
    QStringList values;
    for (int i = 0; i < rows.rowCount(); ++i)
        values << rows.text(i, QStringLiteral("Prioridade"));
    return values;
}

void TestTGerais::executeQry()
{
    // On success ExecuteQry returns true and shows no message.
    QVERIFY(m_gerais.ExecuteQry(*m_conexao, QStringLiteral("Update VX_Bandeli_Registros Set Prioridade = 7")));
    QCOMPARE(priorities(), (QStringList{"7", "7", "7"}));
    QVERIFY(m_dialogs.messages.isEmpty());
}

// The store's DbError must be turned into AppError, and "Erro: " plus the same message must be
// shown exactly once before the exception leaves.
void TestTGerais::executeQryShowsTheErrorThenRaises()
{
    QString message;
    try {
        m_gerais.ExecuteQry(*m_conexao, QStringLiteral("Update Nada Set x = 1"));
        QFAIL("no error");
    } catch (const DbError &) {
        QFAIL("the server's error kind must not leave the helper");
    } catch (const AppError &error) {
        message = error.message();
    }
    QVERIFY(!message.isEmpty());
    QCOMPARE(m_dialogs.messages, QStringList{QStringLiteral("Erro: ") + message});
}

void TestTGerais::retornaValor_data()
{
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QString>("condicao");
    QTest::addColumn<QString>("expected");
    // Aggregates over Ordem_Prod_Serv 101 to 104: SUM gives 101+102+103+104 = 410 and COUNT gives
    // 4. With no matching rows, COUNT gives "0" and every other function gives "-1". The function
    // name is matched in any letter case.
    QTest::newRow("SUM") << "SUM" << "" << "410";
    QTest::newRow("lower-case count accepted") << "count" << "" << "4";
    QTest::newRow("MAX with a condition") << "Max" << "Ordem_Prod_Serv < 103" << "102";
    QTest::newRow("MIN") << "MIN" << "" << "101";
    QTest::newRow("SUM of no rows") << "SUM" << "Ordem_Tabela_Preco = 9" << "-1";
    QTest::newRow("COUNT of no rows") << "COUNT" << "Ordem_Tabela_Preco = 9" << "0";
    QTest::newRow("MAX of no rows") << "MAX" << "Ordem_Tabela_Preco = 9" << "-1";
    QTest::newRow("MIN of no rows") << "MIN" << "Ordem_Tabela_Preco = 9" << "-1";
    QTest::newRow("AVG of no rows") << "AVG" << "Ordem_Tabela_Preco = 9" << "-1";
}

void TestTGerais::retornaValor()
{
    QFETCH(QString, funcao);
    QFETCH(QString, condicao);
    QFETCH(QString, expected);
    QCOMPARE(m_gerais.Retorna_Valor(*m_conexao, QStringLiteral("M7_Real..Prod_Serv_Precos"),
                                    QStringLiteral("Ordem_Prod_Serv"), condicao, funcao),
             expected);
}

void TestTGerais::retornaValorRefusesBeforeTheDatabase_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("Parâmetro(s) não informado!");
    const QString invalid = QStringLiteral("Função Inválida!");
    QTest::newRow("no table") << "" << "Preco" << "SUM" << missing;
    QTest::newRow("no column") << "Prod_Serv_Precos" << "" << "SUM" << missing;
    QTest::newRow("no function") << "Prod_Serv_Precos" << "Preco" << "" << missing;
    QTest::newRow("another function") << "Prod_Serv_Precos" << "Preco" << "STDEV" << invalid;
    // Long s upper-cases to 'S' under full Unicode rules, which would make this "SUM". The row
    // pins that it is refused, because only a-z are raised.
    QTest::newRow("only a-z are upper-cased") << "Prod_Serv_Precos" << "Preco" << QStringLiteral("\u017Fum") << invalid;
}

void TestTGerais::retornaValorRefusesBeforeTheDatabase()
{
    QFETCH(QString, tabela);
    QFETCH(QString, campo);
    QFETCH(QString, funcao);
    QFETCH(QString, message);
    // A closed connection: reaching the database would be a DbError.
    Conexao closed;
    QVERIFY_THROWS_EXCEPTION(SilentAbort, m_gerais.Retorna_Valor(closed, tabela, campo, QString(), funcao));
    QCOMPARE(m_dialogs.messages, QStringList{message});
}

void TestTGerais::retornaOCN()
{
    const QString filiais = QStringLiteral("M7_Real..Filiais");
    // The named column of the row that matches the condition, "-1" when no row matches, and
    // AppError when the table does not exist.
    QCOMPARE(m_gerais.Retorna_O_C_N(*m_conexao, filiais, QStringLiteral("Ordem = 1"), QStringLiteral("Nome")),
             QStringLiteral("Loja Centro"));
    QCOMPARE(m_gerais.Retorna_O_C_N(*m_conexao, filiais, QStringLiteral("Ordem = 2"), QStringLiteral("Nome")),
             QStringLiteral("-1"));
    QVERIFY_THROWS_EXCEPTION(AppError, m_gerais.Retorna_O_C_N(*m_conexao, QStringLiteral("Nada"),
                                                               QStringLiteral("1=1"), QStringLiteral("x")));
}

void TestTGerais::existeBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("exists");
    // Both databases that the embedded store provides must be found.
    QTest::newRow("own database") << "VX_Principal" << true;
    QTest::newRow("ERP database") << "M7_Real" << true;
    QTest::newRow("unknown") << "Nada" << false;
    // Without doubled quotes this would read "name = 'VX_Principal' or '1'='1'".
    QTest::newRow("quote in the name") << "Nada' or '1'='1" << false;
}

void TestTGerais::existeBase()
{
    QFETCH(QString, base);
    QFETCH(bool, exists);
    QCOMPARE(m_gerais.Existe_Base(*m_conexao, base), exists);
}

void TestTGerais::nomeServidor()
{
    // Only checks that some name comes back, since the name depends on where the store runs.
    QVERIFY(!m_gerais.Nome_Servidor(*m_conexao).isEmpty());
}

void TestTGerais::preco_data()
{
    QTest::addColumn<QString>("produto");
    QTest::addColumn<QString>("expected");
    // The price is shown as "R$ " with "." grouping thousands and "," before two to four decimals.
    // 12.34567 rounds to "12,3457", 0.5 shows no leading zero (",50"), and a product without a
    // price row shows "R$ 0,00".
    QTest::newRow("thousands grouped, two decimals") << "101" << "R$ 1.234,50";
    QTest::newRow("no digit before the separator below 1") << "102" << "R$ ,50";
    QTest::newRow("at most four decimals") << "103" << "R$ 12,3457";
    QTest::newRow("millions") << "104" << "R$ 1.000.000,00";
    QTest::newRow("no price row") << "999" << "R$ 0,00";
}

void TestTGerais::preco()
{
    QFETCH(QString, produto);
    QFETCH(QString, expected);
    QCOMPARE(m_gerais.Preco(*m_conexao, produto, QStringLiteral("1")), expected);
}

void TestTGerais::precoRefusesAKeyThatIsNoInteger()
{
    Conexao closed; // nothing may be sent
    // A product key with anything but digits in it is refused with AppError. The closed connection
    // proves nothing was sent, because reaching it would raise DbError.
    QVERIFY_THROWS_EXCEPTION(AppError, m_gerais.Preco(closed, QStringLiteral("101 or 1=1"), QStringLiteral("1")));
    try {
        m_gerais.Preco(closed, QStringLiteral("101"), QString());
        QFAIL("an empty key was accepted");
    } catch (const DbError &) {
        QFAIL("the statement was sent");
    } catch (const AppError &) {
    }
}

void TestTGerais::buscaFilial()
{
    // Busca_Filial uses the connection given to the constructor. m_gerais was built without one
    // and must raise AppError, while a branch that does not exist gives an empty string.
    TGerais comConexao(m_conexao.get());
    QCOMPARE(comConexao.Busca_Filial(QStringLiteral("1"), QStringLiteral("Cidade")), QStringLiteral("São Paulo"));
    QCOMPARE(comConexao.Busca_Filial(QStringLiteral("2"), QStringLiteral("Cidade")), QString());
    QVERIFY_THROWS_EXCEPTION(AppError, m_gerais.Busca_Filial(QStringLiteral("1"), QStringLiteral("Cidade")));
}

void TestTGerais::trocarOrdenacao_data()
{
    QTest::addColumn<int>("linha1");
    QTest::addColumn<int>("linha2");
    QTest::addColumn<bool>("cancels");
    QTest::addColumn<QStringList>("expected");
    // Row numbers count from 1, and the Prioridade values of the two rows are swapped, whichever
    // of the two comes first. Row 0, or a row past the last, cancels with SilentAbort and leaves
    // the table as it was.
    QTest::newRow("first and last swap") << 1 << 3 << false << QStringList{"3", "2", "1"};
    QTest::newRow("order of the arguments does not matter") << 2 << 1 << false << QStringList{"2", "1", "3"};
    QTest::newRow("same record: nothing changes") << 2 << 2 << false << QStringList{"1", "2", "3"};
    QTest::newRow("record 0 cancels") << 0 << 2 << true << QStringList{"1", "2", "3"};
    QTest::newRow("past the last record cancels") << 1 << 4 << true << QStringList{"1", "2", "3"};
}

void TestTGerais::trocarOrdenacao()
{
    QFETCH(int, linha1);
    QFETCH(int, linha2);
    QFETCH(bool, cancels);
    QFETCH(QStringList, expected);
    TGerais::EditableQuery query;
    // The query shares the test's connection, so the helper's writes and priorities() see the same
    // store.
    query.conexao = m_conexao.get();
    query.select = QStringLiteral("Select Ordem, Prioridade From VX_Bandeli_Registros Order By Ordem");
    query.table = QStringLiteral("VX_Bandeli_Registros");
    query.keyColumn = QStringLiteral("Ordem");
    query.open();
    if (cancels)
        QVERIFY_THROWS_EXCEPTION(SilentAbort, m_gerais.TrocarOrdenacao(query, linha1, linha2, QStringLiteral("Prioridade")));
    else
        m_gerais.TrocarOrdenacao(query, linha1, linha2, QStringLiteral("Prioridade"));
    // Both the table and the query's rows in memory must show the swap.
    QCOMPARE(priorities(), expected);
    // The query shows what was written.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(query.rows.text(i, QStringLiteral("Prioridade")), expected.at(i));
}

QTEST_GUILESS_MAIN(TestTGerais)
#include "tst_tgerais.moc"
