#pragma once

#include <QString>

// How the queues print: the interface they call, which the report engine
// implements (report/PrintRoutine) and whose outcome its devices return.
// A header only, so that neither library links the other.

// One print of a stored report: what the queues hand to the report engine.
struct PrintRequest {
    bool preview = false;     // true: on-screen preview instead of the printer
    QString itemId;           // rb_item.item_id of the template, as text
    QString ordemRegistro;    // value of the report parameter "Ordem_Registro"
    QString printer;          // printer name as the database gives it ("PDF:<folder>" writes PDF files)
    bool reimpressao = false; // value of the report parameter "Reimpressao"
    QString document;         // what is printed, for file names, notices and the log
};

// What became of a print. The queues mark an entry printed only when it
// printed: every other outcome produced no paper, and the entry stays
// pending until its cause may have changed.
struct PrintOutcome {
    enum Status {
        Printed,            // handed to the spooler, written as PDF, or previewed
        ReportNotFound,     // no rb_item row for the item id ("Relatório não encontrado!" was shown)
        PrinterUnavailable, // the printer is not installed or the spooler refused the job
        Failed,             // anything else: bad item id, damaged template, missing parameter, data view error
        Canceled,           // a person cancelled the job at the printer or in the print panel: a decision,
                            // not a fault; the entry waits for a person to print it again
    };
    Status status = Failed;
    // Printed: empty, or what the document left out (a bar code whose data
    // was refused); else why nothing was printed.
    QString reason;
    // Printed through a spooler that follows its jobs: the job the document
    // became. The paper is out only once that job completes. 0: the print
    // was done when it returned (PDF file written, preview shown, or a
    // printer driver without a spooler behind it).
    int jobId = 0;
    QString jobPrinter; // the spooler's name of the printer that has the job
    // PrinterUnavailable because the printer is paused, stopped or offline;
    // reason then says what happened and what to do, jobPrinter names the
    // printer and printerState is the spooler's short word for its state
    // ("pausada"), for the queue's state line.
    bool printerStopped = false;
    QString printerState;

    PrintOutcome() = default;
    PrintOutcome(Status outcomeStatus, QString why = {}) : status(outcomeStatus), reason(std::move(why)) {}

    bool marksPrinted() const { return status == Printed; }
    static PrintOutcome printed() { return {Printed, {}}; }
};

// The print routine as the queues see it. It never throws; failures are
// reported through the outcome and a log line; the caller tells the user.
class ReportPrinting {
public:
    virtual ~ReportPrinting() = default;
    [[nodiscard]] virtual PrintOutcome imprimir(const PrintRequest &request) = 0;
};
