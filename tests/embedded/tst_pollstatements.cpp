// The polling statements exactly as the queues build them, on a store made
// by the creation scripts: each day test, now a half-open range on the
// column, returns the rows the earlier text test returned, in the same
// order, and SQLite serves every poll through an index instead of reading
// a whole table.
#include "connection/Conexao.h"
#include "connection/TsqlDialect.h"
#include "demo/DemoStore.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "connection/SqlValues.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// What the queues sent before the day tests became ranges: the column's
// day as dd/mm/yyyy text compared with the chosen day's text. Kept here as
// the reference the new statements must agree with.
QString oldBuscarPedidosGuia1(const QDate &day)
{
    return u" Set DateFormat dmy;  Select     M.Sequencia,     M.Qtde_Total_Prod Qtde_Produto,     M.Preco_Final_Somado,     Convert(Varchar,Data_Efetivado_Financeiro,103) Data,     M.Ordem Ordem_Registro,     M.Ordem_Funcionario_Efetivacao_Financeiro Ordem_Usuario     From M7_Real..Movimento M       Inner Join M7_Real..Financeiro_Contas FC         On M.Ordem_Financeiro = FC.Ordem       Inner Join M7_Real..Funcionarios F         On M.Ordem_Vendedor1 = F.Ordem       Inner Join M7_Real..Cli_For C         On M.Ordem_Cli_For = C.Ordem       Left Join VX_Principal..VX_Bandeli_Registros BR         On M.Ordem = BR.Ordem_Registro           and BR.Template_Tipo = '1_1'     where 1=1       and M.Tipo_Operacao in( 'VPC','VPC','VND' )       and M.Ordem_Filial = 1       and Desefetivado_Financeiro = 0       and M.Desefetivado_Estoque = 0       and M.Efetivado_Financeiro = 1  and Convert(Varchar,M.Data_Efetivado_Financeiro,103) = "_s
        + SqlValues::quotedDate(day) + u" and BR.Ordem Is Null   "_s + u" Order by M.Data_Efetivado_Financeiro Desc "_s;
}

QString oldPendentesGuia1(const QDate &day)
{
    return u" Set DateFormat dmy;   Select R.Ordem,R.Gerada,R.Template_Tipo,R.Ordem_Registro,   Case When R.Template_Tipo = '1_1' Then M.Ordem        When R.Template_Tipo = '2_1' Then OS.Numero     Else R.Ordem_Registro   End Registro,   T.ID_Template   From VX_PRINCIPAL..VX_Bandeli_Registros R   Inner Join VX_PRINCIPAL..VX_Bandeli_Template T     On T.Template_Tipo = R.Template_Tipo   Left Join M7_Real..Movimento M     On M.Ordem = R.Ordem_Registro       and T.Template_Tipo = '1_1'   Left Join M7_Real..Movimento_Ordem_Servico OS     On OS.Ordem_Movimento = R.Ordem_Registro       and R.Template_Tipo = '2_1'   Where 1 = 1     and R.Ordem_Filial = 1     and R.Impresso is Null     and Convert(Varchar,R.Gerada,103) = "_s
        + SqlValues::quotedDate(day) + u" Order by R.Prioridade Asc, R.Gerada Desc "_s;
}

QString oldBuscarPedidoGuia2(const QDate &day)
{
    return u" Set DateFormat dmy;  Select top 1     M.Sequencia,     M.Qtde_Total_Prod Qtde_Produto,     M.Preco_Final_Somado,     Convert(Varchar,M.Data_Alteracao,103) Data,     M.Ordem Ordem_Registro,     M.Ordem_Operador Ordem_Usuario,     BR.Ordem Ordem_Bandeli     From M7_Real..Movimento M       Inner Join M7_Real..Funcionarios F         On M.Ordem_Vendedor1 = F.Ordem       Inner Join M7_Real..Cli_For C         On M.Ordem_Cli_For = C.Ordem       Left Join VX_Principal..VX_Bandeli_Registros BR         On M.Ordem = BR.Ordem_Registro           and BR.Template_Tipo = '1_2'     where 1=1       and Convert(Varchar,M.Data_Criacao,103) = "_s
        + SqlValues::quotedDate(day)
        + u"      and M.Tipo_Operacao in( 'VPC','VPC','VND' )       and M.Ordem_Filial = 1       and Desefetivado_Financeiro = 0       and M.Desefetivado_Estoque = 0       and M.Data_Passou_Efetivacao_Estoque is null  and (BR.Gerada is null or M.Data_Alteracao > BR.Gerada )  Order by M.Data_Alteracao Asc "_s;
}

