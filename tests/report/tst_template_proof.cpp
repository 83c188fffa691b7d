// A template is proven before a sale needs it: the names its elements use
// are checked against its views' columns, with the nearest known names
// offered, and it is laid out against the latest document of its kind
// without printing or marking anything.

#include "StoreFixture.h"

#include "report/TemplateCheck.h"
#include "report/TemplateProof.h"
#include "report/TemplateStorage.h"
#include "util/Log.h"

#include <QtTest>

#include <memory>

namespace {
// A fixed moment is handed to every prove and checkAll call, so outcomes never depend on the clock
// when the tests run.
const QDateTime now(QDate(2026, 12, 12), QTime(18, 0));

// The shipped receipt with one text replaced in its stored form.
ReportTemplate receipt(const QString &from = QString(), const QString &to = QString())
{
    // The replacement works on the raw stored bytes, before parsing, so a test can misspell a name
    // anywhere in the stored form: an expression, a field's column or a view's SQL.
    QByteArray bytes = ShippedTemplates::bytes(QStringLiteral("1_1"));
    if (!from.isEmpty()) {
        const QByteArray before = bytes;
        // QByteArray::replace changes every occurrence; both texts go through UTF-8 so accented
        // words match the stored bytes.
        bytes.replace(from.toUtf8(), to.toUtf8());
        // Unchanged bytes mean the receipt no longer holds the from text; qFatal stops the run
        // instead of letting a row pass while it checks an untouched template.
        if (bytes == before)
            qFatal("the receipt has no %s", qPrintable(from));
    }
    ReportTemplate report;
    QString error;
    // The altered receipt must still read as a template, because these tests judge names and
    // views, not storage syntax; a read error ends the whole binary.
    if (!TemplateStorage::read(bytes, &report, &error))
        qFatal("receipt: %s", qPrintable(error));
    return report;
}

// These are the names the checker accepts: three views with their columns and a flag, plus two
// parameters. Totais has no columns and false, and the "view that did not run is not judged" row
// expects no complaint for it.
TemplateCheck::Names saleNames()
{
    TemplateCheck::Names names;
    names.views = {{QStringLiteral("Venda"),
                    {QStringLiteral("Ordem"), QStringLiteral("Sequencia"), QStringLiteral("Cliente"),
                     QStringLiteral("Ordem_Código")},
                    true},
                   {QStringLiteral("Itens"), {QStringLiteral("Descricao"), QStringLiteral("Quantidade"), QStringLiteral("Total")}, true},
                   {QStringLiteral("Totais"), {}, false}};
    // Parameters are listed without '@'; expressions write them with it, as the "misspelt
    // parameter" row shows.
    names.parameters = {QStringLiteral("Ordem_Registro"), QStringLiteral("Reimpressao")};
    return names;
}

// Reads the N column of the single result row as a 64-bit count. It is used before and after a
// proof to show that nothing was written.
qint64 count(Conexao &c, const QString &table)
{
    return c.query(QStringLiteral("Select Count(*) As N From %1").arg(table)).value(0, QStringLiteral("N")).toLongLong();
}
}

// init builds a new StoreFixture before each test function and cleanup drops it, so sales added in
// one test never reach another.
class TestTemplateProof : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fx;

