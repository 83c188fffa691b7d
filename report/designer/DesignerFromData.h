#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QString>
#include <QVariant>

class ResultSet;

// "Novo relatório a partir dos dados": the bands of a list report built
// from one data view of the report. No widget: the window asks which
// columns, this lays them out.
class DesignerFromData {
public:
    struct Column {
        QString name;
        QString format; // a format name of ValueFormat ("" as it comes)
        bool chosen = true;
    };

    // The view's columns in its order, each with a format guessed from
    // the first value that is not null (integers, decimals, dates, date
    // and time) and from its name where no row says (Preco, Valor, Total
    // → money; Quantidade → quantity; Data → date).
    static QList<Column> columnsOf(const ResultSet &rows);
    static QString guessFormat(const QString &column, const QVariant &sample);

    // Replaces the report's bands with a title (the report's name), a
    // column header on every page (the columns' names), a detail over
    // `view` with one field per chosen column and a summary that closes
    // the list. Columns share the usable width by what they hold (texts
    // wider than numbers and dates); numbers are right-aligned under
    // right-aligned headings. Parameters and data views stay as they are.
    static void build(ReportTemplate *report, const QString &view, const QList<Column> &columns);
};
