// The program's own statements through the wire: both queues, the report
// repository upkeep and the print routine, connected through Qt's ODBC
// driver, unixODBC and FreeTDS to the loopback TDS peer, which runs them on
// the store's SQLite files.
#include "QueueFixture.h"
#include "WirePeer.h"

#include "connection/OdbcConnectionString.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "queue/MarkedPrint.h"
#include "queue/PrintFailures.h"
#include "queue/UnmarkedPrints.h"
#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/ReportDevices.h"
#include "report/ShippedTemplates.h"
#include "schema/TGerenciadorTabela.h"
#include "tests/report/PdfText.h"
#include "tests/report/WritingViews.h"
#include "tests/connection/ReadGateCases.h"
#include "connection/DbError.h"
#include "util/ErrorNotices.h"
#include "util/HandlerGuard.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {
// The day every queue in these tests looks at. The batches checked later write it day first:
// chosenDay gives '05/06/2022' and the day after '06/06/2022', which together bound one day as a
// half-open range.
const QDate chosenDay(2022, 6, 5);
// Names reach the peer as database..table, the same form the program's own statements use, so
// fixture counts and program statements read the same table.
const QString entries = QStringLiteral("VX_Principal..VX_Bandeli_Registros");
const QString entryLines = QStringLiteral("VX_Principal..VX_Bandeli_Registros_Produtos");

// Seconds are left at zero, so each timestamp can be compared exactly after it comes back over the
// wire.
QDateTime at(const QDate &day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); }

// The queue fixture's store and seams, with its connection moved from the
// embedded engine to the peer: every statement after construction crosses
// the wire.
class WireStore {
public:
    WireStore()
    {
        m_folder = fx.conexao.settings().embeddedFolder();
        fx.conexao.close();
        wire = std::make_unique<WirePeer>(m_folder);
        fx.conexao.settings() = wire->settings();
        fx.conexao.open();
        // Opening the connection already sends batches of its own. Clearing the log here means
        // counts such as batchesContaining start from the test's first statement.
        wire->peer().clearLog();
    }
    // Closes the client before the peer goes away, so the link is ended by the client and not cut
    // from the server's side. Afterwards fx is destroyed with its connection already closed.
    ~WireStore()
    {
        fx.conexao.close();
        wire.reset();
    }
    QString folder() const { return m_folder; }

    // Declared before wire, so it is built first and the constructor body can use fx.conexao. The
    // wire member stays empty until the constructor body fills it.
    QueueFixture fx;
    std::unique_ptr<WirePeer> wire;

private:
    QString m_folder;
};

// Reads a database file of the store directly, past wire and dialect.
class FileLook {
public:
    // Every instance shares one connection name, and the tests here keep only one FileLook alive
    // at a time. If the file fails to open, the failure surfaces through column() as an error row.
    explicit FileLook(const QString &file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.open();
    }
    ~FileLook()
    {
        // The handle from database() is a temporary that is gone before removeDatabase runs, so no
        // live QSqlDatabase copy still holds the connection being removed.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    // Returns the first column of each row as text, with SQL NULL shown as "<null>". A failed
    // query becomes a single "error: …" entry, so a failing comparison shows the SQL error rather
    // than an empty list.
    QStringList column(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        QStringList values;
        if (!q.exec(sql))
            return {QStringLiteral("error: ") + q.lastError().text()};
        while (q.next())
            values << (q.isNull(0) ? QStringLiteral("<null>") : q.value(0).toString());
        return values;
    }

private:
    static inline const QString name = QStringLiteral("wire-program-look");
};
}

class TestWireProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<WireStore> m_store;
    // Raw views into m_store, set in init and nulled in cleanup before m_store is reset, so they
    // never point at a destroyed store.
    QueueFixture *fx = nullptr;
    TdsPeer *peer = nullptr;

    // Counts the queue entries for one document and template type. For example, entriesOf(100)
    // counts rows where Ordem_Registro = 100 and Template_Tipo = '1_1', the type queue 1 writes.
    // Queue 2 writes '1_2'.
    int entriesOf(qint64 registro, const QString &tipo = QStringLiteral("1_1"))
    {
        return fx->count(entries, QStringLiteral("Ordem_Registro = %1 and Template_Tipo = '%2'").arg(registro).arg(tipo));
    }
    // Collects one named column of a result set as text, top to bottom, so a whole list can be
    // compared at once.
    QStringList column(const ResultSet &rows, const QString &name)
    {
        QStringList values;
        for (int row = 0; row < rows.rowCount(); ++row)
            values << rows.text(row, name);
        return values;
    }
    // Sales settled on the chosen day, each by employee 7.
    void addSettledSales(const QList<qint64> &ordens)
    {
        // Each sale settles one minute after the previous one. {100, 101} gives 10:00 and 10:01,
        // so the last sale in the list is the latest settled, which the "latest first" orderings
        // below depend on.
        int minute = 0;
        for (qint64 ordem : ordens) {
            DemoStore::Document sale = DemoStore::Document::settledSale(ordem, at(chosenDay, 10, minute++));
            sale.Ordem_Funcionario_Efetivacao_Financeiro = 7;
            DemoStore::addDocument(fx->conexao, sale);
        }
    }
    // All three day fields point at chosenDay, so the search, the pending list and the printed
    // list all look at the seeded day and not at today.
    std::unique_ptr<Guia1> queue1()
    {
        auto guia = std::make_unique<Guia1>(fx->conexao, fx->state, fx->printing);
        guia->DtGuia1RegPendentes = chosenDay;
        guia->DtGuia1RegImpressos1 = chosenDay;
        guia->DtGuia1RegImpressos2 = chosenDay;
        return guia;
    }

