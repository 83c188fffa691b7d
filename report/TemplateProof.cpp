/*
 * Proves a template against real ERP data. The latest document of the template's kind is found
 * with the same tables and conditions its queue searches. Every data view is then run for that
 * document to learn its columns, and the template's names are checked with TemplateCheck. The
 * whole layout is rendered in memory only when no name problem was found. prove looks up the
 * document and hands off to proveWith, names turns the report's parameters and views into
 * TemplateCheck::Names, and checkAll proves every row of VX_Bandeli_Template with the rb_item
 * template it points to. Failures during a proof become text in Outcome::problems.
 */
#include "TemplateProof.h"

#include "PreparedReport.h"
#include "Report.h"
#include "ReportData.h"
#include "ReportError.h"
#include "TemplateStorage.h"

#include "connection/Conexao.h"

#include <memory>

namespace {
// kindsStatement fills %1 with a qint64 item id, so only digits go into the statement.
const QString SqlKindsOfItem = QStringLiteral(
    "Select Template_Tipo From VX_Principal..VX_Bandeli_Template Where ID_Template = %1 Order By Template_Tipo");
// The latest of each kind the queues would print: the same tables and
// conditions as their searches, without the day.
const QString SqlLatestSale = QStringLiteral(
    "Select Top 1 M.Ordem, M.Sequencia From M7_Real..Movimento M "
    "Inner Join M7_Real..Financeiro_Contas FC On M.Ordem_Financeiro = FC.Ordem "
    "Inner Join M7_Real..Funcionarios F On M.Ordem_Vendedor1 = F.Ordem "
    "Inner Join M7_Real..Cli_For C On M.Ordem_Cli_For = C.Ordem "
    "Where M.Tipo_Operacao In ('VPC', 'VND') And M.Ordem_Filial = 1 And M.Desefetivado_Financeiro = 0 "
    "And M.Desefetivado_Estoque = 0 And M.Efetivado_Financeiro = 1 "
    "Order By M.Data_Efetivado_Financeiro Desc, M.Ordem Desc");
const QString SqlLatestOrder = QStringLiteral(
    "Select Top 1 M.Ordem, M.Sequencia From M7_Real..Movimento M "
    "Inner Join M7_Real..Funcionarios F On M.Ordem_Vendedor1 = F.Ordem "
    "Inner Join M7_Real..Cli_For C On M.Ordem_Cli_For = C.Ordem "
    "Where M.Tipo_Operacao In ('VPC', 'VND') And M.Ordem_Filial = 1 And M.Desefetivado_Financeiro = 0 "
    "And M.Desefetivado_Estoque = 0 And M.Data_Passou_Efetivacao_Estoque Is Null "
    "Order By M.Data_Alteracao Desc, M.Ordem Desc");
const QString SqlLatestServiceOrder = QStringLiteral(
    "Select Top 1 OS.Numero As Ordem, OS.Numero As Sequencia From M7_Real..Movimento_Ordem_Servico OS "
    "Inner Join M7_Real..Movimento M On M.Ordem = OS.Ordem_Movimento "
    "Order By M.Data_Criacao Desc, OS.Numero Desc");
const QString ParamOrdemRegistro = QStringLiteral("Ordem_Registro");
const QString ParamReimpressao = QStringLiteral("Reimpressao");

// Ties a template code to the statement that finds its latest document and to the caption texts
// used for it.
struct Kind {
    const char *code;
    const QString *statement;
    const char *number; // before the document's number
    const char *none;   // when the ERP has none yet
};
const Kind kinds[] = {
    {"1_1", &SqlLatestSale, "Venda nº", "nenhuma venda efetivada ainda"},
    {"1_2", &SqlLatestOrder, "Pedido nº", "nenhum pedido em aberto ainda"},
    {"2_1", &SqlLatestServiceOrder, "OS nº", "nenhuma ordem de serviço ainda"},
};
// Linear search of kinds; null for any code not in the table.
const Kind *kindOf(const QString &code)
{
    for (const Kind &k : kinds)
        if (code == QLatin1String(k.code))
            return &k;
    return nullptr;
}

// The template's own values, with the document's "Ordem_Registro" and a
// first print.
bool setDocument(Report &report, const QString &ordemRegistro, QString *error)
{
    // Each parameter is set only when the template declares it. Reimpressao is false so the layout
    // is that of a first print. A failed set leaves its message in *error.
    if (report.hasParameter(ParamOrdemRegistro) && !report.setParameter(ParamOrdemRegistro, ordemRegistro, error))
        return false;
    if (report.hasParameter(ParamReimpressao) && !report.setParameter(ParamReimpressao, false, error))
        return false;
    return true;
}
}

