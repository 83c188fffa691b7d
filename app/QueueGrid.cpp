#include "QueueGrid.h"

#include "AppFonts.h"

#include <QHeaderView>
#include <QKeyEvent>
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
    // The columns take what their titles and values need and the last one
    // the rest: a narrow window shows every title whole and no horizontal
    // scroll bar, empty or not.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setMinimumSectionSize(24);
    stretchLastColumn();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalHeader()->setHighlightSections(false);
    setFont(AppFonts::tahoma(11));
    setWordWrap(false);
    // Tab and Shift+Tab leave the grid for the next control; the arrows
    // move between rows.
    setTabKeyNavigation(false);
}

void QueueGrid::stretchLastColumn()
{
    // The last column takes what is left, never more: a long value there
    // (a failure's reason) is cut and shown whole in its tooltip. A reset
    // of the model forgets it, so it is set again after each.
    for (int column = m_model->columnCount() - 1; column >= 0; --column) {
        if (!isColumnHidden(column)) {
            horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
            break;
        }
    }
}

void QueueGrid::setResult(const ResultSet &result)
{
    m_model->setResult(result);
    stretchLastColumn();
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

void QueueGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter, Return or Space on a row does what a double-click does.
    const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!modified
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        emit rowDoubleClicked(currentRow());
        return;
    }
    QTableView::keyPressEvent(event);
}
