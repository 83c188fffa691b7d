#include "PrinterState.h"

#include "report/ReportDevices.h"

#include <QDir>
#include <QLibrary>
#if defined(Q_OS_WIN)
#include <QPrinterInfo>
#endif

namespace {
#if !defined(Q_OS_WIN)
// The few libcups declarations used here, as its stable C interface has them.
struct CupsOption {
    char *name;
    char *value;
};
struct CupsDest {
    char *name;
    char *instance;
    int isDefault;
    int numOptions;
    CupsOption *options;
};
using GetNamedDest = CupsDest *(*)(void *http, const char *name, const char *instance);
using GetOption = const char *(*)(const char *name, int numOptions, CupsOption *options);
using FreeDests = void (*)(int numDests, CupsDest *dests);

struct Cups {
    GetNamedDest getNamedDest = nullptr;
    GetOption getOption = nullptr;
    FreeDests freeDests = nullptr;

    Cups()
    {
        QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load())
            return;
        getNamedDest = reinterpret_cast<GetNamedDest>(library.resolve("cupsGetNamedDest"));
        getOption = reinterpret_cast<GetOption>(library.resolve("cupsGetOption"));
        freeDests = reinterpret_cast<FreeDests>(library.resolve("cupsFreeDests"));
    }
    bool usable() const { return getNamedDest && getOption && freeDests; }
};

// IPP printer-state values.
constexpr int ippStateStopped = 5;

PrinterState readCups(const QString &printerName)
{
    static const Cups cups;
    if (!cups.usable())
        return {};
    CupsDest *dest = cups.getNamedDest(nullptr, printerName.toUtf8().constData(), nullptr);
    if (!dest)
        return {PrinterState::NotInstalled, {}};
    const auto option = [&](const char *name) {
        return QString::fromUtf8(cups.getOption(name, dest->numOptions, dest->options));
    };
    const QString accepting = option("printer-is-accepting-jobs");
    const int state = option("printer-state").toInt();
    const QString reasons = option("printer-state-reasons");
    const QString message = option("printer-state-message");
    cups.freeDests(1, dest);

    PrinterState result{PrinterState::Ready, message};
    if (accepting == QStringLiteral("false"))
        result.kind = PrinterState::Rejecting;
    else if (state == ippStateStopped)
        result.kind = PrinterState::Paused;
    else if (reasons.contains(QStringLiteral("offline")) || reasons.contains(QStringLiteral("connecting-to-device"))
             || reasons.contains(QStringLiteral("timed-out")))
        result.kind = PrinterState::NotResponding;
    return result;
}
#endif
}

PrinterState PrinterState::read(const QString &printerName)
{
    if (ReportDevices::isPdfPrinter(printerName))
        return {PdfFolder, printerName.mid(ReportDevices::pdfPrefix.size()).trimmed()};
#if defined(Q_OS_WIN)
    // The Windows spooler through Qt: it tells idle, printing and error,
    // not paused or offline apart.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return {NotInstalled, {}};
    switch (info.state()) {
    case QPrinter::Idle:
    case QPrinter::Active: return {Ready, {}};
    case QPrinter::Aborted:
    case QPrinter::Error: return {NotResponding, {}};
    }
    return {};
#else
    return readCups(printerName);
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
    case PdfFolder: return QStringLiteral("Pasta PDF: %1").arg(QDir::toNativeSeparators(state.detail));
    case Unknown: return QStringLiteral("Impressora %1").arg(printerName);
    }
    QString result = QStringLiteral("Impressora %1: %2").arg(printerName, text);
    if (state.kind != Ready && !state.detail.isEmpty())
        result += QStringLiteral(" (%1)").arg(state.detail);
    return result;
}