QString TemplateProof::kindsStatement(qint64 itemId) { return SqlKindsOfItem.arg(itemId); }

QString TemplateProof::latestStatement(const QString &kind)
{
    const Kind *k = kindOf(kind);
    return k ? *k->statement : QString();
}

const QString TemplateProof::templatesStatement = QStringLiteral(
    "Select T.Template_Tipo, T.ID_Template, I.item_name, I.template From VX_Principal..VX_Bandeli_Template T "
    "Left Join VX_Principal..rb_item I On I.item_id = T.ID_Template Order By T.Template_Tipo");

QStringList TemplateProof::kindsOfItem(Conexao &connection, qint64 itemId)
{
    // One row per kind that prints the item; kinds are trimmed, blanks and duplicates are dropped,
    // and the order is that of the statement's Order By.
    const ResultSet rows = connection.query(kindsStatement(itemId));
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (const QString kind = rows.text(r, QStringLiteral("Template_Tipo")).trimmed(); !kind.isEmpty() && !out.contains(kind))
            out << kind;
    return out;
}

std::optional<TemplateProof::Document> TemplateProof::latestDocument(Conexao &connection, const QString &kind)
{
    const Kind *k = kindOf(kind);
    if (!k)
        return std::nullopt;
    // Each statement selects Top 1, so only row 0 is read; no row means the ERP has no such
    // document yet.
    const ResultSet rows = connection.query(*k->statement);
    if (rows.isEmpty())
        return std::nullopt;
    Document d;
    d.kind = kind;
    d.ordemRegistro = rows.text(0, QStringLiteral("Ordem"));
    const QString sequencia = rows.text(0, QStringLiteral("Sequencia"));
    // The caption prefers Sequencia and falls back to Ordem when it is empty: Sequencia 90817 for
    // a sale gives "Venda nº 90817". The service-order statement returns Numero under both names.
    d.caption = QStringLiteral("%1 %2").arg(QString::fromUtf8(k->number), sequencia.isEmpty() ? d.ordemRegistro : sequencia);
    return d;
}

TemplateCheck::Names TemplateProof::names(const ReportTemplate &report, Conexao *connection, const QString &ordemRegistro,
                                          QStringList *errors)
{
    TemplateCheck::Names names;
    for (const ReportParameter &p : report.parameters)
        names.parameters << p.name;
    for (const DataView &v : report.dataViews)
        names.views.append({v.name, {}, false});
    // A separate Report holds the parameter values (the template's defaults, plus the document's)
    // that the lookup below reads.
    Report values;
    QString error;
    if (!values.setDefinition(report, &error)) {
        errors->append(error);
        return names;
    }
    // A null ordemRegistro, as proveWith passes when there is no document, leaves the template's
    // own defaults in place.
    if (!ordemRegistro.isNull() && !setDocument(values, ordemRegistro, &error)) {
        errors->append(error);
        return names;
    }
    std::unique_ptr<PreparedReport> prepared;
    // If PreparedReport throws, no view is run, all stay unknown and the single message is
    // returned.
    try {
        prepared = std::make_unique<PreparedReport>(report);
    } catch (const ReportError &e) {
        errors->append(e.message());
        return names;
    }
    // The lookup answers a name with the parameter's value from `values`, and returns false when
    // the report has no such parameter.
    ReportData data(*prepared, connection, [&](const QString &name, QVariant *value) {
        if (!values.hasParameter(name))
            return false;
        *value = values.parameterValue(name);
        return true;
    });
    // Views are read by their index in report order, the same index the views were added under
    // above.
    for (qsizetype i = 0; i < names.views.size(); ++i) {
        try {
            names.views[i].columns = data.columns(int(i));
            names.views[i].known = true;
        } catch (const AppError &e) {
            // A master that fails fails the views that follow it alike.
            if (!errors->contains(e.message()))
                errors->append(e.message());
        }
    }
    return names;
}

TemplateProof::Outcome TemplateProof::prove(const ReportTemplate &report, Conexao &connection, const QString &kind,
                                            const QDateTime &now)
{
    Outcome outcome;
    outcome.kind = kind;
    std::optional<Document> document;
    // A failure to read the document ends the proof with one problem, and no names are checked.
    try {
        document = latestDocument(connection, kind);
    } catch (const AppError &e) {
        outcome.problems << QStringLiteral("o documento mais recente não pôde ser lido: %1").arg(e.message());
        return outcome;
    }
    // proveWith sets kind only from a document, so it is set again here for the case with none.
    outcome = proveWith(report, connection, document, now);
    outcome.kind = kind;
    if (!document) {
        const Kind *k = kindOf(kind);
        // kindOf returning null means latestDocument also returned none, so an unknown kind always
        // reaches this message.
        outcome.unproven = k ? QString::fromUtf8(k->none) : QStringLiteral("tipo de modelo \"%1\" desconhecido").arg(kind);
    }
    return outcome;
}

