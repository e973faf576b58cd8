#include "core/ScratchQuery.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"

#include <mutex>

bool ScratchQuery::finds(TFDQuery &q, const QString &sql, const QVariantList &values)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.setText(sql);
    for (int i = 0; i < values.size(); ++i)
        q.Params()[i].setValue(values.at(i));
    // The query is left closed with the statement and its values; the
    // look-up itself steps the connection's kept statement to its first row
    // only, without reading a result set into the query.
    TFDConnection *conn = q.Connection();
    if (!conn)
        throw EDatabaseError(QStringLiteral("查询没有连接"));
    std::lock_guard<std::recursive_mutex> lock(conn->mutex());
    const std::shared_ptr<SqlStatement> st = conn->statement(sql);
    ResetOnExit reset(*st);
    q.Params().bindTo(*st);
    return st->step();
}
