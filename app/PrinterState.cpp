/*
 * Turns what the print system reports about a named printer into a PrinterState, and any state
 * into the one-line text shown for it. read tries its sources in order: a PDF-folder name, then
 * the program's current Spooler, then Qt's printer info on Windows or the CUPS queue where CUPS is
 * built in. With no source the state stays Unknown. fromSpooler maps the spooler's trouble classes
 * onto the state's kinds.
 */
#include "PrinterState.h"

#include "report/ReportDevices.h"
#ifdef BANDELI_HAVE_CUPS
#include "report/devices/CupsQueue.h"
#endif

#include <QDir>
#if defined(Q_OS_WIN)
#include <QPrinterInfo>
#endif

namespace {
#if defined(Q_OS_WIN)
// The Windows spooler through Qt: it tells idle, printing and error, not
// paused or offline apart.
PrinterState readWindows(const QString &printerName)
{
    // A printer name that Qt does not know counts as not installed.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return {PrinterState::NotInstalled, {}};
    switch (info.state()) {
    case QPrinter::Idle:
    case QPrinter::Active: return {PrinterState::Ready, {}};
    case QPrinter::Aborted:
    case QPrinter::Error: return {PrinterState::NotResponding, {}};
    }
    // Any other Qt state falls back to Unknown.
    return {};
}
#endif
}

PrinterState PrinterState::fromSpooler(const Spooler::Printer &printer)
{
    // An unknown destination takes precedence over any trouble flag.
    if (!printer.known)
        return {NotInstalled, {}};
    switch (printer.trouble) {
    case Spooler::Trouble::None:
        // Stopped without a cause of its own (a stopping reason the store
        // cannot act on): a job would wait there, as on a paused one.
        return {printer.stopped ? Paused : Ready, printer.message};
    case Spooler::Trouble::Paused:
    case Spooler::Trouble::Stopped: return {Paused, printer.message};
    case Spooler::Trouble::Offline:
    case Spooler::Trouble::NotResponding: return {NotResponding, printer.message};
    case Spooler::Trouble::Refusing: return {Rejecting, printer.message};
    // Only this case takes its detail from the reason field instead of the message.
    case Spooler::Trouble::NotAnswering: return {NotAnswering, printer.reason};
    }
    return {};
}

PrinterState PrinterState::read(const QString &printerName)
{
    if (ReportDevices::isPdfPrinter(printerName))
        return {PdfFolder, printerName.mid(ReportDevices::pdfPrefix.size()).trimmed()};
    if (Spooler *spooler = Spooler::current())
        return fromSpooler(spooler->printer(printerName));
#if defined(Q_OS_WIN)
    return readWindows(printerName);
#elif defined(BANDELI_HAVE_CUPS)
    return fromSpooler(CupsQueue::instance().printer(printerName));
#else
    return {};
#endif
}

QString PrinterState::line(const QString &printerName, const PrinterState &state)
{
    QString text;
    switch (state.kind) {
    case Ready: text = QStringLiteral("pronta"); break;
    case Paused: text = QStringLiteral("pausada"); break;
    case NotResponding: text = QStringLiteral("sem resposta"); break;
    case Rejecting: text = QStringLiteral("recusando trabalhos"); break;
    case NotInstalled: text = QStringLiteral("não encontrada nesta estação"); break;
    // This kind and the two after it return at once, so no detail is appended to them.
    case NotAnswering:
        return QStringLiteral("Impressora %1: o sistema de impressão não responde; reinicie o serviço de impressão "
                              "ou o computador")
            .arg(printerName);
    case PdfFolder: return QStringLiteral("Pasta PDF: %1").arg(QDir::toNativeSeparators(state.detail));
    case Unknown: return QStringLiteral("Impressora %1").arg(printerName);
    }
    QString result = QStringLiteral("Impressora %1: %2").arg(printerName, text);
    // Ready, Paused, NotResponding, Rejecting and NotInstalled reach this point. The detail is
    // appended to each of them except Ready. For example, printer P paused with detail x gives
    // "Impressora P: pausada (x)".
    if (state.kind != Ready && !state.detail.isEmpty())
        result += QStringLiteral(" (%1)").arg(state.detail);
    return result;
}
