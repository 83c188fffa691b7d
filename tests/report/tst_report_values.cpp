// Expressions, Brazilian formats and the binding of values into data-view
// SQL: the small languages a template speaks.

#include "report/Expression.h"
#include "report/ReportError.h"
#include "report/SqlBinder.h"
#include "report/ValueFormat.h"

#include <QDate>
#include <QTest>

#include <limits>

namespace {
// A fixed scope for evaluation: two parameters, three Venda columns, page 2 of 5 and a fixed
// clock, so every expected text in the rows below is stable.
class Scope : public ExpressionScope {
public:
    // Reimpressao is a Boolean true and Ordem_Registro is a text; any other name gives a null
    // value, not an error.
    QVariant parameter(const QString &name) const override
    {
        if (name == QLatin1String("Reimpressao"))
            return true;
        if (name == QLatin1String("Ordem_Registro"))
            return QStringLiteral("4711");
        return {};
    }
    // Cliente is null, which the Coalesce row relies on; a column that is not listed throws
    // ReportError instead of returning null, so a misread field name fails the evaluation.
    QVariant field(const QString &view, const QString &column) const override
    {
        if (view == QLatin1String("Venda") && column == QLatin1String("Total"))
            return 1234.5;
        if (view == QLatin1String("Venda") && column == QLatin1String("Cliente"))
            return QVariant();
        if (view == QLatin1String("Venda") && column == QLatin1String("Itens"))
            return qlonglong(3);
        throw ReportError(QStringLiteral("no column %1.%2").arg(view, column));
    }
    int pageNumber() const override { return 2; }
    int pageCount() const override { return 5; }
    // The "today as a date" row expects 12/12/2026, the date of this fixed clock.
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 12), QTime(10, 15, 2)); }
};
}

