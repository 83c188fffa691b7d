#pragma once

#include "DesignerFromData.h"

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// The dialog of "Novo relatório a partir dos dados": the offered views,
// and the columns of the one chosen, ticked, each with the format it will
// print in.
class DesignerFromDataDialog {
public:
    // False when the user cancels; otherwise *view and *columns (each
    // column's `chosen` as ticked).
    static bool ask(QWidget *parent, const QList<QPair<QString, QList<DesignerFromData::Column>>> &offered,
                    QString *view, QList<DesignerFromData::Column> *columns);
};
