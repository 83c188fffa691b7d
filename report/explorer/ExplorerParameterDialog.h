#pragma once

#include "report/ReportParameter.h"

#include <QDialog>
#include <QList>

class QFormLayout;

// Asks for the values of a report's parameters before a preview: one
// editor per parameter (a box for a Boolean, a line for the others),
// starting empty or unticked. An empty line gives a null value.
class ExplorerParameterDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExplorerParameterDialog(const QList<ReportParameter> &parameters, QWidget *parent = nullptr);

    // The parameters with the values as entered (text; the report turns
    // them into their types and refuses what does not fit).
    QList<ReportParameter> values() const;

private:
    QList<ReportParameter> m_parameters;
    QList<QWidget *> m_editors;
};
