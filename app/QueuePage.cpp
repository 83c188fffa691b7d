/*
 * Builds the part every queue tab shares. The constructor stacks the printer line and the preview
 * banner at the top of a column with no margins and no spacing. The protected helpers then add
 * panels below them and create the printed list's days, its grid and the status line. Those
 * helpers fill m_printedFirst, m_printedLast, m_printed and m_status, which stay null until then,
 * so bindQueue() must only run after them because it connects to those members.
 */
#include "QueuePage.h"

#include "ControlStyle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QueuePage::QueuePage(int number, QWidget *parent) : QWidget(parent), m_number(number)
{
    setObjectName(QStringLiteral("TabGuia%1").arg(number));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);

    m_printerLine = makePrinterLine(this);
    m_printerLine->setObjectName(widgetName("Impressora"));
    m_previewBanner = makePreviewBanner(this);
    m_previewBanner->setObjectName(widgetName("Preview"));
    m_rows->addWidget(m_printerLine);
    m_rows->addWidget(m_previewBanner);
}

QString QueuePage::widgetName(const char *kind) const
{
    // The number comes first and the kind second, so queue 2 with "Situacao" gives
    // "LblGuia2Situacao".
    return QStringLiteral("LblGuia%1%2").arg(m_number).arg(QLatin1String(kind));
}

QVBoxLayout *QueuePage::addPanel(int stretch)
{
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    // Panels stack below the printer line and banner in the order they are added; the two top
    // labels have no stretch, so `stretch` divides the remaining height among the panels alone.
    m_rows->addWidget(panel, stretch);
    return column;
}

QHBoxLayout *QueuePage::pendingRow(QGroupBox *group)
{
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(6, 0, 6, 2);
    return row;
}

QGroupBox *QueuePage::printedDays(QWidget *panel)
{
    auto *impressos = ControlStyle::groupBox(QStringLiteral("Impressos"), 57, panel);
    auto *row = new QHBoxLayout(impressos);
    row->setContentsMargins(6, 0, 6, 4);
    // The first day picker comes before the last one in the row; bindQueue() writes each into its
    // own queue member.
    m_printedFirst = ControlStyle::datePicker(impressos);
    m_printedLast = ControlStyle::datePicker(impressos);
    row->addWidget(m_printedFirst);
    row->addWidget(m_printedLast);
    return impressos;
}

QueueGrid *QueuePage::printedGrid(const QList<ResultSetModel::Column> &columns, QWidget *panel)
{
    m_printed = new QueueGrid(columns, panel);
    return m_printed;
}

QLabel *QueuePage::statusLine(QWidget *panel)
{
    // The line starts hidden and appears only once setQueueStatusLine() gives it text.
    m_status = makeQueueStatusLine(panel);
    m_status->setObjectName(widgetName("Situacao"));
    return m_status;
}
