#pragma once

#include <QHash>
#include <QVariant>

#include "report/ReportTemplate.h"

#include "connection/ResultSet.h"

#include <QWidget>

class Conexao;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;

// The template's data views: name, SQL and master view, with a trial run
// that shows the first rows. A view with a master links to it through
// ":<master>.<Column>" placeholders in its SQL; the trial fills those from
// the first row of the master's own trial, and ":Name" from the
// parameters' current values (empty ones as NULL). Values are bound as
// literals, never spliced into the SQL.
class DesignerDataPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int trialRows = 50;

    explicit DesignerDataPanel(QWidget *parent = nullptr);

    void setTemplate(ReportTemplate *report); // not owned
    void setConnection(Conexao *connection) { m_connection = connection; }

    QListWidget *viewList() const { return m_list; }
    QTableWidget *trialTable() const { return m_rows; }
    QLabel *trialMessage() const { return m_message; }

    void addView();
    void removeView(int index);
    // Runs a view and shows its first rows (or the error) below.
    bool runTrial(int index);
    // Renames a view and every reference to it (masters, bands, elements).
    bool renameView(int index, const QString &name);
    // Runs a view (after its masters, on their first rows) with the
    // parameters' values. Throws AppError with the reason when it cannot.
    ResultSet sampleRows(int index) { return trial(index, 0); }
    // Values that trial runs and sample rows use instead of the
    // parameters' own (the document the designer shows); not saved.
    void setParameterOverrides(const QHash<QString, QVariant> &values) { m_overrides = values; }

signals:
    void changed();           // SQL or master edited
    void structureChanged();  // views added, removed or renamed

private:
    QHash<QString, QVariant> m_overrides; // by lower-case name
    void load();
    void showView(int index);
    ResultSet trial(int index, int depth);

    ReportTemplate *m_report = nullptr;
    Conexao *m_connection = nullptr;
    bool m_loading = false;
    QListWidget *m_list;
    QLineEdit *m_name;
    QComboBox *m_master;
    QPlainTextEdit *m_sql;
    QTableWidget *m_rows;
    QLabel *m_message;
};
