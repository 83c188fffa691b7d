#pragma once

#include "report/ReportParameter.h"

#include <QList>
#include <QWidget>

class QTableWidget;

// The template's parameters: name and type, added and removed. A new
// parameter is text and gets a free name; its value stays empty (values
// come from whoever prints). Edits go into the list at once.
class DesignerParameterPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignerParameterPanel(QWidget *parent = nullptr);

    void setParameters(QList<ReportParameter> *parameters); // not owned
    QTableWidget *table() const { return m_table; }

    void addParameter();
    void removeParameter(int row);

signals:
    void changed();

private:
    void load();
    void nameEdited(int row, int column);

    QList<ReportParameter> *m_parameters = nullptr;
    QTableWidget *m_table;
    bool m_loading = false;
};
