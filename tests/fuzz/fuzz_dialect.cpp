// The translation of the server's dialect for the embedded engine.
#include "connection/TsqlDialect.h"

#include <QString>

// Reads each input as UTF-8 and translates it with the unit tests' catalog; the result is
// discarded, so only crashes and sanitizer reports count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once, on first call.
    static const TsqlDialect::Catalog catalog{QStringLiteral("VX_Principal"),
                                              {QStringLiteral("VX_Principal"), QStringLiteral("M7_Real")},
                                              QStringLiteral("caixa01")};
    const QString batch = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)TsqlDialect::translate(batch, catalog);
    return 0;
}
