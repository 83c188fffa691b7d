// The autostart entry's text: a program path must reach the Exec key so
// that the session starts exactly that file.
#include "util/Autostart.h"

#include <QSettings>
#include <QTest>

class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void quotesTheProgramPath_data();
    void quotesTheProgramPath();
    void offHidesTheEntry();
    void tryExecNamesTheProgramAsItIs_data();
    void tryExecNamesTheProgramAsItIs();
    void runCommandQuotesTheNativePath_data();
    void runCommandQuotesTheNativePath();
    void switchWritesAndRemovesTheRunValue();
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

void TestAutostart::tryExecNamesTheProgramAsItIs_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("tryExec");
    QTest::newRow("plain") << "/usr/bin/bandeli" << "/usr/bin/bandeli";
    QTest::newRow("space, no quotes") << "/opt/Meu Bandeli/bandeli" << "/opt/Meu Bandeli/bandeli";
    QTest::newRow("backslash escaped") << "/opt/a\\b/bandeli" << "/opt/a\\\\b/bandeli";
}

void TestAutostart::tryExecNamesTheProgramAsItIs()
{
    // A session that finds no such file skips the entry: after a purge an
    // entry left on starts nothing.
    QFETCH(QString, program);
    QFETCH(QString, tryExec);
    for (const bool enabled : {true, false}) {
        const QString text = QString::fromUtf8(Autostart::entryText(enabled, program));
        QVERIFY2(text.contains(QStringLiteral("\nTryExec=%1\n").arg(tryExec)), qPrintable(text));
    }
}

void TestAutostart::runCommandQuotesTheNativePath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("command");
    // Windows splits an unquoted path at its first space ("C:\\Program");
    // started at login without --at-login, the program would end on a
    // server that is not up yet.
    QTest::newRow("program files") << "C:/Program Files/Bandeli/bandeli.exe"
                                   << "\"C:\\Program Files\\Bandeli\\bandeli.exe\" --at-login";
    QTest::newRow("non-ASCII letters") << "D:/Lojas/São João/bandeli.exe"
                                       << "\"D:\\Lojas\\São João\\bandeli.exe\" --at-login";
    QTest::newRow("native separators") << "C:\\Bandeli\\bandeli.exe" << "\"C:\\Bandeli\\bandeli.exe\" --at-login";
}

void TestAutostart::runCommandQuotesTheNativePath()
{
    QFETCH(QString, program);
    QTEST(Autostart::runCommand(program), "command");
}

void TestAutostart::switchWritesAndRemovesTheRunValue()
{
#if !defined(Q_OS_WIN)
    QSKIP("Run values are a Windows registry convention");
#else
    // The current user's own key: whatever it held is put back at the end.
    QSettings run(QString::fromUtf16(Autostart::runKey), QSettings::NativeFormat);
    const QString name = QString::fromUtf16(Autostart::runValueName);
    const QVariant before = run.value(name);
    const QString program = QStringLiteral("C:/Program Files/Bandeli/bandeli.exe");

    QString reason;
    QVERIFY2(Autostart::setEnabled(true, program, &reason), qPrintable(reason));
    run.sync();
    QCOMPARE(run.value(name).toString(), Autostart::runCommand(program));
    QVERIFY2(Autostart::setEnabled(false, program, &reason), qPrintable(reason));
    run.sync();
    QVERIFY(!run.contains(name));
    // Off twice is still off, not an error.
    QVERIFY(Autostart::setEnabled(false, program, &reason));

    if (before.isValid())
        run.setValue(name, before);
#endif
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
