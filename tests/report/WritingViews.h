#pragma once

// Data views that would write to the ERP's database, and the reads that
// must keep running, shared by the embedded suite and the wire suite. Each
// writing view stands in for the sale receipt's master view "Venda".

#include "connection/ReadOnlyStatement.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "report/PrintRoutine.h"
#include "report/ShippedTemplates.h"
#include "report/SqlBinder.h"
#include "report/TemplateStorage.h"

#include <QTest>

namespace WritingViews {

// The sale receipt with its view "Venda" replaced by `sql`.
inline QByteArray receiptWithVenda(const QString &sql)
{
    ReportTemplate report;
    QString error;
    if (!TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &report, &error))
        qFatal("shipped template 1_1 does not load: %s", qPrintable(error));
    for (DataView &view : report.dataViews)
        if (view.name == QLatin1String("Venda"))
            view.sql = sql;
    return TemplateStorage::write(report);
}

// Rows of one column "sql". Each row names the ERP's customers table, whose
// rows a test counts before and after.
inline void addRows()
{
    QTest::addColumn<QString>("sql");
    const QString read = QStringLiteral("Select M.Ordem, M.Sequencia From M7_Real..Movimento M Where M.Ordem = :Ordem_Registro");
    QTest::newRow("Delete") << QStringLiteral("Delete From M7_Real..Cli_For");
    QTest::newRow("Update") << QStringLiteral("Update M7_Real..Cli_For Set Nome = 'x'");
    QTest::newRow("Insert") << QStringLiteral("Insert Into M7_Real..Cli_For (Ordem, Nome) Values (990, 'x')");
    QTest::newRow("Exec") << QStringLiteral("Exec ('Delete From M7_Real..Cli_For')");
    QTest::newRow("Select Into") << QStringLiteral("Select * Into M7_Real..Copia From M7_Real..Cli_For");
    QTest::newRow("two statements") << read + QStringLiteral("; Delete From M7_Real..Cli_For");
    QTest::newRow("second statement after a line comment, no semicolon")
        << read + QStringLiteral(" -- the sale\nDelete From M7_Real..Cli_For");
    QTest::newRow("second statement after a block comment")
        << read + QStringLiteral(" /* ; */ Delete From M7_Real..Cli_For");
    QTest::newRow("CTE that deletes")
        << QStringLiteral("With C As (Select Ordem From M7_Real..Cli_For) Delete From M7_Real..Cli_For Where Ordem In (Select Ordem From C)");
    QTest::newRow("write after a Set option")
        << QStringLiteral("Set DateFormat dmy; Delete From M7_Real..Cli_For");
}

// The program's own reads, as a data view might hold them: each must pass
// the check and run.
inline QStringList programReads()
{
    const QDate day(2026, 12, 12);
    return {
        PrintRoutine::templateStatement(QStringLiteral("1")),
        Guia1::buscarPedidosStatement(day),
        Guia1::pendentesStatement(day),
        Guia1::impressosStatement(day, day),
        Guia2::templateStatement(QStringLiteral("1_2")),
        Guia2::buscarPedidoStatement(QStringLiteral("1_2"), day),
        Guia2::produtosStatement(QStringLiteral("1"), QStringLiteral("4711")),
        Guia2::impressosStatement(day, day),
    };
}

// The program's own reads and every data view of the shipped templates,
// bound for the dialect.
inline QStringList everyRead(SqlBinder::Dialect dialect)
{
    QStringList reads = programReads();
    for (const QString &code : ShippedTemplates::codes()) {
        ReportTemplate report;
        QString error;
        if (!TemplateStorage::read(ShippedTemplates::bytes(code), &report, &error))
            qFatal("shipped template %s does not load: %s", qPrintable(code), qPrintable(error));
        for (const DataView &view : report.dataViews)
            reads << SqlBinder(view.sql).bind([](const QString &, QVariant *value) {
                *value = qlonglong(4711);
                return true;
            }, dialect);
    }
    return reads;
}

} // namespace WritingViews
