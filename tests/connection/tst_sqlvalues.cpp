/*
 * Checks SqlValues, which turns values into text for a statement. Literals and names have their
 * own quote doubled and nothing else changed. Keys and template codes are checked and either
 * returned or refused with an AppError. Dates are written the same way whatever the default locale
 * is. Each data slot supplies an input and the expected result, and the matching test slot runs
 * every row.
 */
#include "connection/SqlValues.h"
#include "util/AppError.h"

#include <QLocale>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSqlValues : public QObject {
    Q_OBJECT
private slots:
    // cleanup runs after each test function, even when a comparison fails partway through, so a
    // default locale set by the date test never reaches the next test.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void quotedLiteral_data();
    void quotedLiteral();
    void quotedName_data();
    void quotedName();
    void acceptedKeys_data();
    void acceptedKeys();
    void refusedKeys_data();
    void refusedKeys();
    void templateCodes_data();
    void templateCodes();
    void datesIgnoreTheWorkstationFormat_data();
    void datesIgnoreTheWorkstationFormat();
    void invalidDateIsRefused();
};

// Every writer of a literal (plain, national, the inside alone) doubles
// the same quotes and leaves everything else as it is.
void TestSqlValues::quotedLiteral_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("inside");
    // A QChar built from 0 puts a NUL inside a QString; a C string literal would end at that
    // character.
    const QChar nul(0);
    QTest::newRow("plain") << "1.1.0.0" << "1.1.0.0";
    QTest::newRow("inner quote doubled") << "O'Brien" << "O''Brien";
    QTest::newRow("quote that would end the literal") << "x'; Delete From T --" << "x''; Delete From T --";
    QTest::newRow("only quotes") << "''" << "''''";
    QTest::newRow("empty") << "" << "";
    // A null QString is handled like an empty one: its inside is empty, and quoted gives ''.
    QTest::newRow("null text") << QString() << "";
    QTest::newRow("double quote and bracket kept") << "a\"b]c" << "a\"b]c";
    QTest::newRow("non-ASCII") << u"Conceição – ½ ✓ 𝄞"_s << u"Conceição – ½ ✓ 𝄞"_s;
    // The NUL passes through unchanged beside the doubled quote; nothing here refuses it.
    QTest::newRow("NUL kept for the binder to refuse") << (u"a"_s + nul + u"'b"_s) << (u"a"_s + nul + u"''b"_s);
    // A backslash escapes nothing in this quoting: C:\'x keeps the backslash and gets only its
    // quote doubled.
    QTest::newRow("backslash is no escape") << "C:\\'x" << "C:\\''x";
}

void TestSqlValues::quotedLiteral()
{
    QFETCH(QString, value);
    QFETCH(QString, inside);
    // All three writers share the same inside: quoted wraps it in single quotes, and
    // nationalQuoted adds N before the opening quote.
    QCOMPARE(SqlValues::doubledQuotes(value), inside);
    QCOMPARE(SqlValues::quoted(value), u'\'' + inside + u'\'');
    QCOMPARE(SqlValues::nationalQuoted(value), u"N'"_s + inside + u'\'');
}

void TestSqlValues::quotedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // quotedName wraps a name in double quotes and doubles any double quote inside it; a single
    // quote stays as it is.
    QTest::newRow("plain") << "M7_Real" << "\"M7_Real\"";
    QTest::newRow("inner double quote doubled") << "a\"b" << "\"a\"\"b\"";
    QTest::newRow("would end the name") << "x\"; Drop Table T --" << "\"x\"\"; Drop Table T --\"";
    QTest::newRow("single quote kept") << "O'Brien" << "\"O'Brien\"";
    QTest::newRow("non-ASCII") << u"Lojão"_s << u"\"Lojão\""_s;
    // An empty name is not refused; it becomes "".
    QTest::newRow("empty") << "" << "\"\"";
}

void TestSqlValues::quotedName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SqlValues::quotedName(name), expected);
}