private slots:
    // When the driver list can be read, a missing FreeTDS driver stops the run here. When it
    // cannot be read, the check is skipped and the first connection shows whether the driver is
    // there.
    void initTestCase()
    {
        if (OdbcConnectionString::canListDrivers()
            && !OdbcConnectionString::installedDrivers().contains(OdbcConnectionString::defaultDriver(), Qt::CaseInsensitive))
            QFAIL("The FreeTDS ODBC driver is not registered (run tools/register-freetds.sh).");
    }
    void init()
    {
        // A new store and peer for every test function, so no rows or log lines carry over from
        // one test to the next.
        m_store = std::make_unique<WireStore>();
        fx = &m_store->fx;
        peer = &m_store->wire->peer();
    }
    void cleanup()
    {
        fx = nullptr;
        peer = nullptr;
        m_store.reset();
    }

    // Of four documents, only the two settled on chosenDay qualify. A second search must add
    // nothing, so the entry count stays at 2 while two search batches appear.
    void queue1SearchQueuesEachSettledSaleOnce()
    {
        addSettledSales({100, 101});
        // Settled on the day after chosenDay, so it falls outside the range and is not queued.
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(102, at(chosenDay.addDays(1), 0, 0)));
        DemoStore::Document unsettled = DemoStore::Document::settledSale(103, at(chosenDay, 9, 0));
        // Marked as not settled, so it is skipped even though its time lies inside the day.
        unsettled.Efetivado_Financeiro = 0;
        DemoStore::addDocument(fx->conexao, unsettled);
        auto guia = queue1();

        guia->TimeGuia1Buscar_PedTimer();
        const ResultSet queued = fx->rows(QStringLiteral(
            "Select Ordem_Registro, Guia, Ordem_Filial, Ordem_Usuario, Quantidade, Versao, Gerada, Impresso From %1 "
            "Order by Ordem").arg(entries));
        // Latest settlement first.
        QCOMPARE(column(queued, "Ordem_Registro"), QStringList({"101", "100"}));
        for (int row = 0; row < queued.rowCount(); ++row) {
            QCOMPARE(queued.text(row, "Guia"), QStringLiteral("1"));
            QCOMPARE(queued.text(row, "Ordem_Filial"), QStringLiteral("1"));
            QCOMPARE(queued.text(row, "Ordem_Usuario"), QStringLiteral("7"));
            QCOMPARE(queued.text(row, "Quantidade"), QStringLiteral("1"));
            QCOMPARE(queued.text(row, "Versao"), fx->state.Versao);
            QCOMPARE(queued.value(row, "Gerada").typeId(), QMetaType::QDateTime);
            QVERIFY(queued.isNull(row, "Impresso"));
        }

        // The second run finds both sales already queued, which is why the count below is still 2.
        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(fx->count(entries), 2);
        // The search's "Set DateFormat" and its select travel as one batch.
        QCOMPARE(peer->batchesContaining(QStringLiteral("Set DateFormat dmy;  Select")), 2);
        // The peer logs no attention (the TDS cancel request), so no statement was cut short on
        // the way.
        QCOMPARE(peer->logCount(QStringLiteral("attention")), 0);
    }

    // The day tests reach the server as ranges on the columns themselves,
    // exactly as the statement builders write them, and find the day's
    // documents there.
    void dayTestsReachTheServerAsRanges()
    {
        // One settled sale for queue 1, one open order for queue 2, and one pending entry
        // (registro 300) that only the pending list should show.
        addSettledSales({100});
        DemoStore::addDocument(fx->conexao, DemoStore::Document::openOrder(200, at(chosenDay, 9, 0)));
        fx->addEntry("1_1", 300, at(chosenDay, 8, 0));
        auto guia1 = queue1();
        auto guia2 = std::make_unique<Guia2>(fx->conexao, fx->state, fx->printing);
        // Chained assignment: queue 2's three day fields all take chosenDay.
        guia2->DtGuia2RegPendentes = guia2->DtGuia2RegImpressos1 = guia2->DtGuia2RegImpressos2 = chosenDay;

        guia1->TimeGuia1Buscar_PedTimer();
        guia1->TimeGuia1Listar_RegTimer();
        guia2->TimeGuia2Buscar_PedTimer();
        guia2->TimeGuia2Listar_RegTimer();

        // The same builders the queues use, given the same day. The peer logs each batch as "batch
        // " followed by its exact text, so any change in how a statement is sent makes the lookup
        // below fail.
        const QStringList sent = {
            Guia1::buscarPedidosStatement(chosenDay), Guia1::pendentesStatement(chosenDay),
            Guia1::impressosStatement(chosenDay, chosenDay), Guia2::templateStatement("1_2"),
            Guia2::buscarPedidoStatement("1_2", chosenDay), Guia2::impressosStatement(chosenDay, chosenDay),
        };
        const QStringList log = peer->log();
        for (const QString &statement : sent)
            QVERIFY2(log.contains("batch " + statement), qPrintable(statement));
        QCOMPARE(peer->batchesContaining("M.Data_Efetivado_Financeiro >= '05/06/2022' and M.Data_Efetivado_Financeiro < '06/06/2022'"), 1);
        QCOMPARE(peer->batchesContaining("R.Impresso is Null     and R.Gerada >= '05/06/2022'     and R.Gerada < '06/06/2022'"), 1);
        // Queue 2 looks once more after queuing the order, and finds no other.
        QCOMPARE(peer->batchesContaining("M.Data_Criacao >= '05/06/2022' and M.Data_Criacao < '06/06/2022'"), 2);
        // No day is tested as text any more.
        QCOMPARE(peer->batchesContaining(",103) ="), 0);
        // The ranges found the day's sale and order.
        QCOMPARE(entriesOf(100), 1);
        // Queue 2 writes template type 1_2, so the order is counted under that type and not under
        // the default.
        QCOMPARE(entriesOf(200, "1_2"), 1);
        QCOMPARE(column(guia1->pendentes(), "Ordem_Registro"), QStringList({"300"}));
    }

    void queue1ListsPrintAndMark()
    {
        // The queue's days are set to the fixture clock's today, and the entries below are dated
        // by it.
        const QDate today = fx->clock.today();
        auto guia = queue1();
        guia->DtGuia1RegPendentes = today;
        guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = today;
        guia->CBoxGuia1PrintAuto = true;
        for (qint64 registro : {1, 2, 3})
            DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(registro, at(QDate(2000, 1, 1), 9, 0)));
        fx->addEntry("1_1", 1, at(today, 10, 0));
        fx->addEntry("1_1", 2, at(today, 10, 1));
        fx->addEntry("2_1", 600, at(today, 9, 0), QVariant(), -1);
        fx->addEntry("1_1", 3, at(today.addDays(-1), 10, 0)); // another day: not listed, printed after today's
        // Links service-order row 1 to movement 600 with Numero 4321. This is why entry 600 is
        // listed and printed as registro "4321".
        DemoStore::insertRow(fx->conexao, "M7_Real..Movimento_Ordem_Servico", {{"Ordem", 1}, {"Ordem_Movimento", 600}, {"Numero", 4321}});

        guia->TimeGuia1Listar_RegTimer();
        // Three of the four pending entries are listed; entry 3 is not, being from the day before.
        // The 2_1 entry shows template 21, and the two 1_1 entries show 11.
        QCOMPARE(column(guia->pendentes(), "Registro"), QStringList({"4321", "2", "1"}));
        QCOMPARE(column(guia->pendentes(), "ID_Template"), QStringList({"21", "11", "11"}));
        QVERIFY(guia->impressos().isEmpty());
        for (int cycle = 0; cycle < 4; ++cycle) {
            QVERIFY(guia->TimeAuto_Impressora1.isActive());
            guia->TimeAuto_Impressora1Timer();
            guia->TimeGuia1Listar_RegTimer();
        }

        QCOMPARE(fx->printing.printedRegistros(), QStringList({"4321", "2", "1", "3"}));
        QVERIFY(guia->pendentes().isEmpty());
        QVERIFY(!guia->TimeAuto_Impressora1.isActive());
        QCOMPARE(fx->count(entries, "Impresso is null"), 0);
        // The printed list takes the marked entries of the day, newest first.
        QCOMPARE(column(guia->impressos(), "Registro"), QStringList({"2", "1", "4321"}));
        // The first printed row is entry 2, generated at 10:01, the latest of today's marked
        // entries. Entry 3 is left out because it belongs to the day before.
        QCOMPARE(guia->impressos().value(0, "Gerada").toDateTime(), at(today, 10, 1));
    }

    void queue2QueuesOrderWithLinesAndMarksBoth()
    {
        // The order was changed an hour before the clock's now, so the search treats it as changed
        // and queues it.
        const QDate today = fx->clock.today(); // the peer's engine stamps entries by the same clock
        auto guia = std::make_unique<Guia2>(fx->conexao, fx->state, fx->printing);
        guia->DtGuia2RegPendentes = guia->DtGuia2RegImpressos1 = guia->DtGuia2RegImpressos2 = today;
        DemoStore::Document order = DemoStore::Document::openOrder(100, at(today, 0, 0));
        order.Data_Alteracao = fx->clock.now().addSecs(-3600);
        order.Ordem_Operador = 5;
        DemoStore::addDocument(fx->conexao, order);
        const auto addLine = [this](qint64 ordem, int numero, int excluida = 0, const QVariant &funcionario = 1) {
            DemoStore::Line line;
            line.Ordem = ordem;
            line.Ordem_Movimento = 100;
            line.Numero_Linha = numero;
            line.Linha_Excluida = excluida;
            line.Ordem_Funcionario_Alteracao = funcionario;
            DemoStore::addLine(fx->conexao, line);
        };
        addLine(1003, 3);
        addLine(1001, 1);
        addLine(1004, 4, 1);             // deleted
        addLine(1002, 2, 0, QVariant()); // nobody changed it last

        guia->TimeGuia2Buscar_PedTimer();
        QVERIFY(guia->foundEntryWaiting());
        // The key came back from the insert's output clause.
        QCOMPARE(guia->Ordem_Bandeli, fx->scalar("Select Max(Ordem) From " + entries).toString());
        QVERIFY(!guia->Ordem_Bandeli.isEmpty());
        const ResultSet entry = fx->rows("Select Ordem_Usuario, Ordem_Registro, Template_Tipo, Gerada From " + entries);
        QCOMPARE(entry.text(0, "Ordem_Usuario"), QStringLiteral("5"));
        QCOMPARE(entry.text(0, "Ordem_Registro"), QStringLiteral("100"));
        QCOMPARE(entry.text(0, "Template_Tipo"), QStringLiteral("1_2"));
        QCOMPARE(entry.value(0, "Gerada").toDateTime(), fx->clock.now());
        const QString linesOfEntry = QStringLiteral("Select Ordem_Movimento_Prod_Serv From %1 Where Ordem_Bandeli = %2 %3 Order by Ordem");
        QCOMPARE(column(fx->rows(linesOfEntry.arg(entryLines, guia->Ordem_Bandeli, QString())), "Ordem_Movimento_Prod_Serv"),
                 QStringList({"1001", "1003"}));
        // The entry and its lines were written inside one transaction.
        const QStringList log = peer->log();
        const qsizetype insert = log.indexOf(QRegularExpression("batch .*output Inserted\\.Ordem.*"));
        const qsizetype lastLine = log.lastIndexOf(QRegularExpression("batch Insert Into VX_Principal\\.\\.VX_Bandeli_Registros_Produtos.*"));
        QVERIFY(insert > 0 && lastLine > insert);
        QCOMPARE(log.at(insert - 1), QStringLiteral("begin"));
        QVERIFY(log.indexOf(QStringLiteral("commit"), lastLine) > lastLine);
        // No commit between the entry's insert and its last line insert, so a failure anywhere in
        // between can still undo the whole group.
        QCOMPARE(log.mid(insert, lastLine - insert).count(QStringLiteral("commit")), 0);

        // Printing the entry marks it and all its lines, sent together as one batch.
        guia->TimeAuto_Impressora2Timer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"100"});
        // One batch marks the entry and its lines; both statements ran.
        QCOMPARE(peer->batchesContaining(QStringLiteral("Set Impresso")), 1);
        QVERIFY(fx->scalar("Select Impresso From " + entries).isValid());
        QCOMPARE(fx->count(entryLines, "Impresso is null"), 0);
        QCOMPARE(fx->count(entryLines), 2);

        // Changed since: the same entry is stamped again and takes only the
        // line added meanwhile.
        fx->clock.advance(1000);
        fx->exec(QStringLiteral("Update M7_Real..Movimento Set Data_Alteracao = %1 Where Ordem = 100")
                     .arg(DemoStore::literal(fx->clock.now())));
        fx->clock.advance(1000);
        addLine(1005, 5);
        const QString ordem = guia->Ordem_Bandeli;
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(guia->Ordem_Bandeli, ordem);
        QCOMPARE(fx->count(entries), 1);
        QCOMPARE(column(fx->rows(linesOfEntry.arg(entryLines, ordem, "and Impresso is null")), "Ordem_Movimento_Prod_Serv"),
                 QStringList{"1005"});
        QCOMPARE(peer->logCount(QStringLiteral("attention")), 0);
    }

    // The entry's insert reaches the server and the line's insert then fails. The server has to
    // roll both back, leaving no half-written entry.
    void queue2FailedLineRollsBackOnTheServer()
    {
        const QDate today = fx->clock.today();
        auto guia = std::make_unique<Guia2>(fx->conexao, fx->state, fx->printing);
        guia->DtGuia2RegPendentes = guia->DtGuia2RegImpressos1 = guia->DtGuia2RegImpressos2 = today;
        DemoStore::Document order = DemoStore::Document::openOrder(100, at(today, 0, 0));
        order.Data_Alteracao = fx->clock.now().addSecs(-3600);
        DemoStore::addDocument(fx->conexao, order);
        DemoStore::Line line;
        line.Ordem = 1001;
        line.Ordem_Movimento = 100;
        DemoStore::addLine(fx->conexao, line);
        // The line's insert fails after the entry's insert reached the server.
        fx->faults = {Faults::FailStatement, "Insert Into VX_Principal..VX_Bandeli_Registros_Produtos", 1};

        guarded([&] { guia->TimeGuia2Buscar_PedTimer(); });
        // The failure is shown as a box with the injected text. The counts below show that the
        // server undid the entry's insert.
        QCOMPARE(fx->dialogs.messages, QStringList{"Injected failure"});
        QCOMPARE(peer->batchesContaining(QStringLiteral("output Inserted.Ordem")), 1);
        QVERIFY(peer->logCount(QStringLiteral("rollback")) >= 1);
        QCOMPARE(fx->count(entries), 0);

        // Found again and queued whole.
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(fx->count(entries), 1);
        QCOMPARE(fx->count(entryLines), 1);
    }

    void schemaUpkeepCreatesRepositoryOnce()
    {
        // Reads VX_Principal.db past the peer, so it sees what was actually written, not what the
        // server reports.
        const FileLook look(QDir(m_store->folder()).filePath(QStringLiteral("VX_Principal.db")));
        // Snapshot of the repository's schema (type, name and SQL of every object) followed by the
        // table stamps in the order they were written. A second upkeep run has to leave both
        // unchanged.
        const auto snapshot = [&look] {
            return look.column(QStringLiteral("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY type, name"))
                + look.column(QStringLiteral("SELECT Tabela || ' ' || Data_Hora FROM VX_Atualizacoes_Tabelas ORDER BY rowid"));
        };
        // The underscore is escaped so that LIKE matches a literal "rb_" prefix and not any
        // character.
        QVERIFY(look.column(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'rb\\_%' ESCAPE '\\'")).isEmpty());

        TGerenciadorTabela(&fx->conexao).CriarTabelaReportBuild();
        QCOMPARE(look.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'rb\\_%' ESCAPE '\\' ORDER BY name")),
                 QStringList({"rb_field", "rb_folder", "rb_item", "rb_join", "rb_table"}));
        const QStringList stamps = look.column(QStringLiteral("SELECT Tabela FROM VX_Atualizacoes_Tabelas"));
        // Only rb_field gets a stamp, and its time is the fixture clock's now as read back through
        // the wire.
        QCOMPARE(stamps, QStringList{"rb_field"});
        const ResultSet stamp = fx->rows(QStringLiteral("Select Data_Hora From VX_Atualizacoes_Tabelas Where Tabela = 'rb_field'"));
        QCOMPARE(stamp.value(0, "Data_Hora").toDateTime(), fx->clock.now());

        const QStringList before = snapshot();
        peer->clearLog();
        // The second run starts from a cleared log, so the write check below covers this run
        // alone.
        TGerenciadorTabela(&fx->conexao).CriarTabelaReportBuild();
        QCOMPARE(snapshot(), before);
        // Only lookups went to the server.
        static const QRegularExpression writes(QStringLiteral("\\b(create|alter|insert|update|delete|drop)\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
        QVERIFY(peer->logCount(QStringLiteral("batch ")) > 0);
        for (const QString &line : peer->log())
            QVERIFY2(!writes.match(line).hasMatch(), qPrintable(line));
    }

    void storedTemplatePrintsToPdf()
    {
        if (!PdfText::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) not installed");
        TGerenciadorTabela(&fx->conexao).CriarTabelaReportBuild();
        const QHash<QString, qint64> items = ShippedTemplates::install(fx->conexao);
        QVERIFY(items.value(QStringLiteral("1_1")) > 0);
        // The stored form comes back whole.
        const QByteArray stored = fx->conexao.query(PrintRoutine::templateStatement(QString::number(items.value("1_1")))).bytes(0, "template");
        QVERIFY(stored == ShippedTemplates::bytes(QStringLiteral("1_1")));

        DemoStore::insertRow(fx->conexao, "M7_Real..Filiais", {{"Ordem", 1}, {"Nome", QStringLiteral("Loja Centro")}});
        DemoStore::Document sale = DemoStore::Document::settledSale(4711, at(QDate(2026, 12, 12), 10, 15));
        // The receipt shows this sequence and not the document's Ordem, as in "Venda nº 90817".
        sale.Sequencia = 90817;
        DemoStore::addDocument(fx->conexao, sale);
        // Expected total: 18.90 + 5.49 = 24.39, printed with a decimal comma as "R$ 24,39".
        const QList<QPair<QString, double>> lines = {{QStringLiteral("Café torrado 500g"), 18.90}, {QStringLiteral("Açúcar cristal 1kg"), 5.49}};
        for (int i = 0; i < lines.size(); ++i) {
            DemoStore::Line line;
            // Line keys are derived from the sale, giving 4711000 and 4711001, so they cannot
            // collide with other lines.
            line.Ordem = 4711000 + i;
            line.Ordem_Movimento = 4711;
            line.Numero_Linha = i + 1;
            line.Descricao = lines.at(i).first;
            line.Quantidade = 1.0;
            line.Preco_Unitario = lines.at(i).second;
            DemoStore::addLine(fx->conexao, line);
        }

        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx->conexao, report, devices);
        QTemporaryDir pdfFolder;
        PrintRequest request;
        request.itemId = QString::number(items.value("1_1"));
        request.ordemRegistro = QStringLiteral("4711");
        request.printer = ReportDevices::pdfPrefix + pdfFolder.path();
        request.document = QStringLiteral("wire-4711");
        const PrintOutcome outcome = routine.imprimir(request);
        QVERIFY2(outcome.status == PrintOutcome::Printed, qPrintable(outcome.reason));

        const QStringList files = QDir(pdfFolder.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString text = PdfText::text(QDir(pdfFolder.path()).filePath(files.first()));
        for (const char *expected : {"Venda nº 90817", "Café torrado 500g", "Açúcar cristal 1kg", "R$ 24,39", "Loja Centro"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " missing in:\n" + text));
        QVERIFY(fx->dialogs.notices.isEmpty());
    }

    // The ERP holds a lock on the store's branch record (an open
    // transaction), which the receipt's view reads: the server ends the
    // view's wait at the statement limit, the print fails with the
    // sentence that names the view, the entry stays pending, and queue 1
    // goes on at once on the same connection.
    void viewWaitingOnALockIsCutOffWithItsSentence()
    {
        // Reopens so the 1-second statement limit takes effect on the new connection.
        fx->conexao.close();
        fx->conexao.settings().statementTimeoutSeconds = 1;
        fx->conexao.open();
        TGerenciadorTabela(&fx->conexao).CriarTabelaReportBuild();
        const QHash<QString, qint64> items = ShippedTemplates::install(fx->conexao);
        DemoStore::insertRow(fx->conexao, "M7_Real..Filiais", {{"Ordem", 1}, {"Nome", QStringLiteral("Loja Centro")}});
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(4711, at(chosenDay, 10, 15)));
        // The peer holds Filiais locked. The receipt's view reads Filiais, so it waits until the
        // statement limit cuts it off.
        peer->holdTable(QStringLiteral("Filiais"));
        // Releases the lock however the test ends, including when a check returns early.
        const auto release = qScopeGuard([this] { peer->releaseTable(QStringLiteral("Filiais")); });
        peer->clearLog();

        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx->conexao, report, devices);
        UnmarkedPrints unmarked;
        PrintFailures failures;
        MarkedPrint marked{fx->conexao, unmarked, failures, QStringLiteral("Guia 1")};
        QueueEntry entry{QStringLiteral("1"), QStringLiteral("4711"), QStringLiteral("1_1"),
                         QString::number(items.value(QStringLiteral("1_1")))};
        QTemporaryDir pdfFolder;
        PrintRequest request;
        request.itemId = entry.idTemplate;
        request.ordemRegistro = entry.registro;
        request.printer = ReportDevices::pdfPrefix + pdfFolder.path();
        bool markedPrinted = false;
        const PrintOutcome outcome = marked.run(routine, request, QueuePrintTimers{}, entry, true,
                                                [&](const QString &) { markedPrinted = true; });

        // The print fails within the limit instead of hanging. The reason names the view and the
        // limit, and the peer logs exactly one lock timeout on Filiais.
        QCOMPARE(outcome.status, PrintOutcome::Failed);
        QVERIFY2(outcome.reason.contains(QStringLiteral("a consulta \"Venda\" demorou demais e foi interrompida depois de 1 s")),
                 qPrintable(outcome.reason));
        QCOMPARE(peer->logCount(QStringLiteral("lock timeout Filiais")), 1);
        QVERIFY(!markedPrinted);
        // The failure is recorded under the entry's id "1", and no callback marked it printed.
        QVERIFY(failures.find(QStringLiteral("1")));
        QVERIFY(QDir(pdfFolder.path()).isEmpty());
        // The timed-out read left no transaction open, so the queue statements below run on a
        // clean connection.
        QVERIFY(!fx->conexao.inTransaction());

        // The lock is still held; the queue's own statements do not wait on it.
        addSettledSales({100});
        auto guia = queue1();
        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        QCOMPARE(entriesOf(100), 1);
        QCOMPARE(fx->dialogs.messages, QStringList());
    }

    // The same views as on the embedded engine, judged by the server's
    // rules before anything is sent: refused with the reason, nothing of
    // them reaches the server, the ERP's rows stay.
    void writingViewIsRefusedBeforeTheServer_data() { WritingViews::addRows(); }
    void writingViewIsRefusedBeforeTheServer()
    {
        QFETCH(QString, sql);
        TGerenciadorTabela(&fx->conexao).CriarTabelaReportBuild();
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(4711, at(chosenDay, 10, 15)));
        const QByteArray bytes = WritingViews::receiptWithVenda(sql);
        // The template row is written directly, with the bytes as a SQL Server literal. This lets
        // the print routine load the view under test as if it had been shipped.
        fx->conexao.execute(QStringLiteral("Insert Into VX_Principal..rb_item (folder_id, item_name, item_size, item_type, "
                                           "modified, template) Values (1, 'hostil', %1, 1, Getdate(), %2)")
                                .arg(bytes.size())
                                .arg(SqlBinder::literal(bytes, SqlBinder::Dialect::SqlServer)));
        const QString item = fx->conexao.query(QStringLiteral("Select item_id From VX_Principal..rb_item Where item_name = 'hostil'"))
                                 .text(0, QStringLiteral("item_id"));
        const FileLook erp(QDir(m_store->folder()).filePath(QStringLiteral("M7_Real.db")));
        const QStringList before = erp.column(QStringLiteral("Select Ordem || ' ' || Nome From Cli_For Order By Ordem"));
        QVERIFY(!before.isEmpty());
        peer->clearLog();

        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx->conexao, report, devices);
        QTemporaryDir pdfFolder;
        PrintRequest request;
        request.itemId = item;
        request.ordemRegistro = QStringLiteral("4711");
        request.printer = ReportDevices::pdfPrefix + pdfFolder.path();
        const PrintOutcome outcome = routine.imprimir(request);

        // Refused before sending: the ERP rows are unchanged, no Copia table appears, and no peer
        // log line mentions Cli_For.
        QCOMPARE(outcome.status, PrintOutcome::Failed);
        QVERIFY2(outcome.reason.contains(ReadOnlyStatement::refusal), qPrintable(outcome.reason));
        QCOMPARE(erp.column(QStringLiteral("Select Ordem || ' ' || Nome From Cli_For Order By Ordem")), before);
        QVERIFY(erp.column(QStringLiteral("Select name From sqlite_master Where name = 'Copia'")).isEmpty());
        for (const QString &line : peer->log())
            QVERIFY2(!line.contains(QLatin1String("Cli_For")), qPrintable(line));
        QVERIFY(QDir(pdfFolder.path()).isEmpty());
    }

    // Batches, writes and every other kind of statement are refused by the
    // read grammar itself: the server receives nothing of them.
    void gateRefusesBeforeTheServer_data() { ReadGateCases::addRefusedRows(); }
    void gateRefusesBeforeTheServer()
    {
        QFETCH(QString, sql);
        // The verdict the connection is expected to reach, worked out without sending anything. It
        // yields both the refusal text and the exact message to compare against.
        const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(sql);
        QVERIFY(!verdict.read);
        peer->clearLog();
        try {
            static_cast<void>(fx->conexao.read(sql));
            QFAIL("the statement ran");
        } catch (const DbError &error) {
            QCOMPARE(error.kind(), DbError::Kind::NotARead);
            QCOMPARE(error.message(), ReadOnlyStatement::refusalFor(verdict));
        }
        // An empty log means not even a transaction was begun on the server.
        QCOMPARE(peer->log(), QStringList());
    }

    // Every read of the program passes and runs in a transaction that ends
    // in a rollback; the shipped receipt prints (storedTemplatePrintsToPdf).
    void programReadsRunAndAreRolledBack()
    {
        TGerenciadorTabela(&fx->conexao).CriarTabelaReportBuild();
        const QStringList reads = WritingViews::everyRead(SqlBinder::Dialect::SqlServer);
        // Each read starts from a cleared log. It must contain a "begin" and end with "rollback",
        // so even a read that changed something would leave nothing behind.
        for (const QString &sql : reads) {
            peer->clearLog();
            try {
                static_cast<void>(fx->conexao.read(sql));
            } catch (const AppError &error) {
                QFAIL(qPrintable(error.message() + QStringLiteral("\n") + sql));
            }
            const QStringList log = peer->log();
            QVERIFY2(log.contains(QStringLiteral("begin")) && log.last() == QStringLiteral("rollback"),
                     qPrintable(log.join(QLatin1Char('\n'))));
        }
        // No read leaves the connection in a transaction afterwards.
        QVERIFY(!fx->conexao.inTransaction());
    }

    void linkLostInInsertLoopQueuesEachSaleOnce_data()
    {
        QTest::addColumn<bool>("insertRan");
        QTest::newRow("dropped before the insert ran") << false;
        QTest::newRow("dropped after the insert ran") << true;
    }
    void linkLostInInsertLoopQueuesEachSaleOnce()
    {
        QFETCH(bool, insertRan);
        addSettledSales({100, 101, 102});
        auto guia = queue1();
        // The second of the three inserts (latest settlement first).
        const QString second = QStringLiteral("'1_1',7,101,");
        // The link drops during the batch for sale 101. insertRan says whether that insert took
        // effect on the server before the drop.
        peer->dropDuringBatch(second, insertRan);

        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        // One reconnect, shown by the lasting notice and no boxes.
        QCOMPARE(fx->conexao.reconnects(), 1);
        // A lost link is told by the lasting notice, not by boxes.
        QCOMPARE(fx->dialogs.lasting, ErrorNotices::connectionLostText);
        QCOMPARE(fx->dialogs.messages, QStringList());

        // Two more ticks bring all three sales in and clear the notice. Each sale then has exactly
        // one entry, whether or not the lost insert had run.
        for (int tick = 0; tick < 2; ++tick)
            guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        QCOMPARE(fx->dialogs.messages, QStringList());
        QCOMPARE(fx->dialogs.lasting, QString());
        for (qint64 sale : {100, 101, 102})
            QVERIFY2(entriesOf(sale) == 1, qPrintable(QStringLiteral("sale %1: %2 entries").arg(sale).arg(entriesOf(sale))));
        // A write the link lost is never sent again by the failover; the
        // next search sends it only when it had not taken effect.
        QCOMPARE(peer->batchesContaining(second), insertRan ? 1 : 2);
    }

    void refusedLoginsEndFailoverWithServerWords()
    {
        addSettledSales({100});
        auto guia = queue1();
        // The link drops on the search batch before it runs, and reconnect attempts are then
        // refused by the peer.
        peer->dropDuringBatch(QStringLiteral("Set DateFormat dmy;  Select"), false);
        peer->refuseLogins(1000);

        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        QVERIFY(peer->logCount(QStringLiteral("login refused")) >= 1);
        QCOMPARE(fx->dialogs.messages, QStringList());
        QCOMPARE(fx->dialogs.lasting, ErrorNotices::connectionLostText);
        QVERIFY(!fx->conexao.isConnected());
        try {
            static_cast<void>(fx->conexao.query(QStringLiteral("Select 1")));
            QFAIL("a statement worked with every login refused");
        } catch (const DbError &error) {
            // The server's words, never the password.
            QVERIFY(error.connectionLost());
            QVERIFY2(error.message().contains(QLatin1String("Login failed for user 'sa'.")), qPrintable(error.message()));
            // The error quotes the server's refusal text and never includes the peer's password.
            QVERIFY(!error.message().contains(m_store->wire->password()));
        }

        // A minute later the server takes logins again: the next tick
        // reconnects by itself, clears the notice and queues the sale.
        peer->refuseLogins(0);
        // The fixture clock moves 60 000 ms before the next tick, which then reconnects.
        fx->clock.advance(60000);
        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        QVERIFY(fx->conexao.isConnected());
        QCOMPARE(fx->dialogs.lasting, QString());
        QCOMPARE(entriesOf(100), 1);
        QCOMPARE(fx->dialogs.messages, QStringList());
    }
};

// Creates the application and runs every private slot in turn. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWireProgram)
#include "tst_wire_program.moc"
