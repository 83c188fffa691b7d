#include "Guia1Page.h"

#include "ClickableLabel.h"
#include "ControlStyle.h"
#include "QueueGrid.h"
#include "QueueStatusLine.h"
#include "queue/Guia1.h"
#include "util/HandlerGuard.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QList<ResultSetModel::Column> listColumns = {
    {QStringLiteral("Gerada"), QStringLiteral("Gerada")},
    {QStringLiteral("Template_Tipo"), QStringLiteral("Tipo")},
    {QStringLiteral("Registro"), QStringLiteral("Registro")},
};
// The pending list also tells why an entry's last print produced no paper,
// that its job was cancelled, or that it waits for queue 2.
const QList<ResultSetModel::Column> pendingColumns = listColumns + QList<ResultSetModel::Column>{
    {PrintFailures::columnName, QStringLiteral("Situação")},
};
}

Guia1Page::Guia1Page(Guia1 &guia, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabGuia1"));
    // Two rows of half the height each: pending entries above, printed below.
    auto *grid = new QVBoxLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto *panel5 = new QWidget(this);
    auto *panel5Layout = new QVBoxLayout(panel5);
    panel5Layout->setContentsMargins(2, 2, 2, 2);
    auto *pendentes = ControlStyle::groupBox(QStringLiteral("Pendentes"), 46, panel5);
    auto *pendentesLayout = new QHBoxLayout(pendentes);
    pendentesLayout->setContentsMargins(6, 0, 6, 2);
    DtGuia1RegPendentes = ControlStyle::datePicker(pendentes);
    CBoxGuia1PrintAuto = ControlStyle::checkBox(QStringLiteral("Bandeli"), pendentes);
    pendentesLayout->addWidget(DtGuia1RegPendentes);
    pendentesLayout->addStretch();
    pendentesLayout->addWidget(CBoxGuia1PrintAuto, 0, Qt::AlignRight | Qt::AlignVCenter);
    DBGridGuia1Pendentes = new QueueGrid(pendingColumns, panel5);
    DBGridGuia1Pendentes->setColumnHidden(int(listColumns.size()), true);
    LblGuia1Situacao = makeQueueStatusLine(panel5);
    LblGuia1Situacao->setObjectName(QStringLiteral("LblGuia1Situacao"));
    LblGuia1Anteriores = new ClickableLabel(panel5);
    LblGuia1Anteriores->setObjectName(QStringLiteral("LblGuia1Anteriores"));
    LblGuia1Anteriores->setCursor(Qt::PointingHandCursor);
    LblGuia1Anteriores->setWordWrap(true);
    LblGuia1Anteriores->setStyleSheet(QStringLiteral("QLabel { color: #8a2a00; font-weight: bold; }"));
    LblGuia1Anteriores->hide();
    panel5Layout->addWidget(pendentes);
    panel5Layout->addWidget(LblGuia1Situacao);
    panel5Layout->addWidget(LblGuia1Anteriores);
    panel5Layout->addWidget(DBGridGuia1Pendentes, 1);

    auto *panel3 = new QWidget(this);
    auto *panel3Layout = new QVBoxLayout(panel3);
    panel3Layout->setContentsMargins(2, 2, 2, 2);
    auto *impressos = ControlStyle::groupBox(QStringLiteral("Impressos"), 57, panel3);
    auto *impressosLayout = new QHBoxLayout(impressos);
    impressosLayout->setContentsMargins(6, 0, 6, 4);
    DtGuia1RegImpressos1 = ControlStyle::datePicker(impressos);
    DtGuia1RegImpressos2 = ControlStyle::datePicker(impressos);
    impressosLayout->addWidget(DtGuia1RegImpressos1);
    impressosLayout->addWidget(DtGuia1RegImpressos2);
    DBGridGuia1Impressos = new QueueGrid(listColumns, panel3);
    panel3Layout->addWidget(impressos);
    panel3Layout->addWidget(DBGridGuia1Impressos, 1);

    LblGuia1Impressora = makePrinterLine(this);
    LblGuia1Impressora->setObjectName(QStringLiteral("LblGuia1Impressora"));
    LblGuia1Preview = makePreviewBanner(this);
    LblGuia1Preview->setObjectName(QStringLiteral("LblGuia1Preview"));
    grid->addWidget(LblGuia1Impressora);
    grid->addWidget(LblGuia1Preview);
    grid->addWidget(panel5, 1);
    grid->addWidget(panel3, 1);

    connect(DtGuia1RegPendentes, &QDateEdit::dateChanged, this, [&guia](QDate d) { guia.DtGuia1RegPendentes = d; });
    connect(DtGuia1RegImpressos1, &QDateEdit::dateChanged, this, [&guia](QDate d) { guia.DtGuia1RegImpressos1 = d; });
    connect(DtGuia1RegImpressos2, &QDateEdit::dateChanged, this, [&guia](QDate d) { guia.DtGuia1RegImpressos2 = d; });
    connect(CBoxGuia1PrintAuto, &QCheckBox::toggled, this, [&guia](bool on) { guia.CBoxGuia1PrintAuto = on; });
    connect(&guia, &Guia1::pendentesChanged, this, [this, &guia] {
        const ResultSet &rows = guia.pendentes();
        // The column takes room from the narrow window only while it says something.
        bool failed = false;
        for (int row = 0; row < rows.rowCount() && !failed && rows.hasColumn(PrintFailures::columnName); ++row)
            failed = !rows.text(row, PrintFailures::columnName).isEmpty();
        DBGridGuia1Pendentes->setColumnHidden(int(listColumns.size()), !failed);
        DBGridGuia1Pendentes->setResult(rows);
    });
    connect(&guia, &Guia1::impressosChanged, this, [this, &guia] { DBGridGuia1Impressos->setResult(guia.impressos()); });
    connect(&guia, &Guia1::statusChanged, this, [this, &guia] { setQueueStatusLine(LblGuia1Situacao, guia.statusLine()); });
    connect(&guia, &Guia1::anterioresChanged, this, [this, &guia] {
        const EarlierPending &anteriores = guia.anteriores();
        LblGuia1Anteriores->setVisible(anteriores.count > 0);
        LblGuia1Anteriores->setText(
            anteriores.count == 1
                ? QStringLiteral("1 pendente de dias anteriores (desde %1): clique para ver")
                      .arg(anteriores.oldestDay.toString(QStringLiteral("dd/MM/yyyy")))
                : QStringLiteral("%1 pendentes de dias anteriores (desde %2): clique para ver")
                      .arg(anteriores.count)
                      .arg(anteriores.oldestDay.toString(QStringLiteral("dd/MM/yyyy"))));
    });
    connect(LblGuia1Anteriores, &ClickableLabel::clicked, this, [this, &guia] {
        if (guia.anteriores().oldestDay.isValid())
            DtGuia1RegPendentes->setDate(guia.anteriores().oldestDay);
    });
    connect(DBGridGuia1Pendentes, &QueueGrid::rowDoubleClicked, this,
            [&guia](int row) { guarded([&] { guia.DBGridGuia1PendentesDblClick(row); }); });
    connect(DBGridGuia1Impressos, &QueueGrid::rowDoubleClicked, this,
            [&guia](int row) { guarded([&] { guia.DBGridGuia1ImpressosDblClick(row); }); });
}
