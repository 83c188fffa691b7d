#include "QueueGrid.h"

#include "AppFonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

QueueGrid::QueueGrid(QList<ResultSetModel::Column> columns, QWidget *parent, QString keyField)
    : QTableView(parent), m_model(new ResultSetModel(std::move(columns), this)), m_keyField(std::move(keyField))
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

QString QueueGrid::keyOf(int row) const
{
    const ResultSet &rows = m_model->result();
    if (row < 0 || row >= rows.rowCount() || !rows.hasColumn(m_keyField))
        return {};
    return rows.text(row, m_keyField);
}

int QueueGrid::rowOf(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (keyOf(row) == key)
            return row;
    return -1;
}

void QueueGrid::setResult(const ResultSet &result)
{
    // What the person sees before the refill: the current entry and the
    // entry at the top of the view.
    const QString topKey = keyOf(rowAt(0));
    const int scrolled = verticalScrollBar()->value();

    m_refilling = true;
    m_model->setResult(result);
    stretchLastColumn();
    updateGeometries();
    int row = rowOf(m_currentKey);
    if (row < 0 && (m_chosen || m_chosenLeft)) {
        // The chosen entry left the list (printed, or another day chosen).
        m_chosen = false;
        m_chosenLeft = true;
        m_currentKey.clear();
        selectionModel()->clear();
    } else {
        if (row < 0 && m_model->rowCount() > 0)
            row = 0;
        if (row >= 0) {
            setCurrentIndex(m_model->index(row, 0));
            m_currentKey = keyOf(row);
        } else {
            m_currentKey.clear();
        }
    }
    const int top = rowOf(topKey);
    if (top >= 0)
        scrollTo(m_model->index(top, 0), QAbstractItemView::PositionAtTop);
    else
        verticalScrollBar()->setValue(scrolled);
    m_refilling = false;
}

void QueueGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_refilling)
        return;
    m_currentKey = current.isValid() ? keyOf(current.row()) : QString();
    m_chosen = current.isValid();
    m_chosenLeft = false;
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
