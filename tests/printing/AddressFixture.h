#pragma once

#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"

#include <QStringList>
#include <QVariant>

// Rows for the address book and the print lists, written the way the
// address book and the designer write them.
namespace AddressFixture {

inline QStringList recipientColumns()
{
    return {"收件人姓名", "收件人邮编", "收件人单位", "收件人地区", "收件人手机", "收件人电话", "收件人地址"};
}

inline QStringList senderColumns()
{
    return {"寄件人姓名", "寄件人邮编", "寄件人单位", "寄件人地区", "寄件人手机", "寄件人电话", "寄件人地址"};
}

inline QStringList standardColumns()
{
    return recipientColumns() + senderColumns();
}

// A contact of kind ty (0 recipient, 1 sender; a null QVariant for none);
// its Id.
inline qlonglong addContact(TFDConnection &conn, const QVariant &ty, const QString &name)
{
    conn.ExecSQL(QStringLiteral("insert into kehu (ty, Name) values(:1, :2)"), {ty, name});
    TFDQuery q;
    q.setConnection(&conn);
    q.Open(QStringLiteral("select last_insert_rowid()"));
    return q.Fields(0).AsInteger();
}

// An address of the contact 'owner' (a null QVariant for an address of no
// contact): shname, youbian, gongsi, diqu, phone, TEL, address, beizu. A
// null QVariant in 'values' leaves that column NULL.
inline qlonglong addAddress(TFDConnection &conn, const QVariant &owner, const QVariantList &values)
{
    QVariantList all{owner};
    all += values;
    while (all.size() < 9)
        all << QVariant();
    conn.ExecSQL(QStringLiteral("insert into kehuaddress (kehuID, shname, youbian, gongsi, diqu, phone, TEL, "
                                "address, beizu) values(:1,:2,:3,:4,:5,:6,:7,:8,:9)"),
                 all);
    TFDQuery q;
    q.setConnection(&conn);
    q.Open(QStringLiteral("select last_insert_rowid()"));
    return q.Fields(0).AsInteger();
}

// The print list of template n with these columns, made as the designer
// makes it, with one placed element per column.
inline void makeList(TFDConnection &conn, int n, const QStringList &columns)
{
    const QString table = QStringLiteral("a%1").arg(n);
    conn.ExecSQL(QStringLiteral("CREATE TABLE '%1' (Id integer PRIMARY KEY AUTOINCREMENT )").arg(table));
    int k = 0;
    for (const QString &c : columns) {
        TFDQuery q;
        q.setConnection(&conn);
        q.SQL.setText(QStringLiteral("select Id, leixin from mocan where biaoti = :b"));
        q.ParamByName(QStringLiteral("b")).setAsString(c);
        q.Open();
        QVariant mocanid, leixin(0);
        if (q.RecordCount() > 0) {
            mocanid = q.Fields(0).Value();
            leixin = q.Fields(1).Value();
        } else {
            conn.ExecSQL(QStringLiteral("insert into mocan ( biaoti,zhuangtai,leixin,moren) values(:1, :2,:3,:4)"),
                         {c, 0, 0, QStringLiteral("0")});
            TFDQuery id;
            id.setConnection(&conn);
            id.Open(QStringLiteral("select last_insert_rowid()"));
            mocanid = id.Fields(0).Value();
        }
        conn.ExecSQL(QStringLiteral("insert into kuaidican (mocanid, KID, moren, biaoti, top, left, heigh, widt, "
                                    "leixin) values(:1,:2,:3,:4,:5,:6,:7,:8,:9)"),
                     {mocanid, n, 1, c, 10 + (k % 10) * 30, 10 + (k / 10) * 125, 28, 120, leixin});
        conn.ExecSQL(QStringLiteral("alter table  '%1'  add %2 varchar(100)").arg(table, c));
        ++k;
    }
}

// The rows of a table as lines of its columns' texts joined by '|', NULL
// shown as "<null>", in Id order.
inline QStringList rows(TFDConnection &conn, const QString &table, const QStringList &columns)
{
    TFDQuery q;
    q.setConnection(&conn);
    QStringList cols;
    for (const QString &c : columns)
        cols << QLatin1Char('[') + c + QLatin1Char(']');
    q.Open(QStringLiteral("select %1 from [%2] order by Id").arg(cols.join(QLatin1Char(',')), table));
    QStringList out;
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.FieldCount(); ++c) {
            const QVariant v = q.value(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>") : TField::textOf(v));
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

inline qlonglong count(TFDConnection &conn, const QString &table)
{
    TFDQuery q;
    q.setConnection(&conn);
    q.Open(QStringLiteral("select count(*) from [%1]").arg(table));
    return q.Fields(0).AsInteger();
}

} // namespace AddressFixture
