/*
 * Points a connection at an SQLite file with a password, clearing earlier parameters first, and
 * reads one value: scalar opens a query and returns its first field.
 */
#include "support/TestDatabase.h"

#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"

namespace TestDatabase {

void use(TFDConnection &conn, const QString &file, const QString &key)
{
    conn.Params.Clear();
    conn.Params.Add(QStringLiteral("DriverID=SQLite"));
    conn.Params.Add(QStringLiteral("Database=") + file);
    conn.Params.Add(QStringLiteral("Password=") + key);
}

QVariant scalar(TFDConnection &conn, const QString &sql)
{
    TFDQuery q;
    q.setConnection(&conn);
    q.Open(sql);
    return q.Fields(0).Value();
}

} // namespace TestDatabase
