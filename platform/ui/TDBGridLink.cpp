#include "platform/ui/TDBGridLink.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "platform/ui/Guard.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

TDBGridLink::TDBGridLink(QTableView *view, TFDQuery *query)
    : QObject(view), m_view(view), m_query(query), m_model(new TFDGridModel(query, this))
{
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Thousands of rows of one line each: a fixed row height keeps
    // scrolling and opening independent of the row count.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(m_model, &TFDGridModel::columnWidthChanged, this, &TDBGridLink::applyWidth);
    // While the model resets, the column header's count change would lay
    // the grid out at once, measuring the row header over the rows it is
    // about to drop; the row header's own reset then drops that measure,
    // and the layout the cursor's row asks for measures it again. The grid
    // is laid out once, after both headers have their new sections.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_headerWasBlocked = m_view->horizontalHeader()->blockSignals(true); });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { m_view->horizontalHeader()->blockSignals(m_headerWasBlocked); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGridLink::followCursor);
    connect(m_query, &TFDQuery::afterScroll, this, &TDBGridLink::followCursor);
    connect(m_query, &TFDQuery::dataSetChanged, this, &TDBGridLink::followCursor);
    // Rows the view reads as it scrolls: a failure is shown once the view
    // is done with its layout.
    connect(m_model, &TFDGridModel::fetchFailed, this,
            [](const QString &message) { Guard::run([&] { throw EDatabaseError(message); }); },
            Qt::QueuedConnection);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { currentRowChanged(current.row()); });
    m_view->installEventFilter(this);
}

// The view's own jump to the end stops at the last row read so far; the
// query's reads every row, and the view follows the cursor there.
bool TDBGridLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::MoveToEndOfDocument)
        && m_query && m_query->Active() && !m_query->SourceEOF()) {
        bool moved = false;
        Guard::run([&] {
            m_query->Last();
            moved = true;
        });
        return !moved;
    }
    return QObject::eventFilter(watched, event);
}

void TDBGridLink::applyWidth(int column)
{
    if (column < 0) {
        applyWidths();
        return;
    }
    const int w = m_model->columnWidth(column);
    if (w == 0) {
        m_view->setColumnHidden(column, true);
    } else {
        m_view->setColumnHidden(column, false);
        if (w > 0)
            m_view->setColumnWidth(column, w);
    }
}

void TDBGridLink::applyWidths()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_view->setColumnHidden(c, false);
        m_view->setColumnWidth(c, m_view->horizontalHeader()->defaultSectionSize());
        applyWidth(c);
    }
}

// The query's cursor moved: the view's current row goes with it.
void TDBGridLink::followCursor()
{
    if (m_syncing || !m_query || !m_query->Active())
        return;
    const int row = m_query->RecNo();
    const QModelIndex cur = m_view->currentIndex();
    if (row < 0 || row >= m_model->rowCount() || (cur.isValid() && cur.row() == row))
        return;
    m_syncing = true;
    int col = cur.isValid() ? cur.column() : 0;
    while (col < m_model->columnCount() - 1 && m_view->isColumnHidden(col))
        ++col;
    const QModelIndex idx = m_model->index(row, col);
    // In a grid where the user picks several rows, the picks are the user's
    // alone: the cursor moves the current row and selects nothing.
    const bool picking = m_view->selectionMode() == QAbstractItemView::ExtendedSelection
                         || m_view->selectionMode() == QAbstractItemView::MultiSelection;
    m_view->selectionModel()->setCurrentIndex(
        idx, picking ? QItemSelectionModel::NoUpdate
                     : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

// The user moved to another row: the query's cursor goes with it. Moving
// posts a pending edit; when that fails the error is shown and the view
// goes back to the row the cursor stayed on.
void TDBGridLink::currentRowChanged(int row)
{
    if (m_syncing || row < 0 || !m_query || !m_query->Active() || row == m_query->RecNo())
        return;
    m_syncing = true;
    bool moved = false;
    Guard::run([&] {
        m_query->setRecNo(row);
        moved = true;
    });
    m_syncing = false;
    if (!moved)
        QMetaObject::invokeMethod(this, &TDBGridLink::followCursor, Qt::QueuedConnection);
}

// Read from the selection's ranges: a range of whole rows gives its rows at
// once. (The selection model's own list asks every row of every range
// against every range: a thousand picks in a long grid took most of a pick.)
QList<int> TDBGridLink::SelectedRows() const
{
    const QItemSelectionModel *selection = m_view->selectionModel();
    const int columns = m_model->columnCount();
    QList<int> rows;
    QList<int> partly;
    for (const QItemSelectionRange &range : selection->selection()) {
        if (!range.isValid() || range.parent().isValid())
            continue;
        const bool whole = range.left() == 0 && range.right() == columns - 1;
        for (int row = range.top(); row <= range.bottom(); ++row)
            (whole ? rows : partly) << row;
    }
    // Rows picked column by column count when every column is picked.
    for (int row : partly)
        if (selection->isRowSelected(row, QModelIndex()))
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
