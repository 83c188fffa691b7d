/*
 * Finds which template type an item is printed with, then lists the latest documents the queues
 * printed with that type, joining the print register with Movimento and turning each row into a
 * number, a date and a total for the preview's caption. kindOfItem and printed each run one
 * statement and let AppError through; ofItem chains them and turns any AppError into the offer's
 * reason. Rows come newest print first, and a document printed more than once is kept only at its
 * first, newest row.
 */
#include "RecentDocuments.h"

#include "ValueFormat.h"

#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "util/AppError.h"

#include <QSet>

namespace {
const QString SqlKindOfItem =
    QStringLiteral("Select Template_Tipo From VX_Principal..VX_Bandeli_Template Where ID_Template = %1");
// Sales and orders are rows of Movimento; a service order's number is
// the entry's own.
const QString SqlPrintedDocuments = QStringLiteral(
    "Select Top %1 R.Ordem_Registro, R.Impresso, M.Sequencia, M.Data_Movimento, M.Data_Efetivado_Financeiro, "
    "M.Preco_Final_Somado As Total "
    "From VX_Principal..VX_Bandeli_Registros R Left Join M7_Real..Movimento M On M.Ordem = R.Ordem_Registro "
    "Where R.Template_Tipo = %2 And R.Impresso Is Not Null Order By R.Impresso Desc");

// The kinds the queues know; nothing else reaches a statement.
bool knownKind(const QString &kind)
{
    // Only these three strings reach printedStatement, since printed returns before building it
    // for any other kind.
    return kind == QLatin1String("1_1") || kind == QLatin1String("1_2") || kind == QLatin1String("2_1");
}
}

QString RecentDocument::caption() const
{
    // The number always leads; date and total are added only when present, so a service order with
    // no dated row shows just "OS nº 77".
    QStringList parts{number};
    if (date.isValid())
        parts << date.toString(QStringLiteral("dd/MM/yyyy"));
    // Total is never assigned for kind 2_1, so it stays null and the caption leaves it out.
    if (!total.isNull() && total.isValid())
        parts << ValueFormat::apply(total, QStringLiteral("money"));
    return parts.join(QStringLiteral(" — "));
}

QString RecentDocuments::kindStatement(qint64 itemId) { return SqlKindOfItem.arg(itemId); }

QString RecentDocuments::printedStatement(const QString &kind)
{
    // Three times the limit is read (Top 90 for a limit of 30), which leaves room for the repeats
    // the loop drops while still filling up to 30 distinct documents.
    return SqlPrintedDocuments.arg(limit * 3).arg(SqlValues::quoted(kind));
}

QString RecentDocuments::kindOfItem(Conexao &connection, qint64 itemId)
{
    const ResultSet rows = connection.query(kindStatement(itemId));
    // No row means no queue prints the item; ofItem reads the resulting empty kind as "not
    // queued".
    return rows.isEmpty() ? QString() : rows.text(0, QStringLiteral("Template_Tipo")).trimmed();
}

QList<RecentDocument> RecentDocuments::printed(Conexao &connection, const QString &kind)
{
    if (!knownKind(kind))
        return {};
    const ResultSet rows = connection.query(printedStatement(kind));
    QList<RecentDocument> documents;
    QSet<QString> seen; // a document printed again is listed once, at its latest print
    // Stops at limit distinct documents even when more rows came back.
    for (int r = 0; r < rows.rowCount() && documents.size() < limit; ++r) {
        RecentDocument d;
        d.ordemRegistro = rows.text(r, QStringLiteral("Ordem_Registro"));
        // Rows come ordered by Impresso descending, so the first row seen for an Ordem_Registro is
        // its latest print; later ones and rows with an empty value are skipped.
        if (d.ordemRegistro.isEmpty() || seen.contains(d.ordemRegistro))
            continue;
        seen.insert(d.ordemRegistro);
        const QString sequencia = rows.text(r, QStringLiteral("Sequencia"));
        // The Left Join gives an empty Sequencia when Movimento has no matching Ordem, and the
        // register's own value is shown instead.
        const QString shown = sequencia.isEmpty() ? d.ordemRegistro : sequencia;
        if (kind == QLatin1String("1_1"))
            d.number = QStringLiteral("Venda nº %1").arg(shown);
        else if (kind == QLatin1String("1_2"))
            d.number = QStringLiteral("Pedido nº %1").arg(shown);
        else
            d.number = QStringLiteral("OS nº %1").arg(d.ordemRegistro);
        const QVariant settled = rows.value(r, QStringLiteral("Data_Efetivado_Financeiro"));
        // The settled date wins; when both columns are null the QDateTime stays invalid and the
        // caption leaves the date out.
        d.date = (settled.isNull() ? rows.value(r, QStringLiteral("Data_Movimento")) : settled).toDateTime();
        if (kind != QLatin1String("2_1"))
            d.total = rows.value(r, QStringLiteral("Total"));
        d.printed = rows.value(r, QStringLiteral("Impresso")).toDateTime();
        documents.append(d);
    }
    return documents;
}

RecentDocuments::Offer RecentDocuments::ofItem(Conexao *connection, qint64 itemId)
{
    Offer offer;
    try {
        // A null connection or a negative id gives an empty kind: the offer is not queued and has
        // no reason.
        const QString kind = connection && itemId >= 0 ? kindOfItem(*connection, itemId) : QString();
        offer.queued = !kind.isEmpty();
        if (offer.queued)
            offer.documents = printed(*connection, kind);
        if (offer.queued && offer.documents.isEmpty())
            offer.reason = QStringLiteral("Nenhum documento deste tipo foi impresso ainda.");
    } catch (const AppError &e) {
        // When printed throws, queued is already true and the documents stay empty; when
        // kindOfItem throws, queued stays false.
        offer.reason = QStringLiteral("Os documentos recentes não puderam ser lidos: %1").arg(e.message());
    }
    return offer;
}
