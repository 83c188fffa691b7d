// The grids' models, without a window.
#include "app/NetworkTableModel.h"
#include "app/ResultSetModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

// Each slot builds one model with no view and attaches a QAbstractItemModelTester in QtTest mode.
// Any broken model rule, such as a bad index, row count or reset signal, then fails the test,
// beside the data the slot checks through the model interface.
class TestAppModels : public QObject {
    Q_OBJECT
private slots:
    void resultModelShowsChosenColumnsUnderTheirTitles();
    void networkModelShowsDescriptionAndServerOnly();
};

void TestAppModels::resultModelShowsChosenColumnsUnderTheirTitles()
{
    // Each pair is a source column name and its header title, and the list order sets the shown
    // order: Sequencia is column 0 "Pedido", Gerada is column 1 "Impresso em", Template_Tipo is
    // column 2 "Tipo".
    ResultSetModel model({{QStringLiteral("Sequencia"), QStringLiteral("Pedido")},
                          {QStringLiteral("Gerada"), QStringLiteral("Impresso em")},
                          {QStringLiteral("Template_Tipo"), QStringLiteral("Tipo")}});
    // The tester is attached before setResult, so it also checks the signals that each later
    // setResult emits.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // With no result yet there are no rows, but the headers from the constructor already answer.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Impresso em"));

    // Column names as the server spells them, in any case and order; a
    // null shows as nothing.
    const QDateTime at(QDate(2026, 3, 4), QTime(8, 5, 9));
    // The result's columns arrive reordered, in other letter cases, and with an extra ORDEM that
    // no model column asks for. Row 0's SEQUENCIA value 5120 must still land in model column 0, so
    // matching goes by name and ignores case.
    model.setResult(ResultSet({"ORDEM", "template_tipo", "gerada", "SEQUENCIA"},
                              {{1, "1_2", at, 5120}, {2, "1_1", QVariant(), 5119}}));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("5120"));
    // The date shows as day/month/year with 24-hour time: 4 March 2026 at 08:05:09 becomes
    // "04/03/2026 08:05:09".
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("04/03/2026 08:05:09"));
    QCOMPARE(model.index(1, 1).data().toString(), QString());
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("1_1"));
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

    // A result without one of the columns leaves that column empty.
    model.setResult(ResultSet({"Sequencia"}, {{7}}));
    // The new result replaces the old one: row 0 is now the single row holding 7, not 5120.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("7"));
    // This compares against an invalid QVariant, which is stricter than toString: a missing column
    // yields no value at all, not an empty string.
    QCOMPARE(model.index(0, 2).data(), QVariant());
}

void TestAppModels::networkModelShowsDescriptionAndServerOnly()
{
    NetworkTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QString password = QStringLiteral("Segredo#2026");
    const QString longDescription = QStringLiteral("Loja Centro - caixa 2 - segundo andar"); // 37 characters
    // Each entry here is type, server, login, password and description, in that order. The column
    // checks below read the server and description, and entries() returns the password as Senha.
    model.setEntries({{QStringLiteral("SQL"), QStringLiteral("centro,1433"), QStringLiteral("gerente"), password, longDescription},
                      {QStringLiteral("SQL"), QStringLiteral("norte\\SQL"), QStringLiteral("sa"), password, QStringLiteral("Norte")}});
    // Five fields per entry, but only two columns are exposed.
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Escolha sua Rede"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Endereço"));
    // The 37-character description is shown cut to its first 30 characters.
    QCOMPARE(model.index(0, 0).data().toString(), longDescription.left(30));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("norte\\SQL"));
    // The login and password are kept for connecting, never offered to a view.
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            for (int role = 0; role <= Qt::UserRole + 8; ++role) {
                // Roles 0 through Qt::UserRole + 8 are probed, covering display, edit, tooltip and
                // the first custom roles.
                const QString shown = model.index(row, column).data(role).toString();
                QVERIFY(!shown.contains(password));
                QVERIFY(!shown.contains(QLatin1String("gerente")));
            }
    // The password stays in the model's stored entries even though no role shows it.
    QCOMPARE(model.entries().at(0).Senha, password);
}

QTEST_MAIN(TestAppModels)
#include "tst_app_models.moc"
