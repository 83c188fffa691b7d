/*
 * Runs every string helper from TextOps and TGerais through one data-driven Qt test.
 * operations_data fills a table whose rows hold an operation name, its arguments as text and the
 * expected text, and operations fetches each row and compares it with what run returns. run picks
 * the call by name, parses the numbers it needs, and turns each result into text, so one QString
 * column can hold positions, booleans and strings alike.
 */
#include "util/TGerais.h"
#include "util/TextOps.h"

#include <QtTest>

// One table for every text operation: the rows read as the rule they pin.
// Arguments travel as text; numbers are parsed per operation.
class TestTextOperations : public QObject {
    Q_OBJECT
private slots:
    void operations_data();
    void operations();
};

namespace {
// Windows line ending, used as the closing marker in the field rows below.
const QString crlf = QStringLiteral("\r\n");

// Arguments are read by position, so each row must carry as many as its operation reads: one for
// IsNumeric, two for find, three for copy, delete and the field helpers, and four for TextoEntre.
QString run(const QString &op, const QStringList &a)
{
    // find gives a 1-based position, with 0 for no match: "b" in "abcb" is at 2.
    if (op == QLatin1String("find"))
        return QString::number(TextOps::find(a[0], a[1]));
    if (op == QLatin1String("copy"))
        return TextOps::copy(a[0], a[1].toInt(), a[2].toInt());
    // remove changes its argument in place, so it works on this copy, which is then returned.
    if (op == QLatin1String("delete")) {
        QString text = a[0];
        TextOps::remove(text, a[1].toInt(), a[2].toInt());
        return text;
    }
    if (op == QLatin1String("IsNumeric"))
        return TGerais::IsNumeric(a[0]) ? QStringLiteral("true") : QStringLiteral("false");
    // Only the literal "case" turns case sensitivity on; any other word, such as "nocase", leaves
    // the match case-insensitive.
    if (op == QLatin1String("TextoEntre"))
        return TGerais::TextoEntre(a[0], a[1], a[2], a[3] == QLatin1String("case"));
    if (op == QLatin1String("PegarValorCampo"))
        return TGerais::PegarValorCampo(a[0], a[1], a[2]);
    if (op == QLatin1String("VerificarCampo"))
        return TGerais::VerificarCampo(a[0], a[1], a[2]);
    if (op == QLatin1String("EliminarCampo"))
        return TGerais::EliminarCampo(a[0], a[1], a[2]);
    // qFatal stops the whole test program, so a mistyped operation name in a row cannot pass
    // unnoticed.
    qFatal("unknown operation");
}
}

