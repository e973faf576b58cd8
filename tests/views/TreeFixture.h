#pragma once

#include "core/Schema.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "resources/Resources.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"
#include "support/TreeFillWait.h"

#include <QAbstractItemModelTester>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// A fresh encrypted database with its first-start rows in a temporary
// directory, a tree view and the helper on the template table.
struct TreeDb {
    TempWorkDir dir;
    TFDConnection conn;
    QTreeWidget view;
    QAbstractItemModelTester tester;
    TTreeUtils helper;

    TreeDb()
        : tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest),
          helper(&view, &conn, QStringLiteral("kuaidname"), QStringLiteral("ID"),
                 QStringLiteral("PID"), QStringLiteral("Caption"), QStringLiteral("快递"))
    {
        initResources();
        TestDatabase::use(conn, dir.file(QStringLiteral("Zelqon.db")), QStringLiteral("k"));
        Schema::create(conn);
    }

    ~TreeDb() { waitIdle(); }

    // Waits until no fill of any view is still reading.
    static bool waitIdle() { return waitTreeFillIdle(); }

    // Fills the view and waits until the nodes are built.
    bool fill()
    {
        helper.FillTree();
        return waitFilled();
    }

    bool waitFilled() { return waitTreeFilled(&view); }

    void exec(const QString &sql) { conn.ExecSQL(sql); }

    // Replaces the table's rows by n rows with ids 1..n, each below an
    // earlier row or the root, at most maxDepth levels deep.
    void makeRows(int n, int maxDepth)
    {
        conn.StartTransaction();
        exec(QStringLiteral("delete from kuaidname"));
        std::vector<int> depth(size_t(n) + 1, 0);
        quint32 seed = 12345;
        for (int id = 1; id <= n; ++id) {
            seed = seed * 1103515245u + 12345u;
            int pid = int((seed >> 8) % quint32(id));   // 0 .. id-1
            while (pid > 0 && depth[size_t(pid)] >= maxDepth)
                pid = pid / 2;
            depth[size_t(id)] = depth[size_t(pid)] + 1;
            conn.ExecSQL(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(:1,:2,:3)"),
                         {id, pid, QStringLiteral("模板%1").arg(id)});
        }
        conn.Commit();
    }

    // The rows of the table as "Id:PID:CAPTION" in id order.
    QStringList rows()
    {
        TFDQuery q;
        q.setConnection(&conn);
        q.Open(QStringLiteral("select Id, PID, CAPTION from kuaidname order by Id"));
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r)
            out << QStringLiteral("%1:%2:%3").arg(TField::textOf(q.value(r, 0)),
                                                 TField::textOf(q.value(r, 1)),
                                                 TField::textOf(q.value(r, 2)));
        return out;
    }

    // The view depth first: each node as its text and record id, the nodes
    // below it in brackets, e.g. "快递0[顺丰1[顺丰慢递2],申通3]".
    static QString shape(const QTreeWidgetItem *node)
    {
        const PNodeData d = TTreeUtils::nodeData(node);
        QString s = node->text(0) + (d ? QString::number(d->Index) : QStringLiteral("?"));
        if (d && d->Caption != node->text(0))
            s += QStringLiteral("{") + d->Caption + QStringLiteral("}");
        if (node->childCount() > 0) {
            QStringList kids;
            for (int i = 0; i < node->childCount(); ++i)
                kids << shape(node->child(i));
            s += QLatin1Char('[') + kids.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return s;
    }

    QString shape() const
    {
        QStringList tops;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            tops << shape(view.topLevelItem(i));
        return tops.join(QLatin1Char('|'));
    }

    QTreeWidgetItem *node(int index) const
    {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&view)); *it; ++it)
            if (const PNodeData d = TTreeUtils::nodeData(*it); d && d->Index == index)
                return *it;
        return nullptr;
    }

    int nodeCount() const
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&view)); *it; ++it)
            ++n;
        return n;
    }
};

// A view and a helper of their own (without the model tester, which walks
// the whole model at every change) on a table of n rows that form one
// chain: row 1 below the root, each further row below the one before.
struct DeepChain {
    TreeDb &db;
    QTreeWidget view;
    TTreeUtils helper;
    explicit DeepChain(TreeDb &d, int n)
        : db(d),
          helper(&view, &d.conn, QStringLiteral("kuaidname"), QStringLiteral("ID"),
                 QStringLiteral("PID"), QStringLiteral("Caption"), QStringLiteral("快递"))
    {
        db.conn.StartTransaction();
        db.exec(QStringLiteral("delete from kuaidname"));
        for (int id = 1; id <= n; ++id)
            db.conn.ExecSQL(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(:1,:2,:3)"),
                            {id, id - 1, QStringLiteral("链%1").arg(id)});
        db.conn.Commit();
    }
    bool fill()
    {
        helper.FillTree();
        return waitTreeFilled(&view, 60000);
    }
    // The node at this depth below the root (the root is depth 0).
    QTreeWidgetItem *at(int depth) const
    {
        QTreeWidgetItem *n = view.topLevelItem(0);
        for (int i = 0; n && i < depth; ++i)
            n = n->childCount() > 0 ? n->child(0) : nullptr;
        return n;
    }
};
