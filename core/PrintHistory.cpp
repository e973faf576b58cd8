/*
 * Searches and empties the print history table dayinlog. search() rebuilds the given query each
 * time, and clear() runs through the borrowed command.
 */
#include "core/PrintHistory.h"

#include "platform/data/TFDCommand.h"
#include "platform/data/TFDQuery.h"

PrintHistory::PrintHistory(TFDCommand &command) : m_command(command) {}

void PrintHistory::search(TFDQuery &query, const QString &text)
{
    query.Close();
    query.SQL.Clear();
    query.SQL.Add(QStringLiteral("select * from dayinlog where shname like '%'||:x||'%' or address like '%'||:x||'%' "
                                 "or shname1 like '%'||:x||'%' or address1 like '%'||:x||'%'"));
    // The one named parameter :x serves all four conditions, so the text is bound once.
    query.ParamByName(QStringLiteral("x")).setAsString(text);
    query.Open();
}

void PrintHistory::clear()
{
    m_command.CommandText.Clear();
    m_command.CommandText.Add(QStringLiteral("delete  from  dayinlog "));
    m_command.Execute();
}
