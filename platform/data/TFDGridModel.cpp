/*
 * Presents a query's rows to Qt item views as a flat table model. The constructor turns each query
 * notification into the model's matching begin/end calls, so views follow every open, close,
 * insert, removal and fetched piece. reset sizes the per-column titles and widths to the field
 * count after an opening, or empties them after a close. While a reset is pending or the query is
 * closed, both counts read zero. fetchMore reads further rows on demand and waits while the
 * m_changing counter shows a change still in progress.
 */
#include "platform/data/TFDGridModel.h"

#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"

#include <QSize>
#include <exception>

TFDGridModel::TFDGridModel(TFDQuery *query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
    // Every change arrives on the thread that changes the query, which is
    // the interface thread; the connections are direct so that the brackets
    // around a change hold.
    connect(query, &TFDQuery::beforeOpen, this, [this] { beginChange(); beginResetModel(); m_resetting = true; });
    // afterOpen finishes the reset that beforeOpen began and rebuilds the columns from the new
    // field count.
    connect(query, &TFDQuery::afterOpen, this, [this] { reset(true); });
    connect(query, &TFDQuery::beforeClose, this, [this] { beginChange(); beginResetModel(); m_resetting = true; });
    connect(query, &TFDQuery::afterClose, this, [this] { reset(false); });
    connect(query, &TFDQuery::rowAboutToBeInserted, this, [this](int row) { beginChange(); beginInsertRows({}, row, row); });
    connect(query, &TFDQuery::rowInserted, this, [this](int) { endInsertRows(); endChange(); });
    connect(query, &TFDQuery::rowAboutToBeRemoved, this, [this](int row) { beginChange(); beginRemoveRows({}, row, row); });
    connect(query, &TFDQuery::rowRemoved, this, [this](int) { endRemoveRows(); endChange(); });
    connect(query, &TFDQuery::rowsAboutToBeFetched, this,
            [this](int first, int last) { beginChange(); beginInsertRows({}, first, last); });
    connect(query, &TFDQuery::rowsFetched, this, [this](int, int) { endInsertRows(); endChange(); });
    connect(query, &TFDQuery::rowChanged, this, [this](int row) {
        if (columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(query, &TFDQuery::dataSetChanged, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    // opening is false here, so the model ends with no columns. If no reset is pending, reset
    // opens its own bracket first.
    connect(query, &QObject::destroyed, this, [this] { reset(false); });
}

// A change of the rows lasts from its beginning until every listener has
// heard of its end. A listener that asks for more rows meanwhile is answered
// after it, so that no listener sees a second change begin inside the first.
void TFDGridModel::beginChange()
{
    ++m_changing;
}

void TFDGridModel::endChange()
{
    --m_changing;
}

void TFDGridModel::reset(bool opening)
{
    // For example, opening a query with 3 fields gives three null titles and widths {-1,-1,-1},
    // while a close gives none.
    const int cols = opening && m_query ? m_query->FieldCount() : 0;
    m_titles = QStringList();
    for (int i = 0; i < cols; ++i)
        m_titles << QString();
    m_widths = QVector<int>(cols, -1);
    // A reset that no beforeOpen or beforeClose preceded has no open bracket. One is opened here
    // so that every end call has its begin.
    if (!m_resetting) {
        beginChange();
        beginResetModel();
    }
    // Cleared before endResetModel, so views that re-read the counts during the end see the new
    // columns rather than zero.
    m_resetting = false;
    endResetModel();
    endChange();
    // A column of -1 tells listeners that every width was rebuilt.
    emit columnWidthChanged(-1);
}

void TFDGridModel::setColumnTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_titles.size())
        return;
    // A null title means unset and falls back to the field name, so a null argument is stored as
    // empty to keep a blank title.
    m_titles[column] = title.isNull() ? QStringLiteral("") : title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString TFDGridModel::columnTitle(int column) const
{
    if (column < 0 || column >= m_titles.size())
        return QString();
    if (!m_titles.at(column).isNull())
        return m_titles.at(column);
    return m_query ? m_query->fieldName(column) : QString();
}

void TFDGridModel::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_widths.size())
        return;
    m_widths[column] = width;
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnWidthChanged(column);
}

int TFDGridModel::columnWidth(int column) const
{
    return column >= 0 && column < m_widths.size() ? m_widths.at(column) : -1;
}

int TFDGridModel::rowCount(const QModelIndex &parent) const
{
    // m_resetting keeps the count at zero between beforeOpen or beforeClose and reset, so a view
    // never reads the old rows mid-reset.
    if (parent.isValid() || !m_query || m_resetting || !m_query->Active())
        return 0;
    // Only the rows already in memory are counted. canFetchMore lets the view ask for the rest.
    return m_query->FetchedCount();
}

bool TFDGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query && !m_resetting && m_query->Active() && !m_query->SourceEOF();
}

void TFDGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // A request made inside an open change, such as during endInsertRows, is queued on the event
    // loop. Its own bracket then never nests inside the current one.
    if (m_changing > 0) {
        QMetaObject::invokeMethod(this, [this] { fetchMore({}); }, Qt::QueuedConnection);
        return;
    }
    // The view asks while it lays itself out or scrolls: an error must not
    // escape into it.
    try {
        // The rowsAboutToBeFetched and rowsFetched signals from this call arrive directly and add
        // the new rows.
        m_query->FetchNext();
    } catch (const std::exception &e) {
        emit fetchFailed(QString::fromUtf8(e.what()));
    }
}

int TFDGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || m_resetting)
        return 0;
    // The widths vector has one entry per column, as sized by reset.
    return int(m_widths.size());
}

QVariant TFDGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const TFDQuery::State st = m_query->state();
    // While a row is being edited or inserted, the row under the cursor shows the unposted buffer
    // rather than the stored values.
    if ((st == TFDQuery::dsInsert || st == TFDQuery::dsEdit) && index.row() == m_query->RecNo())
        return TField::textOf(m_query->currentValue(index.column()));
    return TField::textOf(m_query->value(index.row(), index.column()));
}

QVariant TFDGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles are custom. Vertical headers go to the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        if (role == Qt::DisplayRole)
            return columnTitle(section);
        return QVariant();
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
