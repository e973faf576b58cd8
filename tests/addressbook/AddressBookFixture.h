#pragma once

#include "addressbook/Tkehuweihu.h"
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <QVariant>

// The address book over a real encrypted database in a fresh directory,
// with the login and data windows it stands on and scripted dialogs.
struct AddressBookFixture {
    TempWorkDir dir;
    ScriptedDialogs dialogs;

    AddressBookFixture()
    {
        login = new Tlogin;
        TestDatabase::use(*conn(), QStringLiteral("Zelqon.db"), QStringLiteral("840729"));
        Schema::create(*conn());
        kehuweihu = new Tkehuweihu;
        shuju = new Tshuju;
        Tshuju::setIniFileName(dir.file(QStringLiteral("zelqon.ini")));
        // The first-start rows are not wanted here.
        conn()->ExecSQL(QStringLiteral("delete from kehu"));
        conn()->ExecSQL(QStringLiteral("delete from kehuaddress"));
    }

    ~AddressBookFixture()
    {
        Tshuju::setIniFileName(QString());
        delete kehuweihu;
        kehuweihu = nullptr;
        delete shuju;
        shuju = nullptr;
        delete login;
        login = nullptr;
    }

    static TFDConnection *conn() { return login->FDConnection1; }

    static qlonglong contact(const QString &name, int ty)
    {
        conn()->ExecSQL(QStringLiteral("insert into kehu (ty, Name) values(:1, :2)"), {ty, name});
        return TestDatabase::scalar(*conn(), QStringLiteral("select last_insert_rowid()")).toLongLong();
    }

    // An address with the person's name and the street; the other columns
    // are derived from them.
    static qlonglong address(const QVariant &owner, const QString &person, const QString &street)
    {
        conn()->ExecSQL(QStringLiteral("insert into kehuaddress (kehuID, shname, gongsi, diqu, youbian, phone, TEL, "
                                       "address, beizu) values(:1, :2, :3, :4, :5, :6, :7, :8, :9)"),
                        {owner, person, person + QStringLiteral("公司"), QStringLiteral("北京"),
                         QStringLiteral("100000"), QStringLiteral("13800000000"), QStringLiteral("010-1234"), street,
                         QStringLiteral("备注")});
        return TestDatabase::scalar(*conn(), QStringLiteral("select last_insert_rowid()")).toLongLong();
    }

    static QVariant scalar(const QString &sql) { return TestDatabase::scalar(*conn(), sql); }

    // The rows of a statement, each as its values joined by '|'.
    static QStringList rows(const QString &sql)
    {
        TFDQuery q;
        q.setConnection(conn());
        q.Open(sql);
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList v;
            for (int i = 0; i < q.FieldCount(); ++i)
                v << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
            out << v.join(QLatin1Char('|'));
        }
        return out;
    }
};
