// Every console's row in the consoles' table: what a heartbeat writes
// there (in the server's time), how the rows are judged, ordered and told
// as text, and what happens when the table cannot be written.
#include "QueueFixture.h"
#include "queue/ConsoleHeartbeat.h"
#include "queue/ConsoleRoster.h"
#include "schema/TGerenciadorTabela.h"
#include "util/AppError.h"

#include <QtTest>

namespace {
using Health = ConsoleRoster::Health;

QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QueueFixture::startTime().date(), QTime(hour, minute, second));
}

ConsoleRoster::Row row(int filial, const QString &estacao, qint64 ageSeconds, bool executando = true,
                       const QString &guia1 = ConsoleRoster::estadoImprimindo,
                       const QString &guia2 = ConsoleRoster::estadoDesligada)
{
    ConsoleRoster::Row r;
    r.filial = filial;
    r.estacao = estacao;
    r.executando = executando;
    r.intervalo = 30;
    r.agora = at(12, 0);
    r.batimento = r.agora.addSecs(-ageSeconds);
    r.guias[0].estado = guia1;
    r.guias[1].estado = guia2;
    return r;
}
}
Q_DECLARE_METATYPE(ConsoleRoster::Row)
Q_DECLARE_METATYPE(QList<ConsoleRoster::Row>)

class TestConsoles : public QObject {
    Q_OBJECT

    std::unique_ptr<QueueFixture> fx;

    ConsoleHeartbeat::Facts facts;
    std::unique_ptr<ConsoleHeartbeat> heartbeat(int filial)
    {
        auto beat = std::make_unique<ConsoleHeartbeat>(
            fx->conexao, ConsoleHeartbeat::Identity{QStringLiteral("CAIXA1"), filial, QStringLiteral("Loja"), QStringLiteral("9.1")});
        beat->facts = [this] { return facts; };
        return beat;
    }
    void addEntry(int filial, int guia, const QDateTime &gerada, const QVariant &impresso = QVariant())
    {
        DemoStore::insertRow(fx->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{QStringLiteral("Guia"), guia},
                              {QStringLiteral("Ordem_Filial"), filial},
                              {QStringLiteral("Template_Tipo"), guia == 2 ? QStringLiteral("1_2") : QStringLiteral("1_1")},
                              {QStringLiteral("Ordem_Registro"), 1},
                              {QStringLiteral("Gerada"), gerada},
                              {QStringLiteral("Impresso"), impresso}});
    }

