#pragma once

#include "report/ReportPrinting.h"

#include <QList>

// A print routine that records what it was asked and prints nothing.
class RecordingPrinting : public ReportPrinting {
public:
    PrintOutcome imprimir(const PrintRequest &request) override
    {
        requests << request;
        return PrintOutcome::printed();
    }
    QList<PrintRequest> requests;
};
