/*
 * Builds the Portuguese texts both queues show: the question before a print from a list, the
 * notices for entries that were not printed or not marked, and the status lines of a queue's tab.
 * The functions keep no state and do not call one another, except through the shared helpers:
 * describe gives every entry notice the same opening, and waitingText gives every status line the
 * same count wording.
 */
#include "QueueNotices.h"

#include "PrintFailures.h"
#include "QueuePrint.h"
#include "StoredEntry.h"

namespace {
// Names an entry the way every entry notice opens: ordem 57, code 1_2 and registro 880 give "O
// registro 57 (1_2 880)".
QString describe(const QueueEntry &entry)
{
    return QStringLiteral("O registro %1 (%2 %3)").arg(entry.ordem, entry.templateTipo, entry.registro);
}
}

namespace {
// Only three codes have a name. Any other code, such as 3_1, reads "Documento 3_1", so the
// question stays readable for it.
QString documentKind(const QString &templateTipo)
{
    if (templateTipo == QLatin1String("1_1"))
        return QStringLiteral("Venda");
    if (templateTipo == QLatin1String("1_2"))
        return QStringLiteral("Pedido");
    if (templateTipo == QLatin1String("2_1"))
        return QStringLiteral("Ordem de serviço");
    return QStringLiteral("Documento %1").arg(templateTipo);
}
}

QString printQuestion(const QueueEntry &entry, const QString &customer, const QString &printer, bool preview)
{
    // trimmed drops the space left when registro is empty, so "Venda " becomes "Venda".
    QString document = QStringLiteral("%1 %2").arg(documentKind(entry.templateTipo), entry.registro).trimmed();
    if (!customer.isEmpty())
        document += QStringLiteral(", cliente %1").arg(customer);
    // A preview goes to the screen, so the question names no printer for it.
    const QString where = preview ? QStringLiteral("Destino: visualização em tela")
                                  : QStringLiteral("Impressora: %1").arg(printer);
    // The result is the question, a blank line, then for example "Pedido 880, cliente X (registro
    // 57)" and, on its own line, the destination.
    return QStringLiteral("%1\n\n%2 (registro %3)\n%4").arg(perguntaTexto, document, entry.ordem, where);
}

QString canceledLine(const QDateTime &when)
{
    return QStringLiteral("cancelado na impressora em %1").arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

QString canceledNotice(const QueueEntry &entry, const PrintOutcome &outcome)
{
    return QStringLiteral("%1 não foi impresso: %2. Continua pendente e não será enviado de novo sozinho; para "
                          "imprimi-lo, dê um duplo clique nele na lista de pendentes da Guia 1.")
        .arg(describe(entry), outcome.reason);
}

QString failureNotice(const QueueEntry &entry, const PrintOutcome &outcome)
{
    // A cancelled job is never retried on its own, so its notice asks for a double-click instead
    // of promising a retry.
    if (outcome.status == PrintOutcome::Canceled)
        return canceledNotice(entry, outcome);
    // Only PrinterUnavailable waits for the printer. Every other status is told it retries when
    // the template is saved or after backoffSeconds / 60 minutes; the integer division drops
    // leftover seconds, so 600 s reads as 10.
    const QString retry = outcome.status == PrintOutcome::PrinterUnavailable
        ? QStringLiteral("será impresso quando a impressora voltar")
        : QStringLiteral("será tentado de novo quando o modelo for salvo outra vez, ou em %1 minutos")
              .arg(PrintFailures::backoffSeconds / 60);
    return QStringLiteral("%1 não foi impresso: %2. Continua pendente e %3.").arg(describe(entry), outcome.reason, retry);
}

QString printFailedNotice(const QString &document, const PrintOutcome &outcome)
{
    return QStringLiteral("Não foi possível imprimir %1: %2").arg(document, outcome.reason);
}

QString unmarkedNotice(const QueueEntry &entry)
{
    return QStringLiteral("%1 foi impresso, mas não foi possível registrá-lo como impresso. "
                          "O registro será feito no próximo ciclo; o documento não será impresso de novo.")
        .arg(describe(entry));
}

QString alreadyPrintedNotice(const QueueEntry &entry, const StoredEntry &stored)
{
    // Without a stored row there is no print time to show, so the entry is reported as gone and
    // not printed.
    if (!stored.exists)
        return QStringLiteral("%1 não está mais na fila e não foi impresso.").arg(describe(entry));
    return QStringLiteral("%1 já foi impresso em %2 e não será impresso de novo.")
        .arg(describe(entry), stored.impresso.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

QString atPrinterNotice(const QueueEntry &entry)
{
    return QStringLiteral("%1 já está na impressora e não será enviado de novo.").arg(describe(entry));
}

namespace {
QString waitingText(int waiting)
{
    // Only exactly one gets the singular; zero reads "0 documentos aguardando".
    return waiting == 1 ? QStringLiteral("1 documento aguardando") : QStringLiteral("%1 documentos aguardando").arg(waiting);
}
}

QString queueStatusLine(const QString &cause, int waiting)
{
    // An empty cause means the queue can print, and the empty line leaves the tab blank.
    if (cause.isEmpty())
        return QString();
    return QStringLiteral("Sem impressão: %1 (%2)").arg(cause, waitingText(waiting));
}

QString stoppedPrinterLine(const QString &printer, const QString &reason, int waiting)
{
    return QStringLiteral("Impressora %1 parada: %2 (%3)").arg(printer, reason, waitingText(waiting));
}