TemplateProof::Outcome TemplateProof::proveWith(const ReportTemplate &report, Conexao &connection,
                                                const std::optional<Document> &document, const QDateTime &now)
{
    Outcome outcome;
    if (document) {
        outcome.kind = document->kind;
        outcome.document = document->caption;
    }
    // The names first: they say which element and which expression.
    QStringList viewErrors;
    // The views run for the document's Ordem_Registro, or with the template's defaults when there
    // is no document.
    const TemplateCheck::Names found = names(report, &connection, document ? document->ordemRegistro : QString(), &viewErrors);
    outcome.problems << viewErrors;
    for (const TemplateCheck::Problem &p : TemplateCheck::problems(report, found))
        outcome.problems << QStringLiteral("%1: %2").arg(p.where, p.what);
    // The layout is tried only with a document and no problem so far, so a bad name is reported at
    // its element rather than as a render failure.
    if (!outcome.problems.isEmpty() || !document)
        return outcome;
    // Then the whole layout, as a print would make it, kept in memory.
    Report laidOut;
    QString error;
    if (!laidOut.setDefinition(report, &error) || !setDocument(laidOut, document->ordemRegistro, &error)) {
        outcome.problems << error;
        return outcome;
    }
    try {
        (void)laidOut.render(&connection, now);
    } catch (const AppError &e) {
        outcome.problems << e.message();
    }
    return outcome;
}

QString TemplateProof::Outcome::summary() const
{
    const QString problemsText = problems.join(QStringLiteral("; "));
    // Problems are joined by "; ", then " (com <caption>)" is added when a document was used.
    return document.isEmpty() ? problemsText : QStringLiteral("%1 (com %2)").arg(problemsText, document);
}

QString TemplateProof::Line::text() const
{
    // The head is "1_1 Cupom de venda", or "1_1 (modelo 42)" when the item name is empty. A
    // failure is shown before an unproven note, and ok only when there is neither.
    const QString head = name.isEmpty() ? QStringLiteral("%1 (modelo %2)").arg(kind).arg(itemId)
                                        : QStringLiteral("%1 %2").arg(kind, name);
    if (outcome.failed())
        return QStringLiteral("%1: ERRO: %2").arg(head, outcome.summary());
    if (!outcome.unproven.isEmpty())
        return QStringLiteral("%1: não provado: %2 (nomes conferidos)").arg(head, outcome.unproven);
    return QStringLiteral("%1: ok (%2)").arg(head, outcome.document);
}

QList<TemplateProof::Line> TemplateProof::checkAll(Conexao &connection, const QDateTime &now)
{
    const ResultSet rows = connection.query(templatesStatement);
    QList<Line> lines;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Line line;
        line.kind = rows.text(r, QStringLiteral("Template_Tipo")).trimmed();
        line.outcome.kind = line.kind;
        bool ok = false;
        line.itemId = rows.text(r, QStringLiteral("ID_Template")).trimmed().toLongLong(&ok);
        // A null or non-numeric ID_Template gets itemId -1 and one problem, and no proof is
        // attempted.
        if (!ok || rows.isNull(r, QStringLiteral("ID_Template"))) {
            line.itemId = -1;
            line.outcome.problems << QStringLiteral("o tipo não tem modelo (ID_Template vazio)");
            lines.append(line);
            continue;
        }
        line.name = rows.text(r, QStringLiteral("item_name")).trimmed();
        const QByteArray bytes = rows.bytes(r, QStringLiteral("template"));
        ReportTemplate report;
        QString error;
        // The left join yields a null template and an empty name when no rb_item row has the id.
        if (rows.isNull(r, QStringLiteral("template")) && line.name.isEmpty()) {
            line.outcome.problems << QStringLiteral("o modelo %1 não existe no repositório").arg(line.itemId);
        } else if (!TemplateStorage::read(bytes, &report, &error)) {
            line.outcome.problems << QStringLiteral("o modelo não pôde ser lido: %1").arg(error);
        } else {
            // On success prove's outcome replaces the whole line outcome, kind included.
            line.outcome = prove(report, connection, line.kind, now);
        }
        lines.append(line);
    }
    return lines;
}
