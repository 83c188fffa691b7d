#pragma once

#include "util/Spooler.h"

#include <QString>

// What the spooler says of a queue's printer, for the one line each tab
// shows above its lists. Read through the program's spooler (CUPS through
// libcups on its own thread; see SpoolerThread), with the same reading of
// a printer's trouble as the print path (Spooler::classify), so the line
// and a print's failure text never disagree.
struct PrinterState {
    enum Kind {
        Ready,         // "pronta" (idle or printing)
        Paused,        // "pausada": stopped in the spooler
        NotResponding, // "sem resposta": the device is offline or cannot be reached
        Rejecting,     // "recusando trabalhos"
        NotInstalled,  // no printer of that name on this workstation
        PdfFolder,     // "PDF:<folder>": documents are written as files there
        Unknown,       // no spooler to ask (the print system decides at the print)
        NotAnswering,  // "sistema de impressão sem resposta": the spooler itself did not answer
    };
    Kind kind = Unknown;
    QString detail; // the spooler's own words, or the PDF folder

    // The state of the named printer, asked of the spooler now: the
    // request runs on the spooler's own thread (SpoolerThread) and is
    // waited for at most the spooler's time limit, the window's event
    // loop running meanwhile.
    static PrinterState read(const QString &printerName);

    // The spooler's answer about a destination as the tab's state.
    static PrinterState fromSpooler(const Spooler::Printer &printer);

    // "Impressora Balcao: pronta", "Pasta PDF: /srv/pdf", ...
    static QString line(const QString &printerName, const PrinterState &state);
    // Whether a print to the printer would fail now.
    bool troubled() const { return kind == Paused || kind == NotResponding || kind == Rejecting || kind == NotInstalled || kind == NotAnswering; }

    bool operator==(const PrinterState &other) const = default;
};
