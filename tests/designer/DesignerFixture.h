/*
 * DesignerRun builds the designer over a new database in a temporary directory. It loads the
 * resources, creates the login window, points its connection at an encrypted file, and creates the
 * schema in one committed transaction. Only then does it create the data and designer windows, and
 * it can show the designer and wait for its tree to fill. The destructor waits for tree filling to
 * go idle, then deletes the windows in reverse order of creation. The static helpers reach the
 * designer through the global sheji the constructor sets: they find tree nodes by their Index,
 * select them and read the selection labels.
 */
#pragma once

#include "core/Schema.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "designer/Tsheji.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TTreeView.h"
#include "resources/Resources.h"
#include "support/FormPicture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"
#include "support/TreeFillWait.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// The designer over a fresh encrypted database with its first-start rows
// (快递0[顺丰1[顺丰慢递2],申通3]), with the login and data windows it
// works through, shown and its tree filled.
struct DesignerRun {
    // Holds the database file Zelqon.db for the length of the run.
    TempWorkDir dir;
    // Records the dialogs shown during the run; tests read its messages and shown, and clear it
    // between steps.
    ScriptedDialogs dialogs;

    // With show false the designer stays hidden and nothing waits for its tree to fill.
    explicit DesignerRun(bool show = true)
    {
        initResources();
        login = new Tlogin;
        TestDatabase::use(*login->FDConnection1, dir.file(QStringLiteral("Zelqon.db")),
                          QStringLiteral("k"));
        // Tshuju and Tsheji are created only after this commit, so they start on a database that
        // already holds the schema and the first-start rows.
        login->FDConnection1->StartTransaction();
        Schema::create(*login->FDConnection1);
        login->FDConnection1->Commit();
        shuju = new Tshuju;
        sheji = new Tsheji;
        if (show) {
            sheji->show();
            waitFilled();
        }
    }

    ~DesignerRun()
    {
        // The wait comes before any delete; each global is set to null right after its window is
        // deleted.
        waitIdle();
        delete sheji;
        sheji = nullptr;
        delete shuju;
        shuju = nullptr;
        delete login;
        login = nullptr;
    }

    TFDConnection &conn() { return *login->FDConnection1; }
    QVariant scalar(const QString &sql) { return TestDatabase::scalar(conn(), sql); }
    void exec(const QString &sql) { conn().ExecSQL(sql); }
    void exec(const QString &sql, const QVariantList &values) { conn().ExecSQL(sql, values); }

    // Every row of a statement, each as its values joined by ':'.
    QStringList rows(const QString &sql)
    {
        // Each row's cells are joined by ':', so a row of 1, 'a' and 0 gives "1:a:0"; callers
        // split rows back apart with QString::section.
        TFDQuery q;
        q.setConnection(&conn());
        q.Open(sql);
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < q.FieldCount(); ++c)
                cells << TField::textOf(q.value(r, c));
            out << cells.join(QLatin1Char(':'));
        }
        return out;
    }

    bool tableExists(const QString &name)
    {
        // True only when sqlite_master lists a table of exactly this name; views and indexes do
        // not count.
        return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'")
                          .arg(name))
                   .toInt()
               > 0;
    }

    static bool waitIdle() { return waitTreeFillIdle(); }

    static bool waitFilled() { return waitTreeFilled(sheji->TreeView1); }

    static QTreeWidgetItem *node(int index)
    {
        // Visits every item of the tree, nested ones included, and returns the first whose node
        // data carries this Index; items without node data are passed over, and the result is null
        // when none match.
        for (QTreeWidgetItemIterator it(sheji->TreeView1); *it; ++it)
            if (const PNodeData d = TTreeUtils::nodeData(*it); d && d->Index == index)
                return *it;
        return nullptr;
    }

    static void select(int index)
    {
        // A negative index clears the selection instead of choosing a node.
        if (index < 0)
            sheji->TreeView1->clearSelection();
        else
            sheji->TreeView1->setCurrentItem(node(index));
    }

    static QStringList labels()
    {
        // The order is node caption, node index, parent caption, parent index.
        return {sheji->lblNodeCaption->text(), sheji->lblNodeIndex->text(),
                sheji->lblParentCaption->text(), sheji->lblParentIndex->text()};
    }

    static QByteArray fixture()
    {
        // An unreadable fixture gives an empty array rather than an error.
        QFile f(FormPicture::fixturePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
