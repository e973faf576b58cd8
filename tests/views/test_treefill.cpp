#include "TreeFixture.h"

#include "platform/data/EDatabaseError.h"

#include <QSet>
#include <mutex>
#include <QSignalSpy>
#include <memory>

// The filling thread: the finished view, overlapping fills, and fills that
// run while the interface thread works on the same connection.
class TestTreeFill : public QObject
{
    Q_OBJECT

    static bool allExpanded(const QTreeWidgetItem *node)
    {
        if (node->childCount() > 0 && !node->isExpanded())
            return false;
        for (int i = 0; i < node->childCount(); ++i)
            if (!allExpanded(node->child(i)))
                return false;
        return true;
    }

    // One tree, every id once, and as many nodes as rows reachable from 0.
    static void checkOneTree(TreeDb &db, int expectedNodes)
    {
        QCOMPARE(db.view.topLevelItemCount(), 1);
        QSet<int> ids;
        int nodes = 0;
        for (QTreeWidgetItemIterator it(&db.view); *it; ++it) {
            ++nodes;
            const PNodeData d = TTreeUtils::nodeData(*it);
            QVERIFY(d);
            QVERIFY2(!ids.contains(d->Index), qPrintable(QString::number(d->Index)));
            ids.insert(d->Index);
        }
        QCOMPARE(nodes, expectedNodes);
    }

private slots:
    void freshDatabase()
    {
        TreeDb db;
        // Whatever the view held goes, and the selection with it.
        auto *old = new QTreeWidgetItem(QStringList(QStringLiteral("旧")));
        db.view.addTopLevelItem(old);
        db.view.setCurrentItem(old);

        db.helper.FillTree();
        QVERIFY(TTreeFill::isFilling(&db.view));   // returned at once
        QCOMPARE(db.view.topLevelItem(0)->text(0), QStringLiteral("旧"));
        QVERIFY(db.waitFilled());

        QCOMPARE(db.shape(), QStringLiteral("快递0[顺丰1[顺丰慢递2],申通3]"));
        QVERIFY(allExpanded(db.view.topLevelItem(0)));
        QCOMPARE(db.helper.getSelNodeIndex(), -1);
        QCOMPARE(db.view.topLevelItem(0)->icon(0).cacheKey(), TTreeUtils::rootIcon().cacheKey());
        QCOMPARE(db.node(2)->icon(0).cacheKey(), TTreeUtils::nodeIcon().cacheKey());
    }

    void tableContents_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("shape");

