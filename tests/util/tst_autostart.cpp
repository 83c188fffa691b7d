// The autostart entry's text: a program path must reach the Exec key so
// that the session starts exactly that file.
#include "util/Autostart.h"

#include <QTest>

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void quotesTheProgramPath_data();
    void quotesTheProgramPath();
    void offHidesTheEntry();
};

void TestAutostart::quotesTheProgramPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/bandeli" << "/usr/bin/bandeli";
    QTest::newRow("space") << "/opt/Meu Bandeli/bandeli" << "\"/opt/Meu Bandeli/bandeli\"";
    QTest::newRow("dollar and quote") << "/opt/a$b\"c/bandeli" << "\"/opt/a\\\\$b\\\\\"c/bandeli\"";
    QTest::newRow("percent") << "/opt/100%/bandeli" << "\"/opt/100%%/bandeli\"";
    QTest::newRow("backslash") << "/opt/a\\b/bandeli" << "\"/opt/a\\\\\\\\b/bandeli\"";
}

void TestAutostart::quotesTheProgramPath()
{
    QFETCH(QString, program);
    QTEST(Autostart::execArgument(program), "exec");
}

void TestAutostart::offHidesTheEntry()
{
    const QString on = QString::fromUtf8(Autostart::entryText(true, QStringLiteral("/usr/bin/bandeli")));
    const QString off = QString::fromUtf8(Autostart::entryText(false, QStringLiteral("/usr/bin/bandeli")));
    QVERIFY(on.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY(on.contains(QStringLiteral("\nExec=/usr/bin/bandeli --at-login\n")));
    QVERIFY(!on.contains(QStringLiteral("Hidden")));
    QVERIFY(off.contains(QStringLiteral("\nHidden=true\n")));
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
