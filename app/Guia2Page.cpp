/*
 * Builds queue 2's tab. A top panel, fixed at 60 pixels, holds only the pending day's picker. A
 * stretching lower panel holds the status line, the printed-days range and the grid of printed
 * orders. The pickers and the grid's double-click are then tied to a Guia2 through bindQueue.
 */
#include "Guia2Page.h"

#include "ControlStyle.h"
#include "queue/Guia2.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// No column is hidden here: the failure column is always part of the printed grid.
const QList<ResultSetModel::Column> listColumns = {
    {QStringLiteral("Sequencia"), QStringLiteral("Pedido")},
    {QStringLiteral("Gerada"), QStringLiteral("Impresso em")},
    {QStringLiteral("Template_Tipo"), QStringLiteral("Tipo")},
    {PrintFailures::columnName, QStringLiteral("Falha")},
};
}

Guia2Page::Guia2Page(Guia2 &guia, QWidget *parent) : QueuePage(2, parent)
{
    // Row 0, fixed height: the chosen day.
    QVBoxLayout *panel4Layout = addPanel(0);
    QWidget *panel4 = panel4Layout->parentWidget();
    panel4->setFixedHeight(60);
    auto *pendentes = new QGroupBox(QStringLiteral("Pendentes"), panel4);
    QHBoxLayout *pendentesLayout = pendingRow(pendentes);
    CBoxGuia2PrintAuto = ControlStyle::checkBox(QStringLiteral("Bandeli"), pendentes);
    // The box belongs to the pending group but is never added to its layout, and it stays hidden.
    CBoxGuia2PrintAuto->hide();
    DtGuia2RegPendentes = ControlStyle::datePicker(pendentes);
    pendentesLayout->addWidget(DtGuia2RegPendentes);
    pendentesLayout->addStretch();
    panel4Layout->addWidget(pendentes);

    // Row 1, the rest: the printed orders.
    QVBoxLayout *panel2Layout = addPanel(1);
    QWidget *panel2 = panel2Layout->parentWidget();
    QGroupBox *impressos = printedDays(panel2);
    DtGuia2RegImpressos1 = m_printedFirst;
    DtGuia2RegImpressos2 = m_printedLast;
    DBGridGuia2Impressos = printedGrid(listColumns, panel2);
    // Unlike queue 1, the status line sits above the printed days.
    LblGuia2Situacao = statusLine(panel2);
    panel2Layout->addWidget(LblGuia2Situacao);
    panel2Layout->addWidget(impressos);
    panel2Layout->addWidget(DBGridGuia2Impressos, 1);

    LblGuia2Impressora = m_printerLine;
    LblGuia2Preview = m_previewBanner;

    bindQueue(guia, DtGuia2RegPendentes, &Guia2::DtGuia2RegPendentes, &Guia2::DtGuia2RegImpressos1,
              &Guia2::DtGuia2RegImpressos2, &Guia2::DBGridGuia2ImpressosDblClick);
}
