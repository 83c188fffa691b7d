#pragma once

#include <QString>

// What the spooler says of a queue's printer, for the one line each tab
// shows above its lists. Reading it never throws and never blocks for long:
// an answer that cannot be had is "Unknown".
struct PrinterState {
    enum Kind {
        Ready,         // "pronta" (idle or printing)
        Paused,        // "pausada": stopped in the spooler
        NotResponding, // "sem resposta": the device is offline or cannot be reached
        Rejecting,     // "recusando trabalhos"
        NotInstalled,  // no printer of that name on this workstation
        PdfFolder,     // "PDF:<folder>": documents are written as files there
        Unknown,       // no spooler to ask (the print system decides at the print)
    };
    Kind kind = Unknown;
    QString detail; // the spooler's own words, or the PDF folder

    // Asks the spooler (CUPS through libcups, loaded at run time; on
    // Windows the system's printer list) about the named printer.
    static PrinterState read(const QString &printerName);
    // "Impressora Balcao: pronta", "Pasta PDF: /srv/pdf", ...
    static QString line(const QString &printerName, const PrinterState &state);
};