// Every value of every row, in order, as text: two results are the same
// when these are.
QStringList rowsText(const ResultSet &rows)
{
    QStringList text;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList values;
        for (const QString &column : rows.columns())
            values << (rows.isNull(row, column) ? u"<null>"_s : rows.text(row, column));
        text << values.join(u'|');
    }
    return text;
}

QList<qint64> keys(const ResultSet &rows, const QString &column)
{
    QList<qint64> values;
    for (int row = 0; row < rows.rowCount(); ++row)
        values << rows.text(row, column).toLongLong();
    return values;
}

// A store made by the creation scripts, with the people every document
// joins and a template row per code.
class Store {
public:
    Store()
    {
        m_folder = m_dir.filePath(u"store"_s);
        DemoStore::createEmpty(m_folder);
        conexao.setServer(DemoStore::serverFor(m_folder));
        conexao.setDatabase(DemoStore::ownDatabase);
        conexao.open();
        DemoStore::addPeople(conexao, {1});
        for (const QString &code : DemoStore::templateCodes)
            DemoStore::addTemplate(conexao, code, 10);
    }
    QString file(const QString &database) const { return QDir(m_folder).filePath(database + u".db"_s); }
    QString folder() const { return m_folder; }

    Conexao conexao;

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

// SQLite's plan for a statement of the server's dialect, one line per
// table access ("SEARCH M USING INDEX ...", "SCAN T").
QStringList queryPlan(const Store &store, const QString &statement)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(store.file(DemoStore::ownDatabase)).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    const auto closeDb = qScopeGuard([db] { sqlite3_close_v2(db); });
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(store.file(DemoStore::erpDatabase))
        + "' AS \"M7_Real\"";
    if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return {u"error: "_s + QString::fromUtf8(sqlite3_errmsg(db))};

    const TsqlDialect::Catalog catalog{DemoStore::ownDatabase, {DemoStore::ownDatabase, DemoStore::erpDatabase}, {}};
    QStringList plan;
    for (const TsqlDialect::Step &step : TsqlDialect::translate(statement, catalog)) {
        const QByteArray sql = "EXPLAIN QUERY PLAN " + step.sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {u"error: "_s + QString::fromUtf8(sqlite3_errmsg(db))};
        while (sqlite3_step(stmt) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
    }
    return plan;
}

}

class TestPollStatements : public QObject {
    Q_OBJECT

private slots:
    void chosenDays_data();
    void queue1SearchTakesTheSameSales_data() { chosenDays_data(); }
    void queue1SearchTakesTheSameSales();
    void queue1PendingListTheSameEntries_data() { chosenDays_data(); }
    void queue1PendingListTheSameEntries();
    void queue2SearchTakesTheSameOrders_data() { chosenDays_data(); }
    void queue2SearchTakesTheSameOrders();
    void indexScriptsRunAgainChangeNothing();
    void everyPollSeeksThroughAnIndex_data();
    void everyPollSeeksThroughAnIndex();

private:
    // The times seeded around the chosen day: its first and last instants
    // (23:59:59.997 is the last time a datetime holds), noon, the instants
    // next to it on either side, the same day of another month and of
    // other years, and a null date. The first three are of the day.
    static QList<QVariant> timesAround(const QDate &day)
    {
        return {QDateTime(day, QTime(0, 0)),
                QDateTime(day, QTime(12, 0)),
                QDateTime(day, QTime(23, 59, 59, 997)),
                QDateTime(day.addDays(1), QTime(0, 0)),
                QDateTime(day.addDays(-1), QTime(23, 59, 59, 997)),
                QDateTime(day.addMonths(1), QTime(10, 0)),
                QDateTime(day.addYears(1), QTime(10, 0)),
                QDateTime(day.addYears(-1), QTime(10, 0)),
                QVariant()};
    }
};

void TestPollStatements::chosenDays_data()
{
    QTest::addColumn<QDate>("day");
    QTest::newRow("a day in June") << QDate(2022, 6, 5);
    QTest::newRow("31/12: the range crosses the year") << QDate(2025, 12, 31);
    QTest::newRow("28/02 of a leap year") << QDate(2024, 2, 28);
    QTest::newRow("29/02 of a leap year") << QDate(2024, 2, 29);
    QTest::newRow("28/02 of a common year") << QDate(2023, 2, 28);
    QTest::newRow("01/01") << QDate(2026, 1, 1);
}

