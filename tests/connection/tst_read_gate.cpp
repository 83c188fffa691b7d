// The read gate of data views: the grammar lets through the reads a report
// needs and refuses everything else by itself, saying where it stopped,
// within named limits.

#include "ReadGateCases.h"

#include "connection/ReadOnlyStatement.h"

#include <QtTest>

// Each slot builds its own input and calls only the static ReadOnlyStatement functions, so no
// state passes from one slot to the next.
class TestReadGate : public QObject {
    Q_OBJECT
private slots:
    // The rows come from ReadGateCases; the test slot fetches only their QString column named sql.
    void acceptsReads_data() { ReadGateCases::addAcceptedRows(); }
    void acceptsReads()
    {
        QFETCH(QString, sql);
        const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(sql);
        // A failure message is the verdict's where text, so a wrongly refused read shows the place
        // where the grammar stopped.
        QVERIFY2(verdict.read, qPrintable(verdict.where));
    }

    void refusesEverythingElse_data() { ReadGateCases::addRefusedRows(); }
    void refusesEverythingElse()
    {
        QFETCH(QString, sql);
        const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(sql);
        // A refusal must also carry a non-empty where, an offset inside the text, and a refusalFor
        // message that begins with the refusal constant and ": ".
        QVERIFY(!verdict.read);
        QVERIFY(!verdict.where.isEmpty());
        // The upper bound is inclusive, so a refusal at the very end of the text, with nothing
        // left to read, still passes.
        QVERIFY(verdict.offset >= 0 && verdict.offset <= sql.size());
        QVERIFY(ReadOnlyStatement::refusalFor(verdict).startsWith(ReadOnlyStatement::refusal + QStringLiteral(": ")));
    }

