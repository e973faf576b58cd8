#pragma once

#include <QString>

class TFDCommand;
class TFDQuery;

// The print history dayinlog: the rows "清空" moved out of the print lists
// (PrintList::moveToHistory), searched by name and address, and cleared.
// A history row goes back into a list through PrintList::putBack.
class PrintHistory
{
public:
    explicit PrintHistory(TFDCommand &command);

    // Opens 'query' (the history grid's) on the rows whose recipient or
    // sender name or address contains 'text' ("%" and "_" in it are
    // wildcards, a NULL never matches), in the table's order. The query is
    // closed first: when the open fails it stays closed.
    void search(TFDQuery &query, const QString &text);
    // Deletes every history row.
    void clear();

private:
    TFDCommand &m_command;
};