void TestPollStatements::queue1SearchTakesTheSameSales()
{
    QFETCH(QDate, day);
    Store store;
    const QList<QVariant> times = timesAround(day);
    for (int i = 0; i < times.size(); ++i) {
        DemoStore::Document sale = DemoStore::Document::settledSale(100 + i, QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
        sale.Data_Efetivado_Financeiro = times[i];
        DemoStore::addDocument(store.conexao, sale);
    }

    const ResultSet before = store.conexao.query(oldBuscarPedidosGuia1(day));
    const ResultSet now = store.conexao.query(Guia1::buscarPedidosStatement(day));
    QCOMPARE(rowsText(now), rowsText(before));
    // Latest settlement first.
    QCOMPARE(keys(now, u"Ordem_Registro"_s), (QList<qint64>{102, 101, 100}));
}

void TestPollStatements::queue1PendingListTheSameEntries()
{
    QFETCH(QDate, day);
    Store store;
    const QList<QVariant> times = timesAround(day);
    for (int i = 0; i < times.size(); ++i) {
        DemoStore::insertRow(store.conexao, u"VX_Principal..VX_Bandeli_Registros"_s,
                             {{u"Guia"_s, 1}, {u"Ordem_Filial"_s, 1}, {u"Template_Tipo"_s, u"1_1"_s},
                              {u"Ordem_Registro"_s, 100 + i}, {u"Gerada"_s, times[i]},
                              {u"Prioridade"_s, i == 1 ? 1 : 0}});
    }
    // Printed entries of the day are not pending.
    DemoStore::insertRow(store.conexao, u"VX_Principal..VX_Bandeli_Registros"_s,
                         {{u"Guia"_s, 1}, {u"Ordem_Filial"_s, 1}, {u"Template_Tipo"_s, u"1_1"_s},
                          {u"Ordem_Registro"_s, 200}, {u"Gerada"_s, QDateTime(day, QTime(8, 0))},
                          {u"Impresso"_s, QDateTime(day, QTime(8, 1))}});

    const ResultSet before = store.conexao.query(oldPendentesGuia1(day));
    const ResultSet now = store.conexao.query(Guia1::pendentesStatement(day));
    QCOMPARE(rowsText(now), rowsText(before));
    // Lowest priority first, then the most recently queued.
    QCOMPARE(keys(now, u"Ordem_Registro"_s), (QList<qint64>{102, 100, 101}));
}

void TestPollStatements::queue2SearchTakesTheSameOrders()
{
    QFETCH(QDate, day);
    Store store;
    const QList<QVariant> times = timesAround(day);
    for (int i = 0; i < times.size(); ++i) {
        // Changed in the opposite order of creation, so the order of the
        // result is not the order of the keys.
        DemoStore::Document order =
            DemoStore::Document::openOrder(100 + i, QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addSecs(-60 * i));
        order.Data_Criacao = times[i];
        DemoStore::addDocument(store.conexao, order);
    }

    // The search takes one order per run; queuing it makes the next run
    // take the next one, so every run must agree, to the empty end.
    QList<qint64> taken;
    for (int run = 0; run <= times.size(); ++run) {
        const ResultSet before = store.conexao.query(oldBuscarPedidoGuia2(day));
        const ResultSet now = store.conexao.query(Guia2::buscarPedidoStatement(u"1_2"_s, day));
        QCOMPARE(rowsText(now), rowsText(before));
        if (now.isEmpty())
            break;
        taken << now.text(0, u"Ordem_Registro"_s).toLongLong();
        DemoStore::insertRow(store.conexao, u"VX_Principal..VX_Bandeli_Registros"_s,
                             {{u"Guia"_s, 2}, {u"Ordem_Filial"_s, 1}, {u"Template_Tipo"_s, u"1_2"_s},
                              {u"Ordem_Registro"_s, taken.last()},
                              {u"Gerada"_s, QDateTime(QDate(2030, 1, 2), QTime(0, 0))}});
    }
    // Changed longest ago first.
    QCOMPARE(taken, (QList<qint64>{102, 101, 100}));
}

// An administrator may run the scripts again on a server that has the
// tables and indexes: every batch runs and nothing is added twice.
void TestPollStatements::indexScriptsRunAgainChangeNothing()
{
    Store store;
    const QString indexes = u"Select name From %1.sqlite_master Where type = 'index' Order by name"_s;
    const auto names = [&](const QString &schema) {
        QStringList found;
        const ResultSet rows = store.conexao.query(indexes.arg(schema));
        for (int row = 0; row < rows.rowCount(); ++row)
            found << rows.text(row, u"name"_s);
        return found;
    };
    const QStringList own = names(u"main"_s);
    const QStringList erp = names(u"M7_Real"_s);
    QVERIFY2(own.contains(u"VX_Bandeli_Registros_Pendentes_idx"_s), qPrintable(own.join(u", "_s)));
    QVERIFY2(erp.contains(u"Movimento_Bandeli_Efetivado_idx"_s), qPrintable(erp.join(u", "_s)));

    const QList<std::pair<QString, QString>> scripts = {
        {u":/sql/bandeli-queue-tables.sql"_s, DemoStore::ownDatabase},
        {u":/sql/recommended-erp-indexes.sql"_s, DemoStore::erpDatabase},
    };
    for (const auto &[resource, database] : scripts) {
        QFile script(resource);
        QVERIFY(script.open(QIODevice::ReadOnly | QIODevice::Text));
        Conexao again;
        again.setServer(DemoStore::serverFor(store.folder()));
        again.setDatabase(database);
        again.open();
        // Batches end at GO lines; the USE batch names the database the
        // connection already has.
        const QStringList batches = QString::fromUtf8(script.readAll())
                                        .split(QRegularExpression(u"^GO$"_s, QRegularExpression::MultilineOption));
        int ran = 0;
        for (const QString &batch : batches) {
            QStringList lines = batch.split(u'\n');
            lines.removeIf([](const QString &line) { return line.trimmed().startsWith(u"--"_s); });
            const QString statements = lines.join(u'\n').trimmed();
            if (!statements.isEmpty() && !statements.startsWith(u"USE "_s)) {
                again.execute(statements);
                ++ran;
            }
        }
        QVERIFY2(ran >= 4, qPrintable(resource));
    }
    QCOMPARE(names(u"main"_s), own);
    QCOMPARE(names(u"M7_Real"_s), erp);
}

void TestPollStatements::everyPollSeeksThroughAnIndex_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("indexes"); // each must appear in the plan

    const QDate day(2022, 6, 5);
    QTest::newRow("queue 1 search") << Guia1::buscarPedidosStatement(day)
                                    << QStringList{u"Movimento_Bandeli_Efetivado_idx"_s,
                                                   u"VX_Bandeli_Registros_Registro_idx"_s};
    QTest::newRow("queue 1 pending list") << Guia1::pendentesStatement(day)
                                          << QStringList{u"VX_Bandeli_Registros_Pendentes_idx"_s,
                                                         u"Movimento_Ordem_Servico_Bandeli_Movimento_idx"_s};
    QTest::newRow("queue 1 printed list") << Guia1::impressosStatement(day, day)
                                          << QStringList{u"VX_Bandeli_Registros_Gerada_idx"_s,
                                                         u"Movimento_Ordem_Servico_Bandeli_Movimento_idx"_s};
    QTest::newRow("queue 2 search") << Guia2::buscarPedidoStatement(u"1_2"_s, day)
                                    << QStringList{u"Movimento_Bandeli_Criacao_idx"_s,
                                                   u"VX_Bandeli_Registros_Registro_idx"_s};
    QTest::newRow("queue 2 line look-up") << Guia2::produtosStatement(u"7"_s, u"4711"_s)
                                          << QStringList{u"Movimento_Prod_Serv_Bandeli_Movimento_idx"_s,
                                                         u"VX_Bandeli_Registros_Produtos_Bandeli_idx"_s};
    QTest::newRow("queue 2 printed list") << Guia2::impressosStatement(day, day)
                                          << QStringList{u"VX_Bandeli_Registros_Gerada_idx"_s};
}

void TestPollStatements::everyPollSeeksThroughAnIndex()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, indexes);
    Store store;
    const QStringList plan = queryPlan(store, statement);
    const QString shown = plan.join(u"; "_s);
    for (const QString &index : indexes)
        QVERIFY2(shown.contains(index), qPrintable(shown));
    // No table that grows with the store's history is read whole, nor
    // through an index SQLite builds for the one statement (which reads it
    // whole too). The few template rows may be.
    static const QRegularExpression wholeTable(u"^(SCAN (M|R|BR|OS|MPS|BRP)\\b|SEARCH (M|R|BR|OS|MPS|BRP) USING AUTOMATIC)"_s);
    for (const QString &line : plan)
        QVERIFY2(!wholeTable.match(line).hasMatch(), qPrintable(shown));
}

QTEST_GUILESS_MAIN(TestPollStatements)
#include "tst_pollstatements.moc"