void TestSqlValues::acceptedKeys_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // key returns the trimmed text; a leading minus is kept.
    QTest::newRow("digits") << "42" << "42";
    QTest::newRow("negative") << "-7" << "-7";
    QTest::newRow("blanks around are dropped") << " 15 " << "15";
    // The largest qint64 is accepted; the 20-digit value in refusedKeys is refused.
    QTest::newRow("largest 64-bit") << "9223372036854775807" << "9223372036854775807";
}

void TestSqlValues::acceptedKeys()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(SqlValues::key(value), expected);
    // key and isKey must agree on every accepted row.
    QVERIFY(SqlValues::isKey(value));
}

void TestSqlValues::refusedKeys_data()
{
    QTest::addColumn<QString>("value");
    // Empty text is refused, so a null value can never pass as a key.
    QTest::newRow("empty text of a null") << "";
    QTest::newRow("blanks") << "  ";
    QTest::newRow("condition appended") << "1 or 1=1";
    QTest::newRow("statement appended") << "1; Delete From VX_Bandeli_Registros";
    QTest::newRow("decimal") << "4.5";
    // A plus sign, a decimal point, hex, money and digits outside ASCII are refused.
    QTest::newRow("plus sign") << "+5";
    QTest::newRow("hex literal") << "0x10";
    QTest::newRow("money literal") << "$10";
    QTest::newRow("beyond 64 bits") << "99999999999999999999";
    QTest::newRow("non-ASCII digits") << QStringLiteral("\u0661\u0662");
}

void TestSqlValues::refusedKeys()
{
    QFETCH(QString, value);
    QVERIFY(!SqlValues::isKey(value));
    // If key returns normally, QFAIL ends the test; a refusal must be an AppError whose message
    // contains "não foi enviado".
    try {
        (void)SqlValues::key(value);
        QFAIL("accepted");
    } catch (const AppError &error) {
        QVERIFY(!error.message().isEmpty());
        QVERIFY2(error.message().contains(QStringLiteral("não foi enviado")), qPrintable(error.message()));
    }
}

void TestSqlValues::templateCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("accepted");
    // The accepted rows use ASCII letters, digits and underscore; a quote, a blank, an empty code
    // and an accented letter are refused.
    QTest::newRow("1_1") << "1_1" << true;
    QTest::newRow("letters") << "Ab_9" << true;
    QTest::newRow("quote breaks out") << "1_1' or ''='" << false;
    QTest::newRow("blank") << "1 1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("accented letter") << QStringLiteral("ç") << false;
}

void TestSqlValues::templateCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, accepted);
    // An accepted code comes back unchanged; a refused one must throw AppError.
    if (accepted)
        QCOMPARE(SqlValues::templateCode(code), code);
    else
        QVERIFY_THROWS_EXCEPTION(AppError, SqlValues::templateCode(code));
}

void TestSqlValues::datesIgnoreTheWorkstationFormat_data()
{
    QTest::addColumn<QString>("locale");
    // The locales differ in the order of day, month and year, and in ar_EG in the digits used.
    QTest::newRow("pt_BR (dd/mm/yyyy)") << "pt_BR";
    QTest::newRow("sv_SE (yyyy-mm-dd)") << "sv_SE";
    QTest::newRow("en_US (m/d/yy)") << "en_US";
    QTest::newRow("ar_EG (other digits)") << "ar_EG";
}

void TestSqlValues::datesIgnoreTheWorkstationFormat()
{
    QFETCH(QString, locale);
    // setDefault changes what QLocale() gives everywhere in the process until cleanup restores the
    // C locale.
    QLocale::setDefault(QLocale(locale));
    const QDate day(2022, 6, 5);
    // 5 June 2022 becomes 05/06/2022: day, month, four-digit year, zero-padded, in ASCII digits
    // under every locale.
    QCOMPARE(SqlValues::dateText(day), QStringLiteral("05/06/2022"));
    QCOMPARE(SqlValues::quotedDate(day), QStringLiteral("'05/06/2022'"));
}

void TestSqlValues::invalidDateIsRefused()
{
    // An invalid QDate throws instead of producing empty text.
    QVERIFY_THROWS_EXCEPTION(AppError, SqlValues::dateText(QDate()));
}

// QTEST_GUILESS_MAIN starts a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestSqlValues)
#include "tst_sqlvalues.moc"
