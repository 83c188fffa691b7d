#include "Guia2Page.h"

#include "ControlStyle.h"
#include "QueueGrid.h"
#include "QueueStatusLine.h"
#include "queue/Guia2.h"
#include "util/HandlerGuard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QList<ResultSetModel::Column> listColumns = {
    {QStringLiteral("Sequencia"), QStringLiteral("Pedido")},
    {QStringLiteral("Gerada"), QStringLiteral("Impresso em")},
    {QStringLiteral("Template_Tipo"), QStringLiteral("Tipo")},
    {PrintFailures::columnName, QStringLiteral("Falha")},
};
}

Guia2Page::Guia2Page(Guia2 &guia, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabGuia2"));
    auto *grid = new QVBoxLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // Row 0, fixed height: the chosen day.
    auto *panel4 = new QWidget(this);
    panel4->setFixedHeight(60);
    auto *panel4Layout = new QVBoxLayout(panel4);
    panel4Layout->setContentsMargins(2, 2, 2, 2);
    auto *pendentes = new QGroupBox(QStringLiteral("Pendentes"), panel4);
    auto *pendentesLayout = new QHBoxLayout(pendentes);
    pendentesLayout->setContentsMargins(6, 0, 6, 2);
    CBoxGuia2PrintAuto = ControlStyle::checkBox(QStringLiteral("Bandeli"), pendentes);
    CBoxGuia2PrintAuto->hide();
    DtGuia2RegPendentes = ControlStyle::datePicker(pendentes);
    pendentesLayout->addWidget(DtGuia2RegPendentes);
    pendentesLayout->addStretch();
    panel4Layout->addWidget(pendentes);

    // Row 1, the rest: the printed orders.
    auto *panel2 = new QWidget(this);
    auto *panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(2, 2, 2, 2);
    auto *impressos = ControlStyle::groupBox(QStringLiteral("Impressos"), 57, panel2);
    auto *impressosLayout = new QHBoxLayout(impressos);
    impressosLayout->setContentsMargins(6, 0, 6, 4);
    DtGuia2RegImpressos1 = ControlStyle::datePicker(impressos);
    DtGuia2RegImpressos2 = ControlStyle::datePicker(impressos);
    impressosLayout->addWidget(DtGuia2RegImpressos1);
    impressosLayout->addWidget(DtGuia2RegImpressos2);
    DBGridGuia2Impressos = new QueueGrid(listColumns, panel2);
    LblGuia2Situacao = makeQueueStatusLine(panel2);
    LblGuia2Situacao->setObjectName(QStringLiteral("LblGuia2Situacao"));
    panel2Layout->addWidget(LblGuia2Situacao);
    panel2Layout->addWidget(impressos);
    panel2Layout->addWidget(DBGridGuia2Impressos, 1);

    LblGuia2Impressora = makePrinterLine(this);
    LblGuia2Impressora->setObjectName(QStringLiteral("LblGuia2Impressora"));
    LblGuia2Preview = makePreviewBanner(this);
    LblGuia2Preview->setObjectName(QStringLiteral("LblGuia2Preview"));
    grid->addWidget(LblGuia2Impressora);
    grid->addWidget(LblGuia2Preview);
    grid->addWidget(panel4);
    grid->addWidget(panel2, 1);

    connect(DtGuia2RegPendentes, &QDateEdit::dateChanged, this, [&guia](QDate d) { guia.DtGuia2RegPendentes = d; });
    connect(DtGuia2RegImpressos1, &QDateEdit::dateChanged, this, [&guia](QDate d) { guia.DtGuia2RegImpressos1 = d; });
    connect(DtGuia2RegImpressos2, &QDateEdit::dateChanged, this, [&guia](QDate d) { guia.DtGuia2RegImpressos2 = d; });
    connect(&guia, &Guia2::impressosChanged, this, [this, &guia] { DBGridGuia2Impressos->setResult(guia.impressos()); });
    connect(&guia, &Guia2::statusChanged, this, [this, &guia] { setQueueStatusLine(LblGuia2Situacao, guia.statusLine()); });
    connect(DBGridGuia2Impressos, &QueueGrid::rowDoubleClicked, this,
            [&guia](int row) { guarded([&] { guia.DBGridGuia2ImpressosDblClick(row); }); });
}
