#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTableView;
class TFDGridModel;
class TFDQuery;

// Binds a table view to a query as a data-bound grid: the view shows the
// query's rows through a TFDGridModel, applies the column widths that code
// sets on the model (0 hides a column), keeps the view's current row and
// the query's cursor together in both directions, and reads the selected
// rows as positions in the dataset. The link belongs to the view. The view
// shows the rows the query has read and reads more as it scrolls on; a jump
// to the end (Ctrl+End) moves the query to its last row, which reads the rest.
class TDBGridLink : public QObject
{
    Q_OBJECT
public:
    TDBGridLink(QTableView *view, TFDQuery *query);

    TFDGridModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // The selected rows as 0-based positions in the dataset, in ascending order.
    QList<int> SelectedRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyWidth(int column);
    void applyWidths();
    void followCursor();
    void currentRowChanged(int row);

    QTableView *m_view;
    // Gone once the query is destroyed: the model tells the view so while
    // the query is being destroyed.
    QPointer<TFDQuery> m_query;
    TFDGridModel *m_model;
    bool m_syncing = false;
    bool m_headerWasBlocked = false;
};
