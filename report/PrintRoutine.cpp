#include "PrintRoutine.h"

#include "Report.h"
#include "ReportDevices.h"
#include "ReportError.h"
#include "RenderWorker.h"

#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QElapsedTimer>

namespace {
const QString SqlSelectTemplate = QStringLiteral("Select template From VX_Principal..rb_item  Where item_id = ");
const QString SqlItemName = QStringLiteral("Select item_name From VX_Principal..rb_item Where item_id = ");
const QString TextReportNotFound = QStringLiteral("Relatório não encontrado!");
const QString ParamOrdemRegistro = QStringLiteral("Ordem_Registro");
const QString ParamReimpressao = QStringLiteral("Reimpressao");

// An item id is placed into statement text, so only the text of an
// integer gets there, written the one way a number is ("007" reads 7).
bool canonicalItemId(const QString &text, QString *out)
{
    if (!SqlValues::isKey(text))
        return false;
    *out = QString::number(text.trimmed().toLongLong());
    return true;
}

// How a failure names the template: by the report's name in the
// repository ("modelo \"1_1 Cupom de venda\""), which a person can find in
// the explorer; by its number only when the name cannot be read. Read only
// when something went wrong, so a print costs no extra statement.
QString templateLabel(Conexao &connection, const QString &itemId)
{
    try {
        const ResultSet rows = connection.query(SqlItemName + itemId);
        const QString name = rows.isEmpty() ? QString() : rows.text(0, QStringLiteral("item_name")).trimmed();
        if (!name.isEmpty())
            return QStringLiteral("modelo \"%1\"").arg(name);
    } catch (const AppError &) {
        // The link that failed the read fails this one too: the number it is.
    }
    return QStringLiteral("modelo %1").arg(itemId);
}

QString documentName(const PrintRequest &request)
{
    if (!request.document.isEmpty())
        return request.document;
    return QStringLiteral("%1-%2").arg(request.itemId.trimmed(), request.ordemRegistro);
}
}

PrintRoutine::PrintRoutine(Conexao &connection, Report &report, ReportDevices &devices)
    : m_connection(connection), m_report(report), m_devices(devices)
{
}

QString PrintRoutine::templateStatement(const QString &itemId) { return SqlSelectTemplate + itemId; }

PrintOutcome PrintRoutine::imprimir(const PrintRequest &request)
{
    // How long a print takes, from the template's read to the document
    // handed over, is logged: the figure to compare between workstations.
    QElapsedTimer clock;
    clock.start();
    PrintOutcome outcome;
    try {
        outcome = run(request);
    } catch (const std::exception &error) {
        outcome = {PrintOutcome::Failed, QString::fromUtf8(error.what())};
    } catch (...) {
        outcome = {PrintOutcome::Failed, QStringLiteral("erro inesperado")};
    }
    const QString document = documentName(request);
    switch (outcome.status) {
    case PrintOutcome::Printed:
        if (outcome.jobId > 0)
            logLine(QStringLiteral("%1 handed to the spooler as job %2 on %3").arg(document).arg(outcome.jobId).arg(outcome.jobPrinter));
        else
            logLine(QStringLiteral("printed %1 (%2) in %3 ms")
                        .arg(document, request.preview ? QStringLiteral("preview") : request.printer)
                        .arg(clock.elapsed()));
        if (!outcome.reason.isEmpty()) {
            logLine(QStringLiteral("print of %1 left out: %2").arg(document, outcome.reason));
            UserDialogs::current().notice(QStringLiteral("%1 foi impresso sem parte do conteúdo: %2").arg(document, outcome.reason));
        }
        break;
    case PrintOutcome::ReportNotFound:
        logLine(QStringLiteral("print of %1: report item %2 not found").arg(document, request.itemId));
        break;
    case PrintOutcome::PrinterUnavailable:
    case PrintOutcome::Failed:
    case PrintOutcome::Canceled:
        // What the user is told is the caller's: the queues give one notice
        // per failed print, with what happens to the entry next.
        logLine(QStringLiteral("print of %1 failed: %2").arg(document, outcome.reason));
        break;
    }
    return outcome;
}

PrintOutcome PrintRoutine::run(const PrintRequest &request)
{
    if (request.itemId.trimmed().isEmpty())
        return {PrintOutcome::Failed, QStringLiteral("o modelo de relatório não foi informado (código do modelo vazio)")};
    QString itemId;
    if (!canonicalItemId(request.itemId, &itemId))
        return {PrintOutcome::Failed,
                QStringLiteral("o código do modelo \"%1\" não é um número inteiro").arg(request.itemId)};

    ResultSet rows;
    try {
        rows = m_connection.query(templateStatement(itemId));
    } catch (const AppError &error) {
        return {PrintOutcome::Failed, QStringLiteral("erro ao ler o modelo %1: %2").arg(itemId, error.message())};
    }
    if (rows.isEmpty()) {
        UserDialogs::current().message(TextReportNotFound);
        if (m_showMainWindow)
            m_showMainWindow();
        return {PrintOutcome::ReportNotFound, TextReportNotFound};
    }

    QString error;
    // The same stored template as the last print keeps its parsed form:
    // read again every time, parsed again only when it changed.
    const QByteArray stored = rows.bytes(0, QStringLiteral("template"));
    if (itemId != m_loadedItemId || stored != m_loadedTemplate) {
        m_loadedItemId.clear();
        if (!m_report.loadFromBytes(stored, &error))
            return {PrintOutcome::Failed, QStringLiteral("%1: %2").arg(templateLabel(m_connection, itemId), error)};
        m_loadedItemId = itemId;
        m_loadedTemplate = stored;
    }
    m_report.setPrinterName(request.printer);
    m_report.setDeviceType(request.preview ? Report::DeviceType::Screen : Report::DeviceType::Printer);
    if (!m_report.setParameter(ParamOrdemRegistro, request.ordemRegistro, &error)
        || !m_report.setParameter(ParamReimpressao, request.reimpressao, &error))
        return {PrintOutcome::Failed, QStringLiteral("%1: %2").arg(templateLabel(m_connection, itemId), error)};

    // Laid out off the window's thread; a PDF folder is written there too,
    // a printer or the preview takes the finished document here.
    const QString document = documentName(request);
    const bool toPdfFolder =
        m_report.deviceType() == Report::DeviceType::Printer && ReportDevices::isPdfPrinter(m_report.printerName());
    RenderedDocument doc;
    PrintOutcome written;
    try {
        RenderWorker::run([&] {
            doc = m_report.render(&m_connection, Clock::current().now());
            if (toPdfFolder)
                written = m_devices.print(doc, m_report.printerName(), document);
        });
    } catch (const AppError &e) {
        return {PrintOutcome::Failed, QStringLiteral("%1: %2").arg(templateLabel(m_connection, itemId), e.message())};
    }
    PrintOutcome outcome = toPdfFolder ? written
        : m_report.deviceType() == Report::DeviceType::Screen ? m_devices.preview(doc, document, m_report.printerName())
                                                               : m_devices.print(doc, m_report.printerName(), document);
    if (outcome.status == PrintOutcome::Printed)
        outcome.reason = doc.warnings.join(QStringLiteral("; "));
    return outcome;
}
