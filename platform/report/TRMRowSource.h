#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class TFDQuery;
class TRMPreparedReport;

// Where the bands of one layout of a prepared report take their values while
// the rows are still in their data set: the bands keep only a row number,
// and the values are read from the data set when they are drawn. When the
// data set is about to change (closed, reopened, a row added, removed or
// posted) the report first copies the values of those bands, so it always
// shows the rows as they were when it was prepared.
class TRMRowSource : public QObject
{
    Q_OBJECT
public:
    TRMRowSource(TRMPreparedReport *owner, TFDQuery *query, std::vector<int> columns);

    TFDQuery *query() const;
    int slotCount() const { return int(m_columns.size()); }
    // The value of a slot in a row; empty for a column that is not there.
    QString value(int row, int slot) const;
    void setOwner(TRMPreparedReport *owner) { m_owner = owner; }
    // No longer follows the data set's changes.
    void detach();

private:
    void aboutToChange();

    TRMPreparedReport *m_owner;
    QPointer<TFDQuery> m_query;
    std::vector<int> m_columns;   // per slot; -1: nothing
};
