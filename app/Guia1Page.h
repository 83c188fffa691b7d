#pragma once

#include "QueuePage.h"

class ClickableLabel;
class Guia1;
class QCheckBox;

// The tab "Guia 1": queue 1's controls, bound to its Guia1. The pickers and
// the automatic-print box write the queue's values as the user changes
// them; the grids show the queue's lists after every refill; a double-click
// runs the queue's handler on the grid's current row.
class Guia1Page : public QueuePage {
    Q_OBJECT
public:
    Guia1Page(Guia1 &guia, QWidget *parent = nullptr);

    QDateEdit *DtGuia1RegPendentes;
    QCheckBox *CBoxGuia1PrintAuto;
    QueueGrid *DBGridGuia1Pendentes;
    // How many entries wait from earlier days; hidden when none. A click
    // chooses the oldest such day.
    ClickableLabel *LblGuia1Anteriores;
    QDateEdit *DtGuia1RegImpressos1;
    QDateEdit *DtGuia1RegImpressos2;
    QueueGrid *DBGridGuia1Impressos;
    // While the queue cannot print: why, and how many documents wait.
    QLabel *LblGuia1Situacao;
    // The printer and its state; the banner shown while previewing.
    QLabel *LblGuia1Impressora;
    QLabel *LblGuia1Preview;
};
