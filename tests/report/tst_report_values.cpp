// Expressions, Brazilian formats and the binding of values into data-view
// SQL: the small languages a template speaks.

#include "report/Expression.h"
#include "report/ReportError.h"
#include "report/SqlBinder.h"
#include "report/ValueFormat.h"

#include <QDate>
#include <QTest>

namespace {
class Scope : public ExpressionScope {
public:
    QVariant parameter(const QString &name) const override
    {
        if (name == QLatin1String("Reimpressao"))
            return true;
        if (name == QLatin1String("Ordem_Registro"))
            return QStringLiteral("4711");
        return {};
    }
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
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 12), QTime(10, 15, 2)); }
};
}

class TestReportValues : public QObject {
    Q_OBJECT
private slots:
    void expressionValue_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::newRow("page of pages") << "'Página ' & PageNo() & ' de ' & PageCount()" << "Página 2 de 5";
        QTest::newRow("parameter joined to text") << "'Venda ' + @Ordem_Registro" << "Venda 4711";
        QTest::newRow("money of a field") << "Format(Venda.Total, 'money')" << "R$ 1.234,50";
        QTest::newRow("today as a date") << "Format(Today(), 'date')" << "12/12/2026";
        QTest::newRow("arithmetic before joining") << "Venda.Itens * 2 + 1 & '!'" << "7!";
        QTest::newRow("null field falls back") << "Coalesce(Venda.Cliente, 'Consumidor')" << "Consumidor";
        QTest::newRow("condition on a Boolean") << "If(@Reimpressao, 'REIMPRESSÃO', '')" << "REIMPRESSÃO";
        QTest::newRow("not and comparison") << "If(not (Venda.Itens <> 3) and 1 < 2, 'sim', 'não')" << "sim";
        QTest::newRow("doubled quote inside text") << "'d''água'" << "d'água";
        QTest::newRow("keywords ignore case") << "IF(TRUE, UPPER('a'), 'b')" << "A";
        QTest::newRow("division by zero is null") << "Coalesce(1 / 0, 'nada')" << "nada";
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
        QTest::newRow("open parenthesis") << "(1 + 2" << "falta \")\"";
        QTest::newRow("unclosed text") << "'abc" << "aspas";
        QTest::newRow("bare name") << "Total" << "Consulta.Coluna";
        QTest::newRow("unknown function") << "Soma(1)" << "função desconhecida";
        QTest::newRow("wrong argument count") << "If(1, 2)" << "argumentos";
        QTest::newRow("format not fixed") << "Format(1, @Fmt)" << "formato conhecido";
        QTest::newRow("trailing text") << "1 2" << "inesperado";
    }
    void expressionThatDoesNotParse()
    {
        QFETCH(QString, expression);
        QFETCH(QString, reason);
        Expression e;
        QString error;
        QVERIFY(!Expression::parse(expression, &e, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void brazilianFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("number with thousands") << QVariant(1234.5) << "number" << "1.234,50";
        QTest::newRow("money") << QVariant(1234.5) << "money" << "R$ 1.234,50";
        QTest::newRow("negative money") << QVariant(-0.5) << "money" << "-R$ 0,50";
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
        QTest::newRow("minus a third of a cent is zero") << QVariant(-0.003) << "money" << "R$ 0,00";
        QTest::newRow("half a cent as number") << QVariant(0.005) << "number" << "0,01";
        QTest::newRow("minus half a cent as number") << QVariant(-0.005) << "number" << "-0,01";
        QTest::newRow("half a thousandth as quantity") << QVariant(0.0005) << "quantity" << "0,001";
        QTest::newRow("largest numeric(15,2)") << QVariant(999999999999.99) << "money" << "R$ 999.999.999.999,99";
        QTest::newRow("largest numeric(15,2) as text") << QVariant(QStringLiteral("999999999999.99")) << "money"
                                                       << "R$ 999.999.999.999,99";
        QTest::newRow("largest numeric(15,3) as quantity") << QVariant(999999999999.999) << "quantity"
                                                           << "999.999.999.999,999";
        QTest::newRow("sum past 15 digits, money") << QVariant(QStringLiteral("9999999999999.995")) << "money"
                                                   << "R$ 10.000.000.000.000,00";
        QTest::newRow("sum past 15 digits, number:3") << QVariant(QStringLiteral("9999999999999.995")) << "number:3"
                                                      << "9.999.999.999.999,995";
        QTest::newRow("sum past 15 digits, quantity") << QVariant(QStringLiteral("-9999999999999.995")) << "quantity"
                                                      << "-9.999.999.999.999,995";
        QTest::newRow("sum of 38 digits") << QVariant(QStringLiteral("123456789012345678901234567890123.45678"))
                                          << "money" << "R$ 123.456.789.012.345.678.901.234.567.890.123,46";
        QTest::newRow("1000 quantities 1..1000") << QVariant(500500.0) << "quantity" << "500.500";
        QTest::newRow("1000 lines of 1.084.958,875") << QVariant(1084958875.0) << "money" << "R$ 1.084.958.875,00";
        QTest::newRow("1000 lines of 1.084.958,875 as text") << QVariant(QStringLiteral("1084958875.000")) << "quantity"
                                                             << "1.084.958.875";
        QTest::newRow("five million reais") << QVariant(5000000.0) << "money" << "R$ 5.000.000,00";
        QTest::newRow("integer beyond 64 bits") << QVariant(1e20) << "integer" << "100.000.000.000.000.000.000";
        QTest::newRow("plain double beyond 64 bits") << QVariant(1e20) << "" << "100000000000000000000";
        QTest::newRow("integer rounds half away") << QVariant(-2.5) << "integer" << "-3";
        QTest::newRow("text with Brazilian marks") << QVariant(QStringLiteral("1.234,565")) << "money" << "R$ 1.234,57";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 9))) << "date" << "05/03/2026";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(8, 9))) << "datetime" << "05/03/2026 08:09";
        QTest::newRow("null is empty") << QVariant() << "money" << "";
        QTest::newRow("text under number format stays") << QVariant(QStringLiteral("abc")) << "number" << "abc";
        QTest::newRow("plain double") << QVariant(12.25) << "" << "12,25";
        QTest::newRow("plain Boolean") << QVariant(false) << "" << "Não";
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
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("bound");
        const int server = int(SqlBinder::Dialect::SqlServer), sqlite = int(SqlBinder::Dialect::Sqlite);
        QTest::newRow("integer") << "Where Ordem = :P" << QVariant(qlonglong(42)) << server << "Where Ordem = 42";
        QTest::newRow("quote in text is doubled")
            << "Where Nome = :P" << QVariant(QStringLiteral("x' Or 1=1 --")) << server << "Where Nome = N'x'' Or 1=1 --'";
        QTest::newRow("statement in text stays text")
            << "Where Ordem = :P" << QVariant(QStringLiteral("1; Delete From Movimento")) << sqlite
            << "Where Ordem = '1; Delete From Movimento'";
        QTest::newRow("server date reads the same under any date format")
            << "Where Dia = :P" << QVariant(QDate(2026, 6, 5)) << server << "Where Dia = '20260605'";
        QTest::newRow("embedded date") << "Where Dia = :P" << QVariant(QDate(2026, 6, 5)) << sqlite << "Where Dia = '2026-06-05'";
        QTest::newRow("Boolean") << "Where Flag = :P" << QVariant(true) << server << "Where Flag = 1";
        QTest::newRow("null") << "Where X = :P" << QVariant() << server << "Where X = NULL";
        QTest::newRow("colon inside quotes, brackets and comments untouched")
            << "Select ':P', [a:P], \"b:P\" /* :P */ From T -- :P\nWhere x = :P" << QVariant(qlonglong(7)) << server
            << "Select ':P', [a:P], \"b:P\" /* :P */ From T -- :P\nWhere x = 7";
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

    void masterFieldPlaceholderAndUnknownName()
    {
        const SqlBinder binder(QStringLiteral("Select * From L Where M = :Venda.Ordem And F = :Filial"));
        QCOMPARE(binder.placeholders(), QStringList({QStringLiteral("Venda.Ordem"), QStringLiteral("Filial")}));
        QVERIFY_THROWS_EXCEPTION(ReportError, binder.bind([](const QString &, QVariant *) { return false; },
                                                          SqlBinder::Dialect::SqlServer));
    }
};

QTEST_GUILESS_MAIN(TestReportValues)
#include "tst_report_values.moc"