        QTest::newRow("empty table") << QStringList{"delete from kuaidname"} << "快递0";
        QTest::newRow("orphans, loops and a row that is its own parent")
            << QStringList{"insert into kuaidname (Id,PID,CAPTION) values(4,99,'孤儿')",
                           "insert into kuaidname (Id,PID,CAPTION) values(5,4,'孤儿之子')",
                           "insert into kuaidname (Id,PID,CAPTION) values(6,7,'环甲')",
                           "insert into kuaidname (Id,PID,CAPTION) values(7,6,'环乙')",
                           "insert into kuaidname (Id,PID,CAPTION) values(8,8,'自己')",
                           "insert into kuaidname (Id,PID,CAPTION) values(0,0,'零')"}
            << "快递0[顺丰1[顺丰慢递2],申通3]";
        QTest::newRow("NULL caption and NULL parent")
            << QStringList{"insert into kuaidname (Id,PID,CAPTION) values(4,1,NULL)",
                           "insert into kuaidname (Id,PID,CAPTION) values(5,NULL,'无上级')"}
            << "快递0[顺丰1[顺丰慢递2,4],申通3]";
        QTest::newRow("rows come in id order, not insertion order")
            << QStringList{"insert into kuaidname (Id,PID,CAPTION) values(9,0,'九')",
                           "insert into kuaidname (Id,PID,CAPTION) values(5,0,'五')",
                           "insert into kuaidname (Id,PID,CAPTION) values(7,9,'七')",
                           "insert into kuaidname (Id,PID,CAPTION) values(6,9,'六')"}
            << "快递0[顺丰1[顺丰慢递2],申通3,五5,九9[六6,七7]]";
        QTest::newRow("number as caption")
            << QStringList{"insert into kuaidname (Id,PID,CAPTION) values(4,3,'0755')"}
            << "快递0[顺丰1[顺丰慢递2],申通3[07554]]";
    }

    void tableContents()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, shape);
        TreeDb db;
        for (const QString &s : statements)
            db.exec(s);
        QVERIFY(db.fill());
        QCOMPARE(db.shape(), shape);
        QVERIFY(allExpanded(db.view.topLevelItem(0)));
    }

    // A parent chain 50,000 rows deep fills the view whole; the first
    // thousand levels are expanded, the rest stays collapsed, and filling
    // again replaces it.
    void deepChain()
    {
        TreeDb db;
        DeepChain chain(db, 50000);
        QVERIFY(chain.fill());
        int nodes = 0;
        for (QTreeWidgetItemIterator it(&chain.view); *it; ++it)
            ++nodes;
        QCOMPARE(nodes, 50001);
        QTreeWidgetItem *last = chain.at(50000);
        QVERIFY(last);
        QCOMPARE(TTreeUtils::nodeData(last)->Index, 50000);
        QCOMPARE(last->text(0), QStringLiteral("链50000"));
        QVERIFY(chain.at(999)->isExpanded());
        QVERIFY(!chain.at(1000)->isExpanded());
        QVERIFY(!chain.at(40000)->isExpanded());
        chain.view.resize(300, 400);
        chain.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chain.view));
        chain.view.scrollToBottom();
        QCoreApplication::processEvents();

        db.exec(QStringLiteral("delete from kuaidname where Id > 3"));
        QVERIFY(chain.fill());
        QCOMPARE(chain.view.topLevelItem(0)->childCount(), 1);
        QVERIFY(chain.at(3));
        QVERIFY(!chain.at(4));
        QVERIFY(allExpanded(chain.view.topLevelItem(0)));

        // The same under the model tester, with a chain just deeper than
        // the expanded levels, filled over a view that holds one.
        DeepChain(db, 1500);
        QVERIFY(db.fill());
        QVERIFY(db.fill());
        QCOMPARE(db.nodeCount(), 1501);
        db.exec(QStringLiteral("delete from kuaidname where Id > 1200"));
        QVERIFY(db.fill());
        QCOMPARE(db.nodeCount(), 1201);
    }

    void failedReadShowsTheRootUnexpanded()
    {
        TreeDb db;
        TTreeUtils broken(&db.view, &db.conn, QStringLiteral("kuaidname"), QStringLiteral("ID"),
                          QStringLiteral("PID"), QStringLiteral("Nope"), QStringLiteral("快递"));
        broken.FillTree();
        QVERIFY(db.waitFilled());
        QCOMPARE(db.shape(), QStringLiteral("快递0"));
        QVERIFY(!db.view.topLevelItem(0)->isExpanded());
        // The connection is not left locked.
        QCOMPARE(db.rows().size(), 3);
    }

    // Operations given while a fill runs act on the view as it stands, and
    // the view ends up showing them whether the fill read the rows before
    // or after the change.
    void operationsDuringAFill_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QString>("shape");
        for (const bool readFirst : {false, true}) {
            const char *when = readFirst ? "rows read before" : "rows read after";
            QTest::addRow("add, %s", when) << "add" << readFirst
                << "快递0[顺丰1[顺丰慢递2],申通3,中通4]";
            QTest::addRow("rename, %s", when) << "rename" << readFirst
                << "快递0[顺丰1[顺丰慢递2],申通快递3]";
            QTest::addRow("delete, %s", when) << "delete" << readFirst << "快递0[申通3]";
        }
    }

    void operationsDuringAFill()
    {
        QFETCH(QString, op);
        QFETCH(bool, readFirst);
        QFETCH(QString, shape);
        TreeDb db;
        QVERIFY(db.fill());
        db.view.setCurrentItem(db.node(3));
        {
            // Holding the lock keeps the fill from reading until the change
            // is made; without it, wait (without building) until it has read.
            std::unique_lock<std::recursive_mutex> lock(db.conn.mutex(), std::defer_lock);
            if (!readFirst)
                lock.lock();
            db.helper.FillTree();
            if (readFirst)
                while (TTreeFill::running() > 0)
                    QThread::msleep(1);
            // The view as it stands: the fill has built nothing yet.
            QCOMPARE(db.helper.getSelNodeIndex(), 3);
            QCOMPARE(db.helper.getSelNodeCaption(), QStringLiteral("申通"));
            QVERIFY(!db.helper.ModifyNodePID(0, db.node(3)));
            if (op == QLatin1String("add"))
                QVERIFY(db.helper.AddNode(QStringLiteral("中通"), -1));
            else if (op == QLatin1String("rename"))
                QVERIFY(db.helper.ModifyNodeCaption(QStringLiteral("申通快递"), db.node(3)));
            else
                QVERIFY(db.helper.DeleteTree(db.node(1)));
        }
        QVERIFY(db.waitFilled());
        QCOMPARE(db.shape(), shape);
        checkOneTree(db, db.nodeCount());
    }

    void overlappingFillsLeaveOneTree()
    {
        TreeDb db;
        db.makeRows(800, 6);
        // Helpers of several shows of the window, all on the same view.
        TTreeUtils second(&db.view, &db.conn, QStringLiteral("kuaidname"), QStringLiteral("ID"),
                          QStringLiteral("PID"), QStringLiteral("Caption"), QStringLiteral("快递"));
        // Superseded fills build nothing: the view is built once, by the last.
        QSignalSpy built(db.view.model(), &QAbstractItemModel::rowsInserted);
        db.helper.FillTree();
        second.FillTree();
        db.helper.FillTree();
        QVERIFY(db.waitFilled());
        QCOMPARE(built.count(), 1);
        checkOneTree(db, 801);

        db.helper.FillTree();
        second.FillTree();
        // A row written between two fills is in the last one.
        db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(801,0,'最后')"));
        second.FillTree();
        QCoreApplication::processEvents();
        db.helper.FillTree();
        QVERIFY(db.waitFilled());
        checkOneTree(db, 802);
        QVERIFY(db.node(801));
        QVERIFY(allExpanded(db.view.topLevelItem(0)));

        const QString overlapped = db.shape();
        QVERIFY(db.fill());
        QCOMPARE(db.shape(), overlapped);
    }

    void viewGoneBeforeTheRowsArrive()
    {
        TreeDb db;
        db.makeRows(300, 6);
        auto *view = new QTreeWidget;
        TTreeUtils helper(view, &db.conn, QStringLiteral("kuaidname"), QStringLiteral("ID"),
                          QStringLiteral("PID"), QStringLiteral("Caption"), QStringLiteral("快递"));
        helper.FillTree();
        delete view;
        QVERIFY(TreeDb::waitIdle());
        QCoreApplication::processEvents();
        QCOMPARE(db.rows().size(), 300);
    }

    // The interface thread keeps running statements on the shared connection
    // while fills read on it: each side gets exactly its own results.
    void fillsWhileTheInterfaceThreadWorks()
    {
        TreeDb db;
        db.makeRows(1200, 6);
        db.exec(QStringLiteral("create table probe (Id integer PRIMARY KEY AUTOINCREMENT, v string(20))"));
        TFDQuery q;
        q.setConnection(&db.conn);
        int inserted = 0;
        for (int round = 0; round < 12; ++round) {
            db.helper.FillTree();
            for (int i = 0; i < 25; ++i) {
                db.conn.ExecSQL(QStringLiteral("insert into probe (v) values(:1)"),
                                {QStringLiteral("值%1").arg(inserted)});
                ++inserted;
                q.Open(QStringLiteral("select count(*), max(v) from probe"));
                QCOMPARE(q.Fields(0).AsInteger(), inserted);
                q.Close();
                if (i % 5 == 0) {
                    db.conn.StartTransaction();
                    db.conn.ExecSQL(QStringLiteral("update probe set v = 'x' where Id = 1"));
                    db.conn.Rollback();
                }
                if (round == 6 && i == 0)
                    db.conn.Close();   // reopened on demand by whichever side comes next
                QCoreApplication::processEvents();
            }
            // Rename a node on the view as it stands while fills are running.
            if (QTreeWidgetItem *n = db.node(round + 1))
                QVERIFY(db.helper.ModifyNodeCaption(QStringLiteral("改%1").arg(round), n));
        }
        QVERIFY(db.waitFilled());
        checkOneTree(db, 1201);
        QVERIFY(!db.conn.InTransaction());
        q.Open(QStringLiteral("select v from probe where Id = 1"));
        QCOMPARE(q.Fields(0).AsString(), QStringLiteral("值0"));
        q.Close();
        QVERIFY(db.fill());
        QCOMPARE(db.node(12)->text(0), QStringLiteral("改11"));
    }
};

QTEST_MAIN(TestTreeFill)
#include "test_treefill.moc"