    // The refusal names the token where the second statement begins, by
    // line and column as the editor shows them.
    void saysWhereItStopped_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("where");
        // Setuser starts at column 15: "Select 1 As a " is 14 characters, and columns are counted
        // from 1.
        QTest::newRow("alias then a statement")
            << "Select 1 As a Setuser 'dbo'" << "parou em \"Setuser\" (linha 1, coluna 15)";
        QTest::newRow("comment ended by a lone CR")
            << "Select 1 As Um -- x\rDelete From T" << "parou em \"Delete\" (linha 2, coluna 1)";
        QTest::newRow("CR LF is one line break")
            << "Select 1\r\n  From T\r\n  Where 1 = 1\r\n  Exec p" << "parou em \"Exec\" (linha 4, coluna 3)";
        // When the grammar runs out of text, the message names the end instead of a line and
        // column.
        QTest::newRow("text ends too soon") << "Select Ordem From" << "parou no fim do texto";
        // An unclosed literal is placed at its opening quote: "Select " is 7 characters, so the
        // quote is at column 8.
        QTest::newRow("open quote") << "Select 'abc" << "texto sem fim (linha 1, coluna 8)";
        // Inside brackets, ]] is an escaped ], so the name opened at column 8 never closes.
        QTest::newRow("open bracket") << "Select [a]] From T" << "nome sem fim (linha 1, coluna 8)";
        QTest::newRow("open block comment") << "Select 1 /* /* */" << "comentário sem fim (linha 1, coluna 10)";
        // The message names the code point as well as its place, right after Select at column 7.
        QTest::newRow("no-break space") << QStringLiteral("Select\u00a01") << "espaço ou quebra de linha incomum U+00A0 (linha 1, coluna 7)";
    }
    void saysWhereItStopped()
    {
        QFETCH(QString, sql);
        QFETCH(QString, where);
        const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(sql);
        QVERIFY(!verdict.read);
        QCOMPARE(verdict.where, where);
    }

    void unbalancedTextIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        // Each text opens a quote, bracket, parenthesis, Case or Cast and never closes it, or
        // closes one that was never opened; the SQL itself is the row name. In "Select 'it''", the
        // doubled quote is an escaped quote, so the literal stays open.
        for (const char *sql : {"Select 'it''", "Select N'abc", "Select \"abc", "Select (1", "Select 1)", "Select ((1)",
                                "Select [", "Select '", "Select 1 From T Where (A = 1", "Select Case When 1 = 1 Then 1",
                                "Select 1 */", "Select Cast(1 As Int"})
            QTest::newRow(sql) << QString::fromUtf8(sql);
    }
    void unbalancedTextIsRefused()
    {
        QFETCH(QString, sql);
        // Only the yes or no of isOneRead is checked here; the where text of these cases is not.
        QVERIFY(!ReadOnlyStatement::isOneRead(sql));
    }

    // A blank the server may read otherwise is not guessed at: every
    // Unicode space and line separator outside quotes is refused, and
    // inside a line comment every one that might end it.
    void unusualBlanksAreRefused()
    {
        // The loop covers U+0001 to U+FFFF; a 32-bit counter is used because a 16-bit one would
        // wrap to 0 after 0xFFFF, and the loop would never end.
        for (char32_t u = 1; u <= 0xFFFF; ++u) {
            const QChar c(u);
            // A character counts as blank if Qt calls it a space or puts it in any Unicode
            // separator category; space, tab, CR and LF are skipped because the grammar takes
            // them.
            const bool blank = c.isSpace() || c.category() == QChar::Separator_Line
                || c.category() == QChar::Separator_Paragraph || c.category() == QChar::Separator_Space;
            if (!blank || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
                continue;
            // The code point goes into the failure message in lowercase hex with four digits, for
            // example U+00a0.
            const QString name = QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            QVERIFY2(!ReadOnlyStatement::isOneRead(QStringLiteral("Select") + c + QStringLiteral("1")), qPrintable(name));
            // After a line comment, any blank that might end the comment must cause a refusal, or
            // the Delete could run as a second statement.
            QVERIFY2(!ReadOnlyStatement::isOneRead(QStringLiteral("Select 1 -- x") + c + QStringLiteral("Delete From T")),
                     qPrintable(name));
            // Inside a quoted text it is only text.
            QVERIFY2(ReadOnlyStatement::isOneRead(QStringLiteral("Select '") + c + QStringLiteral("' As T")), qPrintable(name));
        }
    }

    void limitsAreNamed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("why");
        // More than a megabyte sits inside a single literal, so the 100000-character limit counts
        // text inside quotes too.
        const QString megabyte = QStringLiteral("Select '") + QString(1024 * 1024, u'x') + QStringLiteral("' As T");
        QTest::newRow("1 MB") << megabyte << "limite de 100000 caracteres";
        // nested(2, "(", ")") gives "Select ((1))": n openings, a 1, then n closings.
        const auto nested = [](int n, const QString &open, const QString &close) {
            return QStringLiteral("Select ") + open.repeated(n) + QStringLiteral("1") + close.repeated(n);
        };
        // Each row nests far past 100 levels with a different construct: parentheses, subqueries,
        // unary minus, Not and Case.
        QTest::newRow("10000 parentheses") << nested(10000, QStringLiteral("("), QStringLiteral(")")) << "100 níveis";
        QTest::newRow("10000 subqueries")
            << nested(10000, QStringLiteral("(Select "), QStringLiteral(")")) << "100 níveis";
        QTest::newRow("10000 signs") << QStringLiteral("Select ") + QStringLiteral("- ").repeated(10000) + QStringLiteral("1")
                                     << "100 níveis";
        QTest::newRow("10000 nots")
            << QStringLiteral("Select 1 Where ") + QStringLiteral("Not ").repeated(10000) + QStringLiteral("1 = 1")
            << "100 níveis";
        QTest::newRow("3000 cases")
            << nested(3000, QStringLiteral("Case When 1 = 1 Then "), QStringLiteral(" End")) << "100 níveis";
    }
    void limitsAreNamed()
    {
        QFETCH(QString, sql);
        QFETCH(QString, why);
        const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(sql);
        QVERIFY(!verdict.read);
        // Only a substring is required, so the rest of the where wording may change.
        QVERIFY2(verdict.where.contains(why), qPrintable(verdict.where));
    }

    void nestingWithinTheLimitIsAccepted()
    {
        // Forty levels, under the 100-level limit, are still one accepted read, so ordinary
        // nesting does not reach the limit.
        QVERIFY(ReadOnlyStatement::isOneRead(QStringLiteral("Select ") + QStringLiteral("(").repeated(40)
                                             + QStringLiteral("1") + QStringLiteral(")").repeated(40) + QStringLiteral(" As N")));
    }
};

// QTEST_APPLESS_MAIN creates no application object; judge and isOneRead are called with none.
QTEST_APPLESS_MAIN(TestReadGate)
#include "tst_read_gate.moc"
