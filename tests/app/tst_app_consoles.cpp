// The "Consoles" window: every console of the server grouped by branch,
// the ones that need a look first and marked, and what it says when the
// table cannot be read.
#include "app/ConsolesWindow.h"
#include "app/AppFonts.h"
#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "util/Log.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestAppConsoles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLogEnabled(false);
        AppFonts::setup();
    }

    // A chain's thousand consoles: one group per branch, each stale
    // console at the top of its group, in red, and counted.
    void thousandConsolesGroupedByBranch()
    {
        const QDateTime now(QDate(2026, 3, 2), QTime(12, 0));
        QList<ConsoleRoster::Row> rows;
        for (int i = 0; i < 1000; ++i) {
            ConsoleRoster::Row row;
            row.filial = 1 + i % 4;
            row.filialNome = QStringLiteral("Loja %1").arg(row.filial);
            row.estacao = QStringLiteral("CAIXA%1").arg(i, 4, 10, QLatin1Char('0'));
            row.executando = true;
            row.agora = now;
            row.batimento = now.addSecs(i == 502 ? -600 : -5); // one of branch 3 disappeared
            row.guias[0].estado = ConsoleRoster::estadoImprimindo;
            row.guias[1].estado = i == 7 ? ConsoleRoster::estadoParada : ConsoleRoster::estadoDesligada;
            rows << row;
        }
        Conexao unused;
        ConsolesWindow window(unused, {});
        window.showRows(rows);
        QTreeWidget *tree = window.tree();
        QCOMPARE(tree->topLevelItemCount(), 4);
        QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("Filial 3 — Loja 3: 1 console precisa de atenção"));
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Filial 1 — Loja 1"));
        QCOMPARE(tree->topLevelItem(2)->childCount(), 250);
        const QTreeWidgetItem *stale = tree->topLevelItem(2)->child(0);
        QCOMPARE(stale->text(0), QStringLiteral("CAIXA0502"));
        QCOMPARE(stale->text(1), QStringLiteral("SEM SINAL há 10 min"));
        QVERIFY(stale->background(0).color() != tree->topLevelItem(2)->child(1)->background(0).color());
        const QTreeWidgetItem *stopped = tree->topLevelItem(3)->child(0);
        QCOMPARE(stopped->text(0), QStringLiteral("CAIXA0007"));
        QCOMPARE(stopped->text(1), QStringLiteral("PARADA"));
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(1), QStringLiteral("ok"));
    }

    // A store where the table does not exist (it could not be made): the
    // window says so instead of showing an empty list.
    void unreadableTableIsSaid()
    {
        QTemporaryDir dir;
        DemoStore::createEmpty(dir.path());
        Conexao conexao;
        conexao.setServer(DemoStore::serverFor(dir.path()));
        conexao.open();
        ConsolesWindow window(conexao, [] { return QStringLiteral("Não foi possível atualizar a tabela"); });
        window.refresh();
        QVERIFY(!window.problemLine()->isHidden());
        QVERIFY2(window.problemLine()->text().contains(ConsoleRoster::tableName), qPrintable(window.problemLine()->text()));
        QVERIFY(window.problemLine()->text().contains(QStringLiteral("Não foi possível atualizar a tabela")));
        QCOMPARE(window.tree()->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestAppConsoles)
#include "tst_app_consoles.moc"