private slots:
    void init()
    {
        fx = std::make_unique<QueueFixture>();
        TGerenciadorTabela(&fx->conexao).CriarTabelaConsoles();
        facts = {};
    }
    void cleanup() { fx.reset(); }

    // The row says who the console is, its queues, and the branch's entries,
    // every time by the server's clock; a stopped queue's trouble stays
    // after it passed; stop() ends the row instead of leaving it to go stale.
    void heartbeatKeepsTheConsolesRow()
    {
        addEntry(2, 1, at(8, 0));                  // pending since 08:00
        addEntry(2, 1, at(9, 0), at(9, 1));        // printed at 09:01
        addEntry(2, 2, at(9, 30));
        addEntry(1, 1, at(7, 0));                  // another branch's
        facts.situacao = QStringLiteral("Imprimindo");
        facts.guias[0] = {ConsoleRoster::estadoImprimindo, QStringLiteral("Balcao"), QStringLiteral("pronta"), {}};
        facts.guias[1] = {ConsoleRoster::estadoParada, QStringLiteral("Expedicao"), QStringLiteral("pausada"),
                          QStringLiteral("impressora pausada")};
        auto beat = heartbeat(2);
        beat->beat();
        QVERIFY2(beat->problem().isEmpty(), qPrintable(beat->problem()));

        QList<ConsoleRoster::Row> rows = ConsoleRoster::read(fx->conexao);
        QCOMPARE(rows.size(), 1);
        ConsoleRoster::Row r = rows.first();
        QCOMPARE(r.estacao, QStringLiteral("CAIXA1"));
        QCOMPARE(r.filial, 2);
        QCOMPARE(r.filialNome, QString()); // the fixture's ERP names no branch
        QCOMPARE(r.rede, QStringLiteral("Loja"));
        QCOMPARE(r.versao, QStringLiteral("9.1"));
        QCOMPARE(r.iniciado, fx->clock.now());
        QCOMPARE(r.batimento, fx->clock.now());
        QCOMPARE(r.guias[0].pendentes, 1);
        QCOMPARE(r.guias[0].maisAntigo, at(8, 0));
        QCOMPARE(r.guias[0].ultimaImpressao, at(9, 1));
        QCOMPARE(r.guias[0].impressoraEstado, QStringLiteral("pronta"));
        QCOMPARE(r.guias[1].pendentes, 1);
        QCOMPARE(r.guias[1].problema, QStringLiteral("impressora pausada"));
        QCOMPARE(r.guias[1].problemaEm, fx->clock.now());
        QCOMPARE(ConsoleRoster::health(r), Health::Stopped);

        // The trouble passes; the row keeps it with its time, and the
        // console started long ago keeps its start.
        fx->clock.advance(30000);
        facts.guias[1] = {ConsoleRoster::estadoImprimindo, QStringLiteral("Expedicao"), QStringLiteral("pronta"), {}};
        beat->beat();
        r = ConsoleRoster::read(fx->conexao).first();
        QCOMPARE(r.iniciado, QueueFixture::startTime());
        QCOMPARE(r.batimento, fx->clock.now());
        QCOMPARE(r.guias[1].problema, QStringLiteral("impressora pausada"));
        QCOMPARE(r.guias[1].problemaEm, QueueFixture::startTime());
        QCOMPARE(ConsoleRoster::health(r), Health::Fresh);

        // Started again on this workstation: the same row.
        heartbeat(2)->beat();
        QCOMPARE(ConsoleRoster::read(fx->conexao).size(), 1);

        beat->stop();
        r = ConsoleRoster::read(fx->conexao).first();
        QCOMPARE(ConsoleRoster::health(r), Health::Ended);
        QVERIFY(ConsoleRoster::line(r).startsWith(QStringLiteral("Filial 2 CAIXA1 [encerrado]")));
    }

    // A console that disappeared stops beating: past three intervals by the
    // server's clock it is stale.
    void consoleGoesStaleAfterThreeMissedBeats()
    {
        auto beat = heartbeat(1);
        beat->intervalSeconds = 5;
        beat->beat();
        fx->clock.advance(15000);
        QCOMPARE(ConsoleRoster::health(ConsoleRoster::read(fx->conexao).first()), Health::Fresh);
        fx->clock.advance(1000);
        const ConsoleRoster::Row r = ConsoleRoster::read(fx->conexao).first();
        QCOMPARE(ConsoleRoster::health(r), Health::Stale);
        QCOMPARE(ConsoleRoster::exitStatus({r}), ConsoleRoster::statusAttention);
        QVERIFY2(ConsoleRoster::line(r).startsWith(QStringLiteral("Filial 1 CAIXA1 [SEM SINAL há 16 s]")),
                 qPrintable(ConsoleRoster::line(r)));
    }

    // A store where the table could not be made: the beat says why and
    // throws nothing, so the queues go on; reading it is an error the
    // window and the status command show.
    void tableThatCannotBeWrittenIsSaidNotThrown()
    {
        fx->exec(QStringLiteral("Drop Table VX_Principal..VX_Bandeli_Consoles"));
        auto beat = heartbeat(1);
        QSignalSpy said(beat.get(), &ConsoleHeartbeat::problemChanged);
        beat->beat();
        QVERIFY2(beat->problem().contains(ConsoleRoster::tableName), qPrintable(beat->problem()));
        QCOMPARE(said.size(), 1);
        beat->beat();
        QCOMPARE(said.size(), 1); // said once, not at every beat
        QVERIFY_THROWS_EXCEPTION(AppError, ConsoleRoster::read(fx->conexao));
    }

    void judgedAndOrdered_data()
    {
        QTest::addColumn<QList<ConsoleRoster::Row>>("rows");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("status");

        QTest::newRow("every console prints")
            << QList<ConsoleRoster::Row>{row(1, "A", 10), row(2, "B", 29)} << QStringList{"1 A", "2 B"} << 0;
        QTest::newRow("waiting for another console, or off, is no stop")
            << QList<ConsoleRoster::Row>{row(1, "A", 10, true, ConsoleRoster::estadoEmEspera),
                                         row(1, "B", 10, true, ConsoleRoster::estadoDesligada)}
            << QStringList{"1 A", "1 B"} << 0;
        QTest::newRow("an ended console is listed last and needs nothing")
            << QList<ConsoleRoster::Row>{row(1, "A", 5000, false), row(1, "B", 10)} << QStringList{"1 B", "1 A"} << 0;
        QTest::newRow("stale first in its branch, branches in order")
            << QList<ConsoleRoster::Row>{row(2, "A", 10), row(1, "A", 10), row(1, "Z", 91)}
            << QStringList{"1 Z", "1 A", "2 A"} << ConsoleRoster::statusAttention;
        QTest::newRow("a stopped queue, after the stale ones")
            << QList<ConsoleRoster::Row>{row(1, "A", 10), row(1, "B", 10, true, ConsoleRoster::estadoImprimindo,
                                                               ConsoleRoster::estadoParada),
                                         row(1, "C", 300)}
            << QStringList{"1 C", "1 B", "1 A"} << ConsoleRoster::statusAttention;
    }
    void judgedAndOrdered()
    {
        QFETCH(QList<ConsoleRoster::Row>, rows);
        QFETCH(QStringList, order);
        QFETCH(int, status);
        QStringList got;
        for (const ConsoleRoster::Row &r : ConsoleRoster::ordered(rows))
            got << QStringLiteral("%1 %2").arg(r.filial).arg(r.estacao);
        QCOMPARE(got, order);
        QCOMPARE(ConsoleRoster::exitStatus(rows), status);
    }
};

QTEST_GUILESS_MAIN(TestConsoles)
#include "tst_consoles.moc"
