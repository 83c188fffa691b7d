// Where the console window stands on screens laid out as stores have them.
#include "util/DockGeometry.h"

#include <QTest>

class TestDockGeometry : public QObject {
    Q_OBJECT
private slots:
    void insideTheWorkArea_data();
    void insideTheWorkArea();
};

void TestDockGeometry::insideTheWorkArea_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<int>("minimumWidth");
    QTest::addColumn<QRect>("docked");
    // Task bar at the bottom of a 1280 x 900 screen.
    QTest::newRow("design width") << QRect(0, 0, 1280, 860) << 200 << QRect(988, 0, 292, 860);
    // Drawn 359 wide: placed from 359, not from the design's 292.
    QTest::newRow("drawn wider than designed") << QRect(0, 0, 1280, 860) << 359 << QRect(921, 0, 359, 860);
    QTest::newRow("task bar on the right") << QRect(0, 0, 1218, 900) << 359 << QRect(859, 0, 359, 900);
    QTest::newRow("task bar on top") << QRect(0, 40, 1280, 860) << 292 << QRect(988, 40, 292, 860);
    QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 728) << 359 << QRect(665, 0, 359, 728);
    // The second monitor right of the primary one.
    QTest::newRow("second monitor") << QRect(1280, 0, 1920, 1040) << 292 << QRect(2908, 0, 292, 1040);
    // Primary on the left, the window on a monitor left of it.
    QTest::newRow("monitor left of the primary") << QRect(-1024, 0, 1024, 768) << 292 << QRect(-292, 0, 292, 768);
    QTest::newRow("wider than the work area") << QRect(0, 0, 300, 600) << 359 << QRect(0, 0, 300, 600);
}

void TestDockGeometry::insideTheWorkArea()
{
    QFETCH(QRect, workArea);
    QFETCH(int, minimumWidth);
    const QRect docked = DockGeometry::dockedRight(workArea, 292, minimumWidth);
    QTEST(docked, "docked");
    QVERIFY(workArea.contains(docked));
}

QTEST_APPLESS_MAIN(TestDockGeometry)
#include "tst_dock_geometry.moc"
