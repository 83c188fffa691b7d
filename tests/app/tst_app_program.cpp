// The whole start as the program runs it, on a demo store: data modules,
// the main window through the chooser, the queues, and Ctrl+R opening the
// report repository's explorer.
#include "app/BandeliProgram.h"
#include "app/Guia1Page.h"
#include "app/TFrmEscolhaRede.h"
#include "app/TfrmBandeli.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "report/explorer/ExplorerWindow.h"
#include "util/Log.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestAppProgram : public QObject {
    Q_OBJECT
private slots:
    void demoStartsBothQueuesAndCtrlROpensTheExplorer();
};

void TestAppProgram::demoStartsBothQueuesAndCtrlROpensTheExplorer()
{
    setLogEnabled(false);
    QTemporaryDir dir;
    CommandLine line;
    line.demo = true;
    line.demoFolder = dir.filePath(QStringLiteral("Banco"));
    BandeliProgram program(line);
    // The chooser's one-second tick, without the second.
    QTimer::singleShot(0, [] {
        if (FrmEscolhaRede)
            FrmEscolhaRede->TimerFechaTelaTimer();
    });
    QCOMPARE(program.start(), -1);

    TfrmBandeli &window = *program.window();
    QVERIFY(window.isVisible());
    QVERIFY(window.PgCtrl->isTabVisible(0));
    QVERIFY(window.PgCtrl->isTabVisible(1));
    QCOMPARE(window.state().Impressora_Guia1, QStringLiteral("PDF:") + line.demoFolder + QStringLiteral("/Impressos"));
    QVERIFY(window.guia1().TimeGuia1Buscar_Ped.isActive());
    QVERIFY(window.guia2().TimeGuia2Listar_Reg.isActive());
    QVERIFY(window.TabGuia1->CBoxGuia1PrintAuto->isChecked());
    QVERIFY(window.guia1().CBoxGuia1PrintAuto);

    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    ExplorerWindow *explorer = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<ExplorerWindow *>(w))
            explorer = e;
    QVERIFY(explorer);
    QVERIFY(explorer->isVisible());
}

QTEST_MAIN(TestAppProgram)
#include "tst_app_program.moc"
