#include "core/ScratchQuery.h"

#include "platform/data/TFDQuery.h"

bool ScratchQuery::finds(TFDQuery &q, const QString &sql, const QVariantList &values)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.setText(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Params()[i].setValue(values.at(i));
    q.Open();
    const bool found = !q.IsEmpty();
    q.Close();
    return found;
}