void TestTextOperations::operations_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");

    // Adds one named row; the operation name is converted from Latin-1 to fill the QString column.
    auto row = [](const char *name, const char *op, const QStringList &args, const QString &expected) {
        QTest::newRow(name) << QString::fromLatin1(op) << args << expected;
    };

    row("find: first of two occurrences", "find", {"b", "abcb"}, "2");
    row("find: absent sub gives 0", "find", {"x", "abc"}, "0");
    row("find: empty sub gives 0", "find", {"", "abc"}, "0");
    row("find: empty text gives 0", "find", {"a", ""}, "0");

    // copy counts from 1, and a start below 1 is read as 1 without shortening the count:
    // ("abcdef", 0, 2) gives "ab", not "a".
    row("copy: start 0 taken as 1, count kept", "copy", {"abcdef", "0", "2"}, "ab");
    row("copy: negative start taken as 1", "copy", {"abcdef", "-3", "2"}, "ab");
    row("copy: start past the end", "copy", {"abc", "4", "1"}, "");
    row("copy: negative count", "copy", {"abc", "1", "-1"}, "");
    row("copy: count past the end stops there", "copy", {"abc", "2", "10"}, "bc");

    // Two characters are removed from position 2: "abcdef" loses "bc" and becomes "adef".
    row("delete: middle", "delete", {"abcdef", "2", "2"}, "adef");
    row("delete: start 0 does nothing", "delete", {"abc", "0", "1"}, "abc");
    row("delete: start past the end does nothing", "delete", {"abc", "4", "1"}, "abc");
    row("delete: count 0 does nothing", "delete", {"abc", "1", "0"}, "abc");
    row("delete: count past the end stops there", "delete", {"abcdef", "3", "100"}, "ab");

    row("IsNumeric: plain digits", "IsNumeric", {"123"}, "true");
    row("IsNumeric: leading blanks and minus", "IsNumeric", {"  -42"}, "true");
    row("IsNumeric: plus sign", "IsNumeric", {"+7"}, "true");
    row("IsNumeric: $ hex", "IsNumeric", {"$1F"}, "true");
    row("IsNumeric: x hex", "IsNumeric", {"x1f"}, "true");
    row("IsNumeric: X hex", "IsNumeric", {"X1F"}, "true");
    row("IsNumeric: 0x hex", "IsNumeric", {"0x1F"}, "true");
    row("IsNumeric: 0X hex", "IsNumeric", {"0Xff"}, "true");
    row("IsNumeric: sign before hex prefix", "IsNumeric", {"-$10"}, "true");
    row("IsNumeric: empty", "IsNumeric", {""}, "false");
    row("IsNumeric: blanks only", "IsNumeric", {"   "}, "false");
    row("IsNumeric: sign only", "IsNumeric", {"-"}, "false");
    row("IsNumeric: trailing blank", "IsNumeric", {"12 "}, "false");
    row("IsNumeric: decimal point", "IsNumeric", {"1.5"}, "false");
    row("IsNumeric: exponent", "IsNumeric", {"1e3"}, "false");
    row("IsNumeric: hex digit without prefix", "IsNumeric", {"12a"}, "false");
    row("IsNumeric: prefix without digits", "IsNumeric", {"0x"}, "false");
    row("IsNumeric: $ without digits", "IsNumeric", {"$"}, "false");
    row("IsNumeric: largest 64-bit", "IsNumeric", {"9223372036854775807"}, "true");
    row("IsNumeric: one past the largest", "IsNumeric", {"9223372036854775808"}, "false");
    row("IsNumeric: smallest 64-bit", "IsNumeric", {"-9223372036854775808"}, "true");
    row("IsNumeric: one below the smallest", "IsNumeric", {"-9223372036854775809"}, "false");
    row("IsNumeric: 16 hex digits are a 64-bit pattern", "IsNumeric", {"$FFFFFFFFFFFFFFFF"}, "true");
    row("IsNumeric: 17 hex digits overflow", "IsNumeric", {"$10000000000000000"}, "false");
    row("IsNumeric: non-ASCII digits", "IsNumeric", {QStringLiteral("\u0661\u0662")}, "false");

    row("TextoEntre: both delimiters", "TextoEntre", {"a[b]c", "[", "]", "case"}, "b");
    // When one delimiter is missing, that side keeps the text's own edge instead of yielding
    // nothing.
    row("TextoEntre: first absent keeps the beginning", "TextoEntre", {"abc]def", "[", "]", "case"}, "abc");
    row("TextoEntre: second absent keeps the end", "TextoEntre", {"ab[cd", "[", "]", "case"}, "cd");
    // The closing "]" at position 2 lies before the "[" and is skipped, because the second
    // delimiter is only looked for after the first.
    row("TextoEntre: second searched after the first", "TextoEntre", {"x]a[b]c", "[", "]", "case"}, "b");
    row("TextoEntre: case-insensitive match", "TextoEntre",
        {QStringLiteral("Nome: João FIM"), "nome: ", " fim", "nocase"}, QStringLiteral("João"));
    row("TextoEntre: case-sensitive mismatch keeps all", "TextoEntre",
        {QStringLiteral("Nome: João FIM"), "nome: ", " fim", "case"}, QStringLiteral("Nome: João FIM"));

    // These rows pin how the closing marker's length affects the value: with a two-character CRLF
    // the value is exact, with ";" the marker stays on the value ("Azul;"), and with "***" a
    // character is lost ("va").
    row("PegarValorCampo: two-character closing marker is exact", "PegarValorCampo",
        {"Cor: Azul" + crlf + "Tam: P" + crlf, "Tam: ", crlf}, "P");
    row("PegarValorCampo: one-character closing marker stays at the end", "PegarValorCampo",
        {"Cor=Azul;Tam=P", "Cor=", ";"}, "Azul;");
    row("PegarValorCampo: three-character marker shortens the value", "PegarValorCampo",
        {"[x]val***rest", "[x]", "***"}, "va");
    // With no closing marker after the opening one, the value is empty.
    row("PegarValorCampo: closing marker absent", "PegarValorCampo", {"Cor: Azul", "Cor: ", crlf}, "");

    // A value equal to one of the placeholders SEM COR, Não Cadastrado or SEM TAMANHO is removed
    // together with its opening marker, and the CRLF is kept. The match is exact in accents and
    // letter case, so other text stays as it was.
    row("VerificarCampo: placeholder removed, closing marker kept", "VerificarCampo",
        {"A" + crlf + "Cor: SEM COR" + crlf + "B", "Cor: ", crlf}, "A" + crlf + crlf + "B");
    row("VerificarCampo: accented placeholder", "VerificarCampo",
        {QStringLiteral("Marca: Não Cadastrado\r\n"), "Marca: ", crlf}, crlf);
    row("VerificarCampo: SEM TAMANHO", "VerificarCampo", {"Tam: SEM TAMANHO" + crlf, "Tam: ", crlf}, crlf);
    row("VerificarCampo: real value unchanged", "VerificarCampo",
        {"Cor: Azul" + crlf, "Cor: ", crlf}, "Cor: Azul" + crlf);
    row("VerificarCampo: accents count", "VerificarCampo",
        {"Marca: Nao Cadastrado" + crlf, "Marca: ", crlf}, "Marca: Nao Cadastrado" + crlf);
    row("VerificarCampo: letter case counts", "VerificarCampo",
        {"Cor: sem cor" + crlf, "Cor: ", crlf}, "Cor: sem cor" + crlf);
    // With no closing marker, only the opening marker is removed and the value stays.
    row("VerificarCampo: missing closing marker removes the opening one", "VerificarCampo",
        {"X Cor: Azul", "Cor: ", crlf}, "X Azul");
    row("VerificarCampo: opening marker absent", "VerificarCampo", {"abc", "Cor: ", crlf}, "abc");

    // The opening marker stays while the value and the CRLF go: "Cor: Azul\r\nTam" becomes "Cor:
    // Tam". Without a CRLF, one character after the marker is cut: "Cor: zul".
    row("EliminarCampo: two-character markers cut value and closing marker", "EliminarCampo",
        {"Cor: Azul" + crlf + "Tam", ": ", crlf}, "Cor: Tam");
    row("EliminarCampo: closing marker absent cuts one character", "EliminarCampo",
        {"Cor: Azul", ": ", crlf}, "Cor: zul");
}

void TestTextOperations::operations()
{
    QFETCH(QString, op);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(run(op, args), expected);
}

// Builds main() with no GUI application object, since nothing here needs a display.
QTEST_GUILESS_MAIN(TestTextOperations)
#include "tst_textoperations.moc"
