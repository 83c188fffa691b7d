/*
 * Builds queue 1's tab from the QueuePage helpers and wires it to a Guia1. The upper panel holds
 * the pending day, the automatic-print box, a status line, the earlier-pending notice and the
 * pending grid. The lower panel holds the printed-days range and its grid. Controls write the
 * queue's fields as they change, and the queue's pendentesChanged and anterioresChanged signals
 * refill the grid and the notice. The lambdas hold the Guia1 by reference, so it must outlive the
 * page.
 */
#include "Guia1Page.h"

#include "ClickableLabel.h"
#include "ControlStyle.h"
#include "queue/Guia1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Both grids share these columns. Their count, 3, is also the index of the failure column that
// pendingColumns appends, which the constructor and each refill hide or show.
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

Guia1Page::Guia1Page(Guia1 &guia, QWidget *parent) : QueuePage(1, parent)
{
    // Two rows of half the height each: pending entries above, printed below.
    QVBoxLayout *panel5Layout = addPanel(1);
    QWidget *panel5 = panel5Layout->parentWidget();
    auto *pendentes = ControlStyle::groupBox(QStringLiteral("Pendentes"), 46, panel5);
    QHBoxLayout *pendentesLayout = pendingRow(pendentes);
    DtGuia1RegPendentes = ControlStyle::datePicker(pendentes);
    CBoxGuia1PrintAuto = ControlStyle::checkBox(QStringLiteral("Bandeli"), pendentes);
    pendentesLayout->addWidget(DtGuia1RegPendentes);
    pendentesLayout->addStretch();
    pendentesLayout->addWidget(CBoxGuia1PrintAuto, 0, Qt::AlignRight | Qt::AlignVCenter);
    DBGridGuia1Pendentes = new QueueGrid(pendingColumns, panel5);
    // The failure column starts hidden; a refill shows it only when some row has a failure text.
    DBGridGuia1Pendentes->setColumnHidden(int(listColumns.size()), true);
    LblGuia1Situacao = statusLine(panel5);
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

    QVBoxLayout *panel3Layout = addPanel(1);
    QWidget *panel3 = panel3Layout->parentWidget();
    QGroupBox *impressos = printedDays(panel3);
    DtGuia1RegImpressos1 = m_printedFirst;
    DtGuia1RegImpressos2 = m_printedLast;
    DBGridGuia1Impressos = printedGrid(listColumns, panel3);
    panel3Layout->addWidget(impressos);
    panel3Layout->addWidget(DBGridGuia1Impressos, 1);

    // The printer line and the preview banner are the base's own widgets; these members only alias
    // them.
    LblGuia1Impressora = m_printerLine;
    LblGuia1Preview = m_previewBanner;

    bindQueue(guia, DtGuia1RegPendentes, &Guia1::DtGuia1RegPendentes, &Guia1::DtGuia1RegImpressos1,
              &Guia1::DtGuia1RegImpressos2, &Guia1::DBGridGuia1ImpressosDblClick);
    // Only the box writes here: a change to the queue's field is not shown back on the box.
    connect(CBoxGuia1PrintAuto, &QCheckBox::toggled, this, [&guia](bool on) { guia.CBoxGuia1PrintAuto = on; });
    connect(&guia, &Guia1::pendentesChanged, this, [this, &guia] {
        const ResultSet &rows = guia.pendentes();
        // The column takes room from the narrow window only while it says something.
        bool failed = false;
        // The loop stops at the first row with a non-empty failure text. When the result has no
        // such column, the loop never runs and the column stays hidden. For example, texts "", ""
        // and "cancelado" set failed on the third row.
        for (int row = 0; row < rows.rowCount() && !failed && rows.hasColumn(PrintFailures::columnName); ++row)
            failed = !rows.text(row, PrintFailures::columnName).isEmpty();
        // The column is hidden or shown before setResult, because QueueGrid::setResult stretches
        // the last column that is visible at that moment.
        DBGridGuia1Pendentes->setColumnHidden(int(listColumns.size()), !failed);
        DBGridGuia1Pendentes->setResult(rows);
    });
    connect(&guia, &Guia1::anterioresChanged, this, [this, &guia] {
        const EarlierPending &anteriores = guia.anteriores();
        // A count of 0 hides the notice, though its text is still rewritten below.
        LblGuia1Anteriores->setVisible(anteriores.count > 0);
        // Exactly one entry gets the singular wording. Otherwise the count comes first, so a count
        // of 3 gives "3 pendentes de dias anteriores (desde …)", with the oldest day as
        // dd/MM/yyyy.
        LblGuia1Anteriores->setText(
            anteriores.count == 1
                ? QStringLiteral("1 pendente de dias anteriores (desde %1): clique para ver")
                      .arg(anteriores.oldestDay.toString(QStringLiteral("dd/MM/yyyy")))
                : QStringLiteral("%1 pendentes de dias anteriores (desde %2): clique para ver")
                      .arg(anteriores.count)
                      .arg(anteriores.oldestDay.toString(QStringLiteral("dd/MM/yyyy"))));
    });
    connect(LblGuia1Anteriores, &ClickableLabel::clicked, this, [this, &guia] {
        // An invalid oldest day leaves the picker alone. Otherwise the date goes to the pending
        // picker that bindQueue tied to the queue.
        if (guia.anteriores().oldestDay.isValid())
            DtGuia1RegPendentes->setDate(guia.anteriores().oldestDay);
    });
    // QueueGrid emits this on a left double-click and on Enter, Return or Space, with the current
    // row, or -1 when there is none.
    connect(DBGridGuia1Pendentes, &QueueGrid::rowDoubleClicked, this,
            [&guia](int row) { guarded([&] { guia.DBGridGuia1PendentesDblClick(row); }); });
}
