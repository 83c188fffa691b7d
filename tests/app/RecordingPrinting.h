#pragma once

#include "queue/ReportPrinting.h"

#include <QList>

#include <functional>

// A print routine that records what it was asked and prints nothing.
class RecordingPrinting : public ReportPrinting {
public:
    PrintOutcome imprimir(const PrintRequest &request) override
    {
        requests << request;
        if (during)
            during();
        return PrintOutcome::printed();
    }
    QList<PrintRequest> requests;
    // Runs inside each print, as a slow printer's wait would.
    std::function<void()> during;
};
