// A stored template: read, prepared and laid out. Without a connection the
// data views fail at their first query, so a template gets as far into the
// layout as its views allow (the fuzzer drops them soon enough).
#include "report/Report.h"
#include "report/RenderedDocument.h"
#include "report/ReportError.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv); // the layout measures text with fonts
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Report report;
    QString error;
    if (!report.loadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &error))
        return 0;
    try {
        (void)report.render(nullptr, QDateTime(QDate(2026, 12, 12), QTime(10, 15)));
    } catch (const ReportError &) {
    }
    return 0;
}
