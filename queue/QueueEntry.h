#pragma once

#include "connection/ResultSet.h"

#include <QString>

// One queue entry as a queue prints it: what the lists' rows and the
// searches give, kept by each queue for itself.
struct QueueEntry {
    QString ordem;        // VX_Bandeli_Registros.Ordem
    QString registro;     // value handed to the report as "Ordem_Registro"
    QString templateTipo; // the entry's code
    QString idTemplate;   // rb_item.item_id of the code's report
    bool reimpressao = false;

    // The entry of a list row (columns Ordem, Registro, Template_Tipo,
    // ID_Template).
    static QueueEntry fromRow(const ResultSet &rows, int row)
    {
        return {rows.text(row, QStringLiteral("Ordem")), rows.text(row, QStringLiteral("Registro")),
                rows.text(row, QStringLiteral("Template_Tipo")), rows.text(row, QStringLiteral("ID_Template"))};
    }
};
