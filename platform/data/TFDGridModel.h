#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

class TFDQuery;

// The rows of a query as a table for an item view, the way a data-bound grid
// shows its dataset: it follows the query as it opens, closes, gains, loses
// and changes rows, and is empty while the query is closed. Column titles
// and widths are set by code after each opening; every opening drops them,
// so the field names show as titles again until code sets its own. A width
// of 0 hides the column. The values are read from the query when the view
// asks for them, so only the rows on screen cost anything.
class TFDGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TFDGridModel(TFDQuery *query, QObject *parent = nullptr);

    TFDQuery *query() const { return m_query; }

    void setColumnTitle(int column, const QString &title);
    QString columnTitle(int column) const;          // the field name unless set
    void setColumnWidth(int column, int width);     // 0 hides the column
    int columnWidth(int column) const;              // -1 while unset

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A column's width was set, or the columns were rebuilt (column -1).
    void columnWidthChanged(int column);
    // Reading more rows for the view failed; the rows read so far stay.
    void fetchFailed(const QString &message);

private:
    void reset(bool opening);
    void beginChange();
    void endChange();
    QPointer<TFDQuery> m_query;
    QStringList m_titles;     // per column; a null string while unset
    QVector<int> m_widths;
    bool m_resetting = false;
    int m_changing = 0;
};
