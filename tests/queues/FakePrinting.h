#pragma once

#include "queue/ReportPrinting.h"

#include <QList>

// Records every print request and answers with the outcome a test chose.
class FakePrinting : public ReportPrinting {
public:
    PrintOutcome imprimir(const PrintRequest &request) override
    {
        requests << request;
        return outcomes.isEmpty() ? next : outcomes.takeFirst();
    }
    QStringList printedRegistros() const
    {
        QStringList registros;
        for (const PrintRequest &request : requests)
            registros << request.ordemRegistro;
        return registros;
    }

    QList<PrintRequest> requests;
    QList<PrintOutcome> outcomes; // taken one per print, before `next`
    PrintOutcome next = PrintOutcome::printed();
};
