#include "QueueGrid.h"

#include "AppFonts.h"

#include <QHeaderView>
#include <QMouseEvent>

QueueGrid::QueueGrid(QList<ResultSetModel::Column> columns, QWidget *parent)
    : QTableView(parent), m_model(new ResultSetModel(std::move(columns), this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    viewport()->setCursor(Qt::PointingHandCursor);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setFont(AppFonts::tahoma(11));
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setFont(AppFonts::tahoma(11));
    setWordWrap(false);
}

void QueueGrid::setResult(const ResultSet &result)
{
    m_model->setResult(result);
    resizeColumnsToContents();
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
}

int QueueGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void QueueGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit rowDoubleClicked(currentRow());
}
