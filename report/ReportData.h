#pragma once

#include "PreparedReport.h"
#include "SqlBinder.h"

#include "connection/ResultSet.h"

#include <QVariant>

#include <functional>
#include <vector>

class Conexao;

// The rows of a report's data views during one print. A view runs the
// first time it is read, and a view with a master runs again whenever its
// master moves to another row. Values reach the SQL through SqlBinder.
// A view only reads (Conexao::read): one that would write is refused
// before it runs, and the print fails with that reason. Reads always run
// on the application's thread, also when the layout runs on another.
class ReportData {
public:
    using ParameterLookup = std::function<bool(const QString &name, QVariant *value)>;

    // The connection is not owned; nullptr makes every view fail.
    ReportData(const PreparedReport &report, Conexao *connection, ParameterLookup parameters);

    // The views' rows at their masters' current rows; throw ReportError
    // when a view's statement fails or a column is missing.
    int rowCount(int view);
    // The view's columns, as it gives them also without a row.
    QStringList columns(int view);
    void setCurrentRow(int view, int row);
    QVariant field(int view, const QString &column);
    // Back to the first row of every view, keeping what was read.
    void rewind();

private:
    struct State {
        ResultSet rows;
        int current = 0;
        bool loaded = false;
        quint64 generation = 0;   // bumped whenever the current row changes
        quint64 masterSeen = 0;   // the master's generation the rows belong to
    };
    void ensure(int view);
    ResultSet readOnConnectionThread(const QString &sql);

    const PreparedReport &m_report;
    Conexao *m_connection;
    ParameterLookup m_parameters;
    SqlBinder::Dialect m_dialect;
    std::vector<State> m_states;
};
