#pragma once

#include <QString>

#include <functional>

class PrintFailures;

// The program-wide values that both queues and the main window share.
// Each queue keeps its own current entry (see Guia1 and Guia2); what
// stays shared is what the whole program has one of.
struct ProgramState {
    // The program's version text, shown after "V. " and written into each
    // queue entry.
    QString Versao = QStringLiteral("1.1.0.0");
    // The store branch whose documents the queues search, queue, list and
    // print (the network list's <Filial>); 1 unless the list says.
    int Filial = 1;
    // Printer of each queue, read once at start; empty means the queue is off.
    QString Impressora_Guia1;
    QString Impressora_Guia2;
    // Reprint flag handed to the report: true after queue 2 confirmed a
    // reprint, false again after queue 2's next search.
    bool Reimpressao = false;
    // The title strip's preview box: prints go to the screen while ticked.
    bool CkBoxPreview = false;
    // Whether this console may search and print by itself now: only the
    // console holding the store's claim does; the others show the lists.
    // Left empty (one console, as in tests) it always may.
    std::function<bool()> consoleMayRun;
    // Set once the program is asked to end: no print starts after that,
    // the one in progress finishes with its mark.
    bool ending = false;
    bool queuesMayRun() const { return !ending && (!consoleMayRun || consoleMayRun()); }
    // Queue 2's failed and cancelled prints, while queue 2 exists: queue
    // 1's pending list, which shows queue 2's entries, tells them too.
    const PrintFailures *failuresGuia2 = nullptr;
};
