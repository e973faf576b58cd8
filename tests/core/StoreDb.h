#pragma once

#include "core/Schema.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <QVariantList>

// A fresh encrypted database with its first-start rows, and a scratch
// query, a column query and a command on it, as the data window has them.
struct StoreDb {
    TempWorkDir dir;
    TFDConnection conn;
    TFDQuery scratch;
    TFDQuery columnQuery;
    TFDCommand command;

    StoreDb()
    {
        TestDatabase::use(conn, dir.file(QStringLiteral("Zelqon.db")), QStringLiteral("k"));
        Schema::create(conn);
        scratch.setConnection(&conn);
        columnQuery.setConnection(&conn);
        command.setConnection(&conn);
    }

    void exec(const QString &sql, const QVariantList &values = {}) { conn.ExecSQL(sql, values); }
    QVariant scalar(const QString &sql) { return TestDatabase::scalar(conn, sql); }
    qlonglong count(const QString &table)
    {
        return scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
    }
    bool tableExists(const QString &name)
    {
        TFDQuery q;
        q.setConnection(&conn);
        q.SQL.setText(QStringLiteral("select count(*) from sqlite_master where type='table' and name=:1"));
        q.ParamByName(QStringLiteral("1")).setAsString(name);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    }
    // Every row of a statement, each as its values' texts (NULL as a null
    // string).
    QList<QStringList> rows(const QString &sql)
    {
        TFDQuery q;
        q.setConnection(&conn);
        q.Open(sql);
        QList<QStringList> out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int c = 0; c < q.FieldCount(); ++c)
                row << (q.Fields(c).IsNull() ? QString() : q.Fields(c).AsString());
            out << row;
        }
        return out;
    }
    // A list table with the given columns after Id, in this order.
    void makeList(int n, const QStringList &columns)
    {
        QString sql = QStringLiteral("create table a%1 (Id integer PRIMARY KEY AUTOINCREMENT").arg(n);
        for (const QString &c : columns)
            sql += QStringLiteral(", \"%1\" varchar(100)").arg(c);
        exec(sql + QLatin1Char(')'));
    }
};
