#pragma once

#include "queue/ReportPrinting.h"

#include <QByteArray>
#include <QString>

#include <functional>

class Conexao;
class Report;
class ReportDevices;

// The print routine of both queues: loads the stored template of an
// rb_item row into the report, sets printer, device and the parameters
// "Ordem_Registro" and "Reimpressao", lays the report out in memory and
// only then hands it to the printer, the PDF folder or the preview. The
// laying out (and the writing, for a PDF folder) is done on a worker
// thread while the window keeps answering (RenderWorker); a printer or the
// preview is handed the finished document on the calling thread.
//
// It never throws. A missing item is told with the box "Relatório não
// encontrado!" (then the main window is shown); every other failure only
// comes back in the outcome, for the caller to tell (the queues give one
// notice per failed print). All of them go to the log. Switching the queues' timers is the queues'
// business, not this routine's.
class PrintRoutine : public ReportPrinting {
public:
    // None is owned; all must outlive the routine.
    PrintRoutine(Conexao &connection, Report &report, ReportDevices &devices);

    // Called after "Relatório não encontrado!": the program shows and
    // raises its main window.
    void setShowMainWindow(std::function<void()> hook) { m_showMainWindow = std::move(hook); }

    PrintOutcome imprimir(const PrintRequest &request) override;

    // The statement that reads a template; the item id must already be
    // checked to be an integer's text.
    static QString templateStatement(const QString &itemId);

private:
    PrintOutcome run(const PrintRequest &request);

    Conexao &m_connection;
    Report &m_report;
    ReportDevices &m_devices;
    std::function<void()> m_showMainWindow;
    // What the report holds now; the routine is the report's only loader.
    QString m_loadedItemId;
    QByteArray m_loadedTemplate;
};
