#pragma once

#include <QString>

// The printer settings saved with a report. The print routine replaces the
// name with the queue's printer before every print.
struct PrinterSetup {
    QString printerName = QStringLiteral("Default"); // "Default": the system's default printer
    int copies = 1;
    bool duplex = false;

    bool operator==(const PrinterSetup &) const = default;
};