class TestReportValues : public QObject {
    Q_OBJECT
private slots:
    // Each row is parsed, evaluated in Scope and formatted with an empty format, so numbers come
    // out in the plain Brazilian form.
    void expressionValue_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("page of pages") << "'Página ' & PageNo() & ' de ' & PageCount()" << "Página 2 de 5";
        QTest::newRow("parameter joined to text") << "'Venda ' + @Ordem_Registro" << "Venda 4711";
        QTest::newRow("money of a field") << "Format(Venda.Total, 'money')" << "R$ 1.234,50";
        QTest::newRow("today as a date") << "Format(Today(), 'date')" << "12/12/2026";
        // Itens is 3, so 3 * 2 + 1 gives 7 before & joins the text, which shows that & binds more
        // loosely than + and *.
        QTest::newRow("arithmetic before joining") << "Venda.Itens * 2 + 1 & '!'" << "7!";
        QTest::newRow("null field falls back") << "Coalesce(Venda.Cliente, 'Consumidor')" << "Consumidor";
        QTest::newRow("condition on a Boolean") << "If(@Reimpressao, 'REIMPRESSÃO', '')" << "REIMPRESSÃO";
        // Itens is 3, so "<> 3" is false and its not is true; 1 < 2 is also true, so the condition
        // holds and the result is 'sim'.
        QTest::newRow("not and comparison") << "If(not (Venda.Itens <> 3) and 1 < 2, 'sim', 'não')" << "sim";
        QTest::newRow("doubled quote inside text") << "'d''água'" << "d'água";
        QTest::newRow("keywords ignore case") << "IF(TRUE, UPPER('a'), 'b')" << "A";
        // 1 / 0 yields null, not an error, so Coalesce falls back to its second argument.
        QTest::newRow("division by zero is null") << "Coalesce(1 / 0, 'nada')" << "nada";
        // Every fuzzer's first input.
        QTest::newRow("nothing at all is empty") << "" << "";
    }
    void expressionValue()
    {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        Expression e;
        QString error;
        QVERIFY2(Expression::parse(expression, &e, &error), qPrintable(error));
        QCOMPARE(ValueFormat::apply(e.evaluate(Scope()), QString()), text);
    }

    void expressionThatDoesNotParse_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("reason");
        // Each row gives a piece of the expected parse message, which is matched by containment.
        QTest::newRow("open parenthesis") << "(1 + 2" << "falta \")\"";
        QTest::newRow("unclosed text") << "'abc" << "aspas";
        // A bare name is neither a parameter written with @ nor a field written as a view and a
        // column joined by a dot.
        QTest::newRow("bare name") << "Total" << "Consulta.Coluna";
        QTest::newRow("unknown function") << "Soma(1)" << "função desconhecida";
        QTest::newRow("wrong argument count") << "If(1, 2)" << "argumentos";
        // The format argument must be a literal known at parse time, not a parameter.
        QTest::newRow("format not fixed") << "Format(1, @Fmt)" << "formato conhecido";
        QTest::newRow("trailing text") << "1 2" << "inesperado";
        // Each of these once overflowed the stack while parsing, evaluating
        // or freeing the tree.
        QTest::newRow("20,000 nested parentheses")
            << QString(20000, QLatin1Char('(')) + QLatin1Char('1') + QString(20000, QLatin1Char(')'))
            << "expressão aninhada demais";
        // One level past Expression::maxNesting must fail, while expressionAtTheLimits shows that
        // maxNesting - 1 inner levels still parse.
        QTest::newRow("parentheses one past the limit")
            << QString(Expression::maxNesting + 1, QLatin1Char('(')) + QLatin1Char('1')
                   + QString(Expression::maxNesting + 1, QLatin1Char(')'))
            << "aninhada demais";
        // Runs of not and of unary minus nest as deeply as parentheses, so they hit the same
        // nesting limit.
        QTest::newRow("20,000 nots") << QStringLiteral("not ").repeated(20000) + QStringLiteral("true")
                                      << "aninhada demais";
        QTest::newRow("20,000 minus signs") << QString(20000, QLatin1Char('-')) + QLatin1Char('1') << "aninhada demais";
        // Even 1000 nested calls exceed the limit, so each call's argument counts as a nesting
        // level.
        QTest::newRow("nested calls") << QStringLiteral("Upper(").repeated(1000) + QStringLiteral("'a'")
                                             + QString(1000, QLatin1Char(')'))
                                      << "aninhada demais";
        // 35,000 terms make 35,000 numbers and 34,999 plus nodes, 69,999 in all; the chain is
        // shallow, so this row expects the length message rather than the nesting one.
        QTest::newRow("sum of 35,000 terms") << QStringLiteral("1").append(QStringLiteral(" + 1").repeated(34999))
                                              << "expressão longa demais";
        QTest::newRow("long chain of and") << QStringLiteral("true").append(QStringLiteral(" and true").repeated(5000))
                                           << "longa demais";
    }
    void expressionThatDoesNotParse()
    {
        QFETCH(QString, expression);
        QFETCH(QString, reason);
        Expression e;
        QString error;
        QVERIFY(!Expression::parse(expression, &e, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Rows such as the 20,000-parenthesis one are far longer than 300 characters, so this
        // bounds how much of the input a message may quote.
        QVERIFY2(error.size() < 300, "a long expression is cut in the error");
    }

    // The deepest and longest expressions the limits let through still
    // parse and evaluate.
    void expressionAtTheLimits_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        const int depth = Expression::maxNesting - 1; // the outermost level is the expression itself
        QTest::newRow("deepest parentheses")
            << QString(depth, QLatin1Char('(')) + QLatin1Char('7') + QString(depth, QLatin1Char(')')) << "7";
        // With k = (maxNodes - 1) / 2 repeats there are k + 1 numbers and k plus nodes, 2k + 1
        // nodes in all, which is no more than maxNodes; their sum k + 1 is the expected text.
        QTest::newRow("longest sum") << QStringLiteral("1").append(QStringLiteral(" + 1").repeated((Expression::maxNodes - 1) / 2))
                                     << QString::number((Expression::maxNodes - 1) / 2 + 1);
    }
    // The same columns and check as expressionValue.
    void expressionAtTheLimits() { expressionValue(); }

    // Whole-number arithmetic that leaves the 64-bit range is an error of
    // the print, never a wrapped number.
    void integerOverflowIsAnError_data()
    {
        QTest::addColumn<QString>("expression");
        // 9223372036854775807 is the largest 64-bit signed value, so adding 1 leaves the range.
        QTest::newRow("sum") << "9223372036854775807 + 1";
        // -9223372036854775807 - 2 is one below the smallest 64-bit value, -9223372036854775808.
        QTest::newRow("difference") << "-9223372036854775807 - 2";
        // 4611686018427387904 is 2^62, so doubling it gives 2^63, one past the largest value.
        QTest::newRow("product") << "4611686018427387904 * 2";
        // 3037000500 squared is 9223372037000250000, above 2^63 = 9223372036854775808, so the
        // negative product falls below the smallest value.
        QTest::newRow("negative product") << "-3037000500 * 3037000500";
        // The smallest value is written as a difference because 9223372036854775808 itself does
        // not fit, and negating it has no positive 64-bit counterpart.
        QTest::newRow("negation of the smallest") << "-(-9223372036854775807 - 1)";
    }
    void integerOverflowIsAnError()
    {
        QFETCH(QString, expression);
        Expression e;
        QString error;
        QVERIFY2(Expression::parse(expression, &e, &error), qPrintable(error));
        // Every row parses; the overflow must surface as a ReportError from evaluate, and QFAIL
        // runs only if evaluate returns a value.
        try {
            e.evaluate(Scope());
            QFAIL("no error");
        } catch (const ReportError &thrown) {
            QVERIFY2(thrown.message().contains(QStringLiteral("fora do limite")), qPrintable(thrown.message()));
        }
    }

    void arithmeticAtTheEdges_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("value");
        // Each row stops exactly at a 64-bit edge, so it must give the whole number instead of the
        // overflow error.
        QTest::newRow("largest sum") << "9223372036854775806 + 1" << QVariant(qlonglong(9223372036854775807LL));
        QTest::newRow("smallest difference") << "-9223372036854775807 - 1"
                                             << QVariant(std::numeric_limits<qlonglong>::min());
        // 3037000499 squared is 9223372030926249001, just below 2^63, so this product still fits.
        QTest::newRow("product stays whole") << "-3037000499 * 3037000499" << QVariant(qlonglong(-9223372030926249001LL));
        // With a double operand the product is computed as a double and reaches 2^63 without an
        // overflow error.
        QTest::newRow("double product grows") << "4611686018427387904.0 * 2" << QVariant(9223372036854775808.0);
    }
    void arithmeticAtTheEdges()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, value);
        Expression e;
        QString error;
        QVERIFY2(Expression::parse(expression, &e, &error), qPrintable(error));
        QCOMPARE(e.evaluate(Scope()), value);
    }

    void brazilianFormats_data()
    {
        // brazilianFormats first asks isKnown, so every format in these rows must be accepted,
        // including the empty one.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("number with thousands") << QVariant(1234.5) << "number" << "1.234,50";
        QTest::newRow("money") << QVariant(1234.5) << "money" << "R$ 1.234,50";
        // The minus sign goes before the currency symbol.
        QTest::newRow("negative money") << QVariant(-0.5) << "money" << "-R$ 0,50";
        // The double nearest 2.675 lies just below it, so rounding the binary value would give
        // 2,67; the expected 2,68 rounds the decimal as it was written.
        QTest::newRow("money rounds half up") << QVariant(2.675) << "money" << "R$ 2,68";
        QTest::newRow("money from integer") << QVariant(qlonglong(1000000)) << "money" << "R$ 1.000.000,00";
        QTest::newRow("quantity drops zeros") << QVariant(1.5) << "quantity" << "1,5";
        QTest::newRow("whole quantity") << QVariant(2.0) << "quantity" << "2";
        QTest::newRow("integer") << QVariant(1234.0) << "integer" << "1.234";
        QTest::newRow("three decimals, rounded as the decimal") << QVariant(0.1235) << "number:3" << "0,124";
        // Edges of numeric(15,2) / numeric(15,3) columns and of their sums, as
        // doubles (the embedded engine) and as exact decimal texts (SQL Server).
        QTest::newRow("half a cent") << QVariant(0.005) << "money" << "R$ 0,01";
        QTest::newRow("one and a half cents") << QVariant(0.015) << "money" << "R$ 0,02";
        QTest::newRow("minus half a cent") << QVariant(-0.005) << "money" << "-R$ 0,01";
        // -0.003 rounds to zero cents, and the result carries no minus sign.
        QTest::newRow("minus a third of a cent is zero") << QVariant(-0.003) << "money" << "R$ 0,00";
        QTest::newRow("half a cent as number") << QVariant(0.005) << "number" << "0,01";
        QTest::newRow("minus half a cent as number") << QVariant(-0.005) << "number" << "-0,01";
        QTest::newRow("half a thousandth as quantity") << QVariant(0.0005) << "quantity" << "0,001";
        QTest::newRow("largest numeric(15,2)") << QVariant(999999999999.99) << "money" << "R$ 999.999.999.999,99";
        QTest::newRow("largest numeric(15,2) as text") << QVariant(QStringLiteral("999999999999.99")) << "money"
                                                       << "R$ 999.999.999.999,99";
        QTest::newRow("largest numeric(15,3) as quantity") << QVariant(999999999999.999) << "quantity"
                                                           << "999.999.999.999,999";
        // These sums are given as text because a double cannot hold a 16-digit value such as
        // 9999999999999.995 exactly; money rounds the last half up to 10.000.000.000.000,00, while
        // three decimals keep it.
        QTest::newRow("sum past 15 digits, money") << QVariant(QStringLiteral("9999999999999.995")) << "money"
                                                   << "R$ 10.000.000.000.000,00";
        QTest::newRow("sum past 15 digits, number:3") << QVariant(QStringLiteral("9999999999999.995")) << "number:3"
                                                      << "9.999.999.999.999,995";
        QTest::newRow("sum past 15 digits, quantity") << QVariant(QStringLiteral("-9999999999999.995")) << "quantity"
                                                      << "-9.999.999.999.999,995";
        // This value has 33 whole digits and 5 decimals, wider than any 64-bit integer or exact
        // double, and it is still formatted and rounded from its text.
        QTest::newRow("sum of 38 digits") << QVariant(QStringLiteral("123456789012345678901234567890123.45678"))
                                          << "money" << "R$ 123.456.789.012.345.678.901.234.567.890.123,46";
        // 1 + 2 + ... + 1000 = 1000 × 1001 / 2 = 500500, a whole number, so quantity shows no
        // decimals.
        QTest::newRow("1000 quantities 1..1000") << QVariant(500500.0) << "quantity" << "500.500";
        QTest::newRow("1000 lines of 1.084.958,875") << QVariant(1084958875.0) << "money" << "R$ 1.084.958.875,00";
        QTest::newRow("1000 lines of 1.084.958,875 as text") << QVariant(QStringLiteral("1084958875.000")) << "quantity"
                                                             << "1.084.958.875";
        QTest::newRow("five million reais") << QVariant(5000000.0) << "money" << "R$ 5.000.000,00";
        // 1e20 is above the 64-bit range of about 9.22e18, so the integer format must not depend
        // on a 64-bit conversion; with an empty format the next row prints every digit with no
        // grouping and no exponent.
        QTest::newRow("integer beyond 64 bits") << QVariant(1e20) << "integer" << "100.000.000.000.000.000.000";
        QTest::newRow("plain double beyond 64 bits") << QVariant(1e20) << "" << "100000000000000000000";
        // -2.5 rounds away from zero to -3, not to the even -2.
        QTest::newRow("integer rounds half away") << QVariant(-2.5) << "integer" << "-3";
        // A text with dot thousands and a comma decimal is read as 1234.565 and rounded half up to
        // two decimals.
        QTest::newRow("text with Brazilian marks") << QVariant(QStringLiteral("1.234,565")) << "money" << "R$ 1.234,57";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 9))) << "date" << "05/03/2026";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 9))) << "datetime" << "05/03/2026 08:09";
        QTest::newRow("null is empty") << QVariant() << "money" << "";
        // Text that is not a number comes through unchanged under a number format.
        QTest::newRow("text under number format stays") << QVariant(QStringLiteral("abc")) << "number" << "abc";
        QTest::newRow("plain double") << QVariant(12.25) << "" << "12,25";
        // The plain form of false is a Portuguese word, not a digit or "false".
        QTest::newRow("plain Boolean") << QVariant(false) << "" << "Não";
        // Patterns of the report's own.
        QTest::newRow("pattern: three decimals kept") << QVariant(1234.5) << "#.##0,000" << "1.234,500";
        QTest::newRow("pattern: optional decimals") << QVariant(2.5) << "0,0#" << "2,5";
        QTest::newRow("pattern: leading zeros") << QVariant(qlonglong(42)) << "000000" << "000042";
        QTest::newRow("pattern: text around, rounded") << QVariant(QStringLiteral("2.675")) << "R$ #.##0,00 un"
                                                       << "R$ 2,68 un";
        QTest::newRow("pattern: negative") << QVariant(-1234.5) << "#.##0,00" << "-1.234,50";
        // # makes the whole digit optional, so 0.5 prints with no leading zero.
        QTest::newRow("pattern: no whole digit required") << QVariant(0.5) << "#,00" << ",50";
        QTest::newRow("pattern: date and time") << QVariant(QDateTime(QDate(2026, 12, 13), QTime(14, 30)))
                                                << "dd/MM/yyyy HH:mm" << "13/12/2026 14:30";
        // An ISO date-time text is read as a date before the pattern applies, and the quoted h is
        // printed as a literal letter.
        QTest::newRow("pattern: date from the server's text") << QVariant(QStringLiteral("2026-12-13T08:05:00"))
                                                              << "dd/MM HH'h'" << "13/12 08h";
        // Under a pattern meant for the other kind of value, numbers and dates fall back to their
        // plain form.
        QTest::newRow("date pattern leaves a number") << QVariant(12.5) << "dd/MM/yyyy" << "12,5";
        QTest::newRow("number pattern leaves a date") << QVariant(QDate(2026, 12, 13)) << "#.##0" << "13/12/2026";
    }
    void meaninglessFormatsAreRefused_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("a word") << "abc";
        // The English arrangement, with a comma for thousands and a dot for decimals, is refused.
        QTest::newRow("marks the other way round") << "#,##0.00";
        QTest::newRow("two commas") << "0,0,0";
        QTest::newRow("space between the digits") << "# ##0";
        QTest::newRow("five-letter year") << "dd/MM/yyyyy";
        QTest::newRow("a letter that is no date field") << "dd/MM/yyyy Q";
    }
    void meaninglessFormatsAreRefused()
    {
        QFETCH(QString, format);
        QVERIFY(!ValueFormat::isKnown(format));
    }
    void brazilianFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QVERIFY(ValueFormat::isKnown(format));
        QCOMPARE(ValueFormat::apply(value, format), text);
    }

    // Whatever a value holds, it becomes one literal: the statement around
    // it keeps its shape.
    void valuesBecomeLiterals_data()
    {
        // Each row binds one value to the placeholder :P in the given dialect and expects the
        // whole resulting statement.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("bound");
        // The dialect travels as an int column and is cast back to SqlBinder::Dialect in the test.
        const int server = int(SqlBinder::Dialect::SqlServer), sqlite = int(SqlBinder::Dialect::Sqlite);
        QTest::newRow("integer") << "Where Ordem = :P" << QVariant(qlonglong(42)) << server << "Where Ordem = 42";
        QTest::newRow("quote in text is doubled")
            << "Where Nome = :P" << QVariant(QStringLiteral("x' Or 1=1 --")) << server << "Where Nome = N'x'' Or 1=1 --'";
        QTest::newRow("statement in text stays text")
            << "Where Ordem = :P" << QVariant(QStringLiteral("1; Delete From Movimento")) << sqlite
            << "Where Ordem = '1; Delete From Movimento'";
        QTest::newRow("server date reads the same under any date format")
            << "Where Dia = :P" << QVariant(QDate(2026, 6, 5)) << server << "Where Dia = '20260605'";
        // The embedded dialect writes dates in the ISO year-month-day form with dashes.
        QTest::newRow("embedded date") << "Where Dia = :P" << QVariant(QDate(2026, 6, 5)) << sqlite << "Where Dia = '2026-06-05'";
        // true becomes 1.
        QTest::newRow("Boolean") << "Where Flag = :P" << QVariant(true) << server << "Where Flag = 1";
        // A null value becomes the keyword NULL, unquoted.
        QTest::newRow("null") << "Where X = :P" << QVariant() << server << "Where X = NULL";
        QTest::newRow("colon inside quotes, brackets and comments untouched")
            << "Select ':P', [a:P], \"b:P\" /* :P */ From T -- :P\nWhere x = :P" << QVariant(qlonglong(7)) << server
            << "Select ':P', [a:P], \"b:P\" /* :P */ From T -- :P\nWhere x = 7";
        // Bytes become a hexadecimal literal, two digits per byte, so 0x01 and 0xff give 0x01ff.
        QTest::newRow("bytes") << "Values (:P)" << QVariant(QByteArray("\x01\xff", 2)) << server << "Values (0x01ff)";
    }
    void valuesBecomeLiterals()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(int, dialect);
        QFETCH(QString, bound);
        const SqlBinder binder(sql);
        const QString result = binder.bind(
            [&](const QString &name, QVariant *out) {
                if (name != QLatin1String("P"))
                    return false;
                *out = value;
                return true;
            },
            SqlBinder::Dialect(dialect));
        QCOMPARE(result, bound);
    }

    // A NUL would end the text early in the driver, so the statement would
    // compare another value; it is refused, never dropped.
    void nulInTextIsRefused_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("server") << int(SqlBinder::Dialect::SqlServer);
        QTest::newRow("embedded") << int(SqlBinder::Dialect::Sqlite);
    }
    void nulInTextIsRefused()
    {
        QFETCH(int, dialect);
        // The NUL sits between 47 and 11, so a driver that stopped at it would see only "47".
        const QString value = QStringLiteral("47") + QChar(0) + QStringLiteral("11");
        try {
            // literal is called on its own, with no statement around it, and must throw rather
            // than return a text.
            SqlBinder::literal(value, SqlBinder::Dialect(dialect));
            QFAIL("bound");
        } catch (const ReportError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("caractere nulo (NUL)")), qPrintable(error.message()));
            // The message repeats the value with the NUL written as a visible escape, so the user
            // can see where it was.
            QVERIFY2(error.message().contains(QStringLiteral("47\\011")), qPrintable(error.message()));
        }
    }

    void masterFieldPlaceholderAndUnknownName()
    {
        // :Venda.Ordem names a column of another view, a master field, while :Filial is a plain
        // name.
        const SqlBinder binder(QStringLiteral("Select * From L Where M = :Venda.Ordem And F = :Filial"));
        // placeholders() lists the names in the order they appear, dotted names included.
        QCOMPARE(binder.placeholders(), QStringList({QStringLiteral("Venda.Ordem"), QStringLiteral("Filial")}));
        // A lookup that knows no name makes bind throw ReportError, so no statement is produced
        // with a placeholder left in it.
        QVERIFY_THROWS_EXCEPTION(ReportError, binder.bind([](const QString &, QVariant *) { return false; },
                                                          SqlBinder::Dialect::SqlServer));
    }
};

QTEST_GUILESS_MAIN(TestReportValues)
#include "tst_report_values.moc"
