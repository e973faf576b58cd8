#pragma once

#include "AddressFixture.h"

#include "core/Schema.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TDBGridLink.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"
#include "support/TreeClick.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// The program's windows over a fresh database in a temporary directory,
// logged in, the main window shown with its template tree filled. The
// first-start contacts are removed, so each test adds its own.
struct FillWindow {
    TempWorkDir dir;
    ScriptedDialogs dialogs;

    FillWindow()
    {
        Tshuju::setIniFileName(dir.file(QStringLiteral("zelqon.ini")));
        Program::createWindows();
        // A raw key: the file is encrypted all the same, without the key
        // derivation that a typed password costs at every opening.
        TestDatabase::use(conn(), dir.file(QStringLiteral("Zelqon.db")),
                          QStringLiteral("x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'"));
        // The tests never pull the plug: no waiting for the disk.
        conn().ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
        Schema::create(conn());
        conn().ExecSQL(QStringLiteral("delete from kehu"));
        conn().ExecSQL(QStringLiteral("delete from kehuaddress"));
        maindy->resize(1100, 750);
        maindy->show();
        QVERIFY(QTest::qWaitForWindowExposed(maindy));
        waitFilled();
        dialogs.clear();
    }

    ~FillWindow()
    {
        waitFilled();
        Program::destroyWindows();
        Tshuju::setIniFileName(QString());
    }

    static TFDConnection &conn() { return *login->FDConnection1; }

    static void waitFilled()
    {
        QElapsedTimer t;
        t.start();
        while ((TTreeFill::isFilling(maindy->TreeView1) || TTreeFill::running() > 0) && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Selects the template node with this id in the main window's tree, as
    // the user's click does.
    static void selectTemplate(int id)
    {
        for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it) {
            const PNodeData d = TTreeUtils::nodeData(*it);
            if (d && d->Index == id) {
                maindy->setActiveTab(maindy->TabSheet1);
                QVERIFY(clickTreeNode(maindy->TreeView1, *it));
                return;
            }
        }
        QFAIL("no such template node");
    }

    // The user clicks the tab.
    static void clickTab(QWidget *tab)
    {
        QTabBar *bar = maindy->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(maindy->PageControl1->indexOf(tab)).center());
    }

    // The user clicks the item with this text in a name list.
    static void clickName(TCheckListBox *list, const QString &name, int nth = 0)
    {
        QList<int> rows;
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i) == name)
                rows << i;
        QVERIFY(rows.size() > nth);
        list->scrollTo(list->model()->index(rows.at(nth), 0));
        const QRect r = list->itemRect(rows.at(nth));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }

    // The user double-clicks a row of a grid.
    static void doubleClickRow(QTableView *grid, int row)
    {
        int col = 0;
        while (grid->isColumnHidden(col))
            ++col;
        grid->scrollTo(grid->model()->index(row, col));
        const QRect r = grid->visualRect(grid->model()->index(row, col));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Runs a handler as its control does, under the guard.
    static void run(void (Tmaindy::*handler)())
    {
        Guard::run([handler] { (maindy->*handler)(); });
    }

    // The texts of a query's column over all its rows.
    static QStringList column(TFDQuery *q, int c)
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << TField::textOf(q->value(r, c));
        return out;
    }

    static QStringList items(TCheckListBox *list) { return list->items(); }

    QStringList errors() const
    {
        QStringList out;
        for (const auto &s : dialogs.shown)
            if (s.kind == QLatin1String("error"))
                out << s.text;
        return out;
    }
};