private slots:
    // Logging stays off for the whole run.
    void initTestCase() { setLogEnabled(false); }
    void init() { fx = std::make_unique<StoreFixture>(); }
    void cleanup() { fx.reset(); }

    // Each row pairs an expression with the exact text unknownNames must return, with problems
    // joined by '|'; an empty text means every name passed. The rows pin the matching rules. Case
    // is ignored (venda.CLIENTE passes). Accents are not ignored (Ordem_Codigo is flagged, yet
    // Ordem_Código is offered). A column found in another view is offered with that view. A
    // one-letter slip in a view, column or parameter gets a suggestion, while Xyzzy gets none.
    void unknownNamesOfferTheNearest_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("why");
        QTest::newRow("misspelt column") << "'Cliente: ' & Venda.Clientex"
                                         << "a consulta \"Venda\" não tem a coluna \"Clientex\"; você quis dizer Venda.Cliente?";
        QTest::newRow("case differs only") << "venda.CLIENTE & Itens.descricao" << "";
        QTest::newRow("accents differ only") << "Venda.Ordem_Codigo"
                                             << "a consulta \"Venda\" não tem a coluna \"Ordem_Codigo\"; você quis dizer Venda.Ordem_Código?";
        QTest::newRow("column of another view") << "Itens.Cliente"
                                                << "a consulta \"Itens\" não tem a coluna \"Cliente\"; você quis dizer Venda.Cliente?";
        QTest::newRow("nothing near") << "Venda.Xyzzy" << "a consulta \"Venda\" não tem a coluna \"Xyzzy\"";
        QTest::newRow("misspelt view") << "Vnda.Cliente" << "a consulta \"Vnda\" não existe; você quis dizer Venda?";
        QTest::newRow("view that did not run is not judged") << "Totais.Qualquer" << "";
        QTest::newRow("misspelt parameter")
            << "If(@Reimpresao, 'x', '')" << "\"@Reimpresao\" não é parâmetro do relatório; você quis dizer @Reimpressao?";
        QTest::newRow("one letter short") << "Itens.Tota"
                                                     << "a consulta \"Itens\" não tem a coluna \"Tota\"; você quis dizer Itens.Total?";
    }
    void unknownNamesOfferTheNearest()
    {
        QFETCH(QString, expression);
        QFETCH(QString, why);
        Expression parsed;
        QString error;
        // Parsing must succeed first; otherwise the row fails with the parser's message instead of
        // a misleading name comparison.
        QVERIFY2(Expression::parse(expression, &parsed, &error), qPrintable(error));
        // Joining the list lets one comparison check both the problems and their order.
        const QStringList unknown = TemplateCheck::unknownNames(parsed, saleNames());
        QCOMPARE(unknown.join(u'|'), why);
    }

    // Each problem names the band, the element and the part that holds the
    // name, also in child bands and groups; a template of 10 000 elements
    // is checked whole.
    void problemsSayWhere()
    {
        // Starting from the shipped receipt keeps its views and parameters; only the bands are
        // replaced by the single detail band built below.
        ReportTemplate report = receipt();
        report.bands.clear();
        ReportBand detail;
        detail.kind = ReportBand::Kind::Detail;
        detail.dataView = QStringLiteral("Itens");
        ReportElement field;
        field.kind = ReportElement::Kind::Field;
        field.dataView = QStringLiteral("Itens");
        field.column = QStringLiteral("Descricao");
        // All 10 000 copies are valid fields on Itens, so only the elements altered below may be
        // reported.
        for (int i = 0; i < 10000; ++i)
            detail.elements.append(field);
        // Index 4999 must come out as "elemento 5000", because element numbering in messages is
        // 1-based. A name, when set, is quoted after the number. Element 7000 has no name and
        // appears as "elemento 7001".
        detail.elements[4999].column = QStringLiteral("Descricaoo");
        detail.elements[4999].name = QStringLiteral("Produto");
        detail.elements[7000].visibleWhen = QStringLiteral("Itens.Quantidad > 0");
        ReportGroup group;
        // The group sets no view, yet its problem names consulta "Itens": it is judged against its
        // band's view. The expected text offers nothing for Familia.
        group.column = QStringLiteral("Familia");
        detail.groups.append(group);
        report.bands.append(detail);
        // Band numbering is 1-based too. After clear and one append, size() is 1, which gives
        // "faixa 1 (detail)".
        const QString band = QStringLiteral("faixa %1 (detail)").arg(report.bands.size());

        QStringList found;
        for (const TemplateCheck::Problem &p : TemplateCheck::problems(report, saleNames()))
            found << p.where + QStringLiteral(": ") + p.what;
        // The comparison is exact and ordered: the element problems in element order, then the
        // group. Every other element produces nothing.
        QCOMPARE(found, (QStringList{
            band + QStringLiteral(", elemento 5000 \"Produto\", campo: a consulta \"Itens\" não tem a coluna \"Descricaoo\"; "
                                  "você quis dizer Itens.Descricao?"),
            band + QStringLiteral(", elemento 7001, visível se \"Itens.Quantidad > 0\": a consulta \"Itens\" não tem a coluna "
                                  "\"Quantidad\"; você quis dizer Itens.Quantidade?"),
            band + QStringLiteral(", grupo 1: a consulta \"Itens\" não tem a coluna \"Familia\""),
        }));
    }

    void receiptIsProvenWithTheLatestSale()
    {
        fx->addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 1, 18.90}});
        // The expected document below is 90818, so the proof lays the receipt out against the sale
        // added last, not the first.
        fx->addSale(4712, 90818, {{QStringLiteral("Açúcar 1kg"), 2, 4.99}});
        // The entries count is taken before proving; comparing it afterwards shows the proof
        // queued nothing.
        const qint64 entries = count(fx->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"));
        const TemplateProof::Outcome outcome = TemplateProof::prove(receipt(), fx->conexao, QStringLiteral("1_1"), now);
        // On failure, the message carries both the summary and the unproven reason.
        QVERIFY2(outcome.proven(), qPrintable(outcome.summary() + outcome.unproven));
        QCOMPARE(outcome.document, QStringLiteral("Venda nº 90818"));
        // Laid out in memory only: no entry queued or marked, nothing left open.
        QCOMPARE(count(fx->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros")), entries);
        // The fixture's connection must not be left inside a transaction by prove.
        QVERIFY(!fx->conexao.inTransaction());
    }

    // Each row gives the text to replace in the stored receipt, its replacement, whether the sale
    // has lines, and fragments that must all appear in the summary. The two misspelling rows are
    // made both with and without lines, so a bad name fails the proof even when the detail band
    // has no rows to lay out.
    void failuresNameWhatAndWhere_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QStringList>("said");
        // This is the stored start of the Venda view's SQL. It must match the stored bytes
        // exactly, or receipt() aborts.
        const QString venda = QStringLiteral("Select M.Ordem, M.Sequencia, M.Data_Efetivado_Financeiro");
        for (const bool lines : {true, false}) {
            const QString sale = lines ? QStringLiteral(", with lines") : QStringLiteral(", without lines");
            // "elemento 6" and the quoted expression say where the name is; "Venda nº 90817" shows
            // that the summary names the document that was tried.
            QTest::newRow(qPrintable(QStringLiteral("misspelt column") + sale))
                << "Venda.Cliente," << "Venda.Clientex," << lines
                << QStringList{"elemento 6, expressão \"'Cliente: ' & Coalesce(Venda.Clientex, 'Consumidor')\"",
                               "\"Clientex\"", "você quis dizer Venda.Cliente?", "Venda nº 90817"};
            QTest::newRow(qPrintable(QStringLiteral("misspelt column of a detail") + sale))
                << "\"column\": \"Preco_Unitario\"" << "\"column\": \"Preco_Unitari\"" << lines
                << QStringList{"campo", "a consulta \"Itens\" não tem a coluna \"Preco_Unitari\"", "Itens.Preco_Unitario"};
        }
        // A Delete is slipped into the Venda statement. The summary must say the view was refused
        // as one that may only read, and name the word it stopped at.
        QTest::newRow("view that writes") << venda << QStringLiteral("Select M.Ordem, M.Sequencia Delete From M7_Real..Cli_For Select 1 As X, M.Data_Efetivado_Financeiro")
                                          << true << QStringList{"a consulta \"Venda\" foi recusada", "só pode ler dados", "parou em \"Delete\""};
        // The replacement is empty, so the test also clears the whole Venda statement, and only
        // the view's name is expected in the summary.
        QTest::newRow("empty view") << venda + QStringLiteral(", M.Data_Movimento, C.Nome As Cliente")
                                    << QString() << true << QStringList{"a consulta \"Venda\""};
    }
    void failuresNameWhatAndWhere()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, lines);
        QFETCH(QStringList, said);
        // The only sale is 90817; the row decides whether it has lines.
        fx->addSale(4711, 90817, lines ? QList<SaleLine>{{QStringLiteral("Café"), 1, 18.9}} : QList<SaleLine>{});
        ReportTemplate report = receipt(from, to);
        if (to.isEmpty()) // the whole statement gone
            for (DataView &view : report.dataViews)
                if (view.name == QLatin1String("Venda"))
                    view.sql.clear();
        const TemplateProof::Outcome outcome = TemplateProof::prove(report, fx->conexao, QStringLiteral("1_1"), now);
        // The outcome must count as failed, and each fragment is checked on its own with the
        // summary printed on a miss.
        QVERIFY(outcome.failed());
        for (const QString &words : said)
            QVERIFY2(outcome.summary().contains(words), qPrintable(outcome.summary()));
    }

    // A kind with no document yet is said to be so and not passed off as
    // proven; its names are still checked against the views' columns.
    void kindWithoutADocumentIsNotProven()
    {
        // No sale was added, so kind 1_1 has no document: the outcome is neither failed nor
        // proven, and it carries the reason.
        const TemplateProof::Outcome good = TemplateProof::prove(receipt(), fx->conexao, QStringLiteral("1_1"), now);
        QVERIFY(!good.failed());
        QVERIFY(!good.proven());
        QCOMPARE(good.unproven, QStringLiteral("nenhuma venda efetivada ainda"));
        // The store is still empty of sales, yet the misspelt column fails the proof, so the name
        // check does not wait for a document.
        const TemplateProof::Outcome bad =
            TemplateProof::prove(receipt(QStringLiteral("Venda.Cliente,"), QStringLiteral("Venda.Clientex,")), fx->conexao,
                                 QStringLiteral("1_1"), now);
        QVERIFY(bad.failed());
        QVERIFY2(bad.summary().contains(QStringLiteral("\"Clientex\"")), qPrintable(bad.summary()));
    }

    // Every template the queues use, one line each.
    void everyTemplateOfTheQueues()
    {
        // One sale gives kind 1_1 a document; kind 1_2 has none.
        fx->addSale(4711, 90817, {{QStringLiteral("Café"), 1, 18.9}});
        // Kinds 1_1 and 1_2 are registered with the fixture's item for each. Kind 2_1 points at
        // template 999, which is absent from the repository.
        for (const QString &kind : {QStringLiteral("1_1"), QStringLiteral("1_2")})
            DemoStore::addTemplate(fx->conexao, kind, fx->items.value(kind));
        DemoStore::addTemplate(fx->conexao, QStringLiteral("2_1"), 999);
        // checkAll reads the registered kinds from the connection and proves each one; the
        // expected list is in kind order.
        const QList<TemplateProof::Line> lines = TemplateProof::checkAll(fx->conexao, now);
        QStringList texts;
        for (const TemplateProof::Line &line : lines)
            texts << line.text();
        // The three texts cover the three outcomes. "ok" gives the document, "não provado" gives
        // the reason plus "(nomes conferidos)", and "ERRO" marks the missing template.
        QCOMPARE(texts, (QStringList{
                            QStringLiteral("1_1 1_1 Cupom de venda: ok (Venda nº 90817)"),
                            QStringLiteral("1_2 1_2 Pedido: não provado: nenhum pedido em aberto ainda (nomes conferidos)"),
                            QStringLiteral("2_1 (modelo 999): ERRO: o modelo 999 não existe no repositório"),
                        }));
        // Only the missing template counts as failed; an unproven kind does not.
        QVERIFY(!lines.at(0).outcome.failed() && !lines.at(1).outcome.failed() && lines.at(2).outcome.failed());
    }
};

QTEST_MAIN(TestTemplateProof)
#include "tst_template_proof.moc"
