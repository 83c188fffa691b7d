#include "CupsQueue.h"

#include "WinSpooler.h"

#include <QLibrary>

namespace {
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
}

bool CupsQueue::acceptsJobs(const QString &printerName, QString *reason)
{
#ifdef Q_OS_WIN
    return WinSpooler::acceptsJobs(printerName, reason);
#else
    static const Cups cups;
    if (!cups.usable())
        return true;
    CupsDest *dest = cups.getNamedDest(nullptr, printerName.toUtf8().constData(), nullptr);
    if (!dest)
        return true; // not a CUPS queue of this name; the print system decides
    const char *accepting = cups.getOption("printer-is-accepting-jobs", dest->numOptions, dest->options);
    const char *message = cups.getOption("printer-state-message", dest->numOptions, dest->options);
    const bool accepts = !accepting || qstrcmp(accepting, "false") != 0;
    if (!accepts && reason)
        *reason = message && *message ? QString::fromUtf8(message) : QStringLiteral("a fila não está aceitando trabalhos");
    cups.freeDests(1, dest);
    return accepts;
#endif
}
