/*
 * Keeps one queue's prints that produced no paper. record stores or replaces one Failure per
 * ordem, with a back-off end and a hash of the stored template; printed drops it and clears the
 * queue's cause. isHeld and due decide which failed entries may print again,
 * releaseChangedTemplates ends back-offs early when a fresh template hash differs, and annotate
 * adds the "Falha" column to a list's rows. A cancel never sets the queue's cause and is held
 * until it is printed.
 */
#include "PrintFailures.h"

#include "QueueNotices.h"
#include "connection/SqlValues.h"
#include "connection/Conexao.h"
#include "util/AppError.h"

#include <QCryptographicHash>
#include <QSet>

namespace {
// The item id is appended through SqlValues::key, and only for ids that pass SqlValues::isKey.
const QString templateSql = QStringLiteral("Select template From VX_Principal..rb_item  Where item_id = ");
// Stands for a template that cannot be read at all (bad item id, no row,
// a failing read): any readable template later differs from it.
const QByteArray noTemplate = QByteArrayLiteral("-");

// The stored template's mark; *read false when the store could not be
// asked (a locked or lost store says nothing about the template).
QByteArray readTemplateMark(Conexao &conexao, const QString &idTemplate, bool *read)
{
    *read = true;
    if (!SqlValues::isKey(idTemplate))
        return noTemplate;
    try {
        const ResultSet rows = conexao.query(templateSql + SqlValues::key(idTemplate));
        if (rows.isEmpty())
            return noTemplate;
        // The mark is the SHA-1 of the stored bytes, so two reads compare equal only when the
        // template bytes are the same.
        return QCryptographicHash::hash(rows.bytes(0, QStringLiteral("template")), QCryptographicHash::Sha1);
    } catch (const AppError &) {
        *read = false;
        return noTemplate;
    }
}
}

// The read flag is dropped here: a failing read gives noTemplate, just like a missing row.
QByteArray PrintFailures::templateMark(Conexao &conexao, const QString &idTemplate)
{
    bool read = true;
    return readTemplateMark(conexao, idTemplate, &read);
}

void PrintFailures::record(Conexao &conexao, const QueueEntry &entry, const PrintOutcome &outcome, const QDateTime &now)
{
    // The back-off ends backoffSeconds after now: a failure at 10:00:00 gets retryAt 10:03:00. The
    // template mark starts empty.
    Failure failure{entry, outcome, now.addSecs(backoffSeconds), QByteArray(), now};
    // Printer faults and cancels are never held by their template, so it is not read for them.
    if (!failure.printerFault() && !failure.canceled())
        failure.templateMark = templateMark(conexao, entry.idTemplate);
    // At most one Failure per ordem: a repeat replaces the old one in place and keeps its position
    // in the failure order.
    if (Failure *known = findMutable(entry.ordem))
        *known = failure;
    else
        m_failures << failure;
    // A cancel says nothing about the printer: the queue prints on.
    if (failure.canceled())
        return;
    m_cause = outcome.reason;
    m_causeOutcome = outcome;
}

void PrintFailures::printed(const QString &ordem)
{
    // The cause is cleared even when this entry was not failing, since any print that worked shows
    // the queue can print.
    forget(ordem);
    m_cause.clear();
    m_causeOutcome = PrintOutcome();
}

void PrintFailures::forget(const QString &ordem)
{
    m_failures.removeIf([&](const Failure &failure) { return failure.entry.ordem == ordem; });
}

PrintFailures::Failure *PrintFailures::findMutable(const QString &ordem)
{
    for (Failure &failure : m_failures)
        if (failure.entry.ordem == ordem)
            return &failure;
    return nullptr;
}

const PrintFailures::Failure *PrintFailures::find(const QString &ordem) const
{
    for (const Failure &failure : m_failures)
        if (failure.entry.ordem == ordem)
            return &failure;
    return nullptr;
}

bool PrintFailures::isHeld(const QueueEntry &entry, const QDateTime &now) const
{
    const Failure *failure = find(entry.ordem);
    // A printer fault never holds the entry: the queue's next print is what tests the printer.
    if (!failure || failure->printerFault())
        return false;
    if (failure->canceled())
        return true;
    // A different item id means a different template, so the old back-off no longer applies.
    if (failure->entry.idTemplate != entry.idTemplate)
        return false;
    // retryAt is cleared by releaseChangedTemplates to make the entry due at once.
    return now < failure->retryAt;
}

QList<QueueEntry> PrintFailures::due(const QDateTime &now) const
{
    QList<QueueEntry> entries;
    for (const Failure &failure : m_failures)
        if (!isHeld(failure.entry, now))
            entries << failure.entry;
    return entries;
}

void PrintFailures::releaseChangedTemplates(Conexao &conexao)
{
    QHash<QString, QByteArray> marks; // one read per item id
    for (Failure &failure : m_failures) {
        // This skips entries not held by their template (printer faults, cancels) and those
        // already released.
        if (failure.printerFault() || failure.canceled() || !failure.retryAt.isValid())
            continue;
        const QString &id = failure.entry.idTemplate;
        if (!marks.contains(id)) {
            // A template that cannot be read now has not changed as far as
            // anyone knows: its back-off stands.
            bool read = true;
            const QByteArray mark = readTemplateMark(conexao, id, &read);
            // The empty value is cached too, so the id is not read again this round, and an empty
            // mark never releases.
            marks.insert(id, read ? mark : QByteArray());
        }
        const QByteArray mark = marks.value(id);
        if (!mark.isEmpty() && mark != failure.templateMark)
            failure.retryAt = QDateTime(); // due at once
    }
}

QString PrintFailures::said(const QString &ordem) const
{
    const Failure *failure = find(ordem);
    if (!failure)
        return QString();
    return failure->canceled() ? canceledLine(failure->at) : failure->outcome.reason;
}

ResultSet PrintFailures::annotate(const ResultSet &rows) const
{
    // A set that already has "Falha" comes back as it is, so annotating twice adds no second
    // column.
    if (rows.hasColumn(columnName))
        return rows;
    QStringList columns = rows.columns();
    columns << columnName;
    QList<QVariantList> annotated;
    annotated.reserve(rows.rowCount());
    const int ordemColumn = rows.columnIndex(QStringLiteral("Ordem"));
    for (int row = 0; row < rows.rowCount(); ++row) {
        QVariantList values = rows.rows().at(row);
        // Without an "Ordem" column, every row gets a null "Falha".
        const QString text = ordemColumn >= 0 ? said(rows.text(row, QStringLiteral("Ordem"))) : QString();
        values << (text.isEmpty() ? QVariant() : QVariant(text));
        annotated << values;
    }
    return ResultSet(columns, annotated, rows.rowsAffected());
}

bool PrintFailures::sameCause(const PrintOutcome &a, const PrintOutcome &b)
{
    if (a.status != b.status)
        return false;
    // Printer faults compare only by printerStopped, since their words change from try to try.
    if (a.status == PrintOutcome::PrinterUnavailable)
        return a.printerStopped == b.printerStopped;
    return a.reason == b.reason;
}

QString PrintFailures::causeKey() const
{
    if (m_cause.isEmpty())
        return QString();
    if (m_causeOutcome.status == PrintOutcome::PrinterUnavailable)
        return QStringLiteral("printer|%1").arg(m_causeOutcome.printerStopped ? 1 : 0);
    // Other causes are keyed by status and words, so the same words with another status count as a
    // different cause.
    return QStringLiteral("%1|%2").arg(int(m_causeOutcome.status)).arg(m_cause);
}
