/*
 * Reads a layout's bound values from a query's fetched rows by slot, each slot mapping to one
 * column. Every signal the query sends before its rows change goes to aboutToChange, which asks
 * the owning report to copy the values first.
 */
#include "platform/report/TRMRowSource.h"

#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/report/TRMPreparedReport.h"

TRMRowSource::TRMRowSource(TRMPreparedReport *owner, TFDQuery *query, std::vector<int> columns)
    : m_owner(owner), m_query(query), m_columns(std::move(columns))
{
    connect(query, &TFDQuery::beforeOpen, this, &TRMRowSource::aboutToChange);
    connect(query, &TFDQuery::beforeClose, this, &TRMRowSource::aboutToChange);
    connect(query, &TFDQuery::rowAboutToBeInserted, this, &TRMRowSource::aboutToChange);
    connect(query, &TFDQuery::rowAboutToBeRemoved, this, &TRMRowSource::aboutToChange);
    connect(query, &TFDQuery::rowAboutToChange, this, &TRMRowSource::aboutToChange);
    connect(query, &TFDQuery::rowsAboutToBeFetched, this, &TRMRowSource::aboutToChange);
}

QString TRMRowSource::value(int row, int slot) const
{
    // No query or a slot out of range reads as empty.
    if (!m_query || slot < 0 || slot >= slotCount())
        return QString();
    const int column = m_columns[size_t(slot)];
    // A -1 column, a row not yet fetched, or a column past the query's fields reads as empty.
    if (column < 0 || row < 0 || row >= m_query->FetchedCount() || column >= m_query->FieldCount())
        return QString();
    return TField::textOf(m_query->value(row, column));
}

void TRMRowSource::aboutToChange()
{
    // With no owner, the change passes without copying.
    if (m_owner)
        m_owner->keepValues(this);
}

void TRMRowSource::detach()
{
    // Drops every connection from the query to this source.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
}

TFDQuery *TRMRowSource::query() const
{
    return m_query.data();
}
