#pragma once

#include "QueuePage.h"

class Guia2;
class QCheckBox;

// The tab "Guia 2": queue 2's controls, bound to its Guia2. Queue 2 prints
// everything it queues, so its automatic-print box stays hidden.
class Guia2Page : public QueuePage {
    Q_OBJECT
public:
    Guia2Page(Guia2 &guia, QWidget *parent = nullptr);

    QCheckBox *CBoxGuia2PrintAuto;
    QDateEdit *DtGuia2RegPendentes;
    QDateEdit *DtGuia2RegImpressos1;
    QDateEdit *DtGuia2RegImpressos2;
    QueueGrid *DBGridGuia2Impressos;
    // While the queue cannot print: why, and how many documents wait.
    QLabel *LblGuia2Situacao;
    // The printer and its state; the banner shown while previewing.
    QLabel *LblGuia2Impressora;
    QLabel *LblGuia2Preview;
};
