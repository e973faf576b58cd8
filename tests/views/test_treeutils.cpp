/*
 * Exercises TTreeUtils against a TreeDb fixture whose kuaidname table starts with three rows,
 * 1:0:顺丰, 2:1:顺丰慢递 and 3:0:申通, below a root captioned 快递 with index 0. Most tests add rows by SQL,
 * call db.fill() to build the view, act through the helper, and then compare db.rows() and
 * db.shape(). db.rows() lists the rows as Id:PID:Caption strings in id order. db.shape() writes
 * the tree as caption plus id, with children in brackets. The helper's lastSQL and lastOutcome
 * hold the last statement run and its result text, and several tests compare them with the table's
 * prepared statements.
 */
#include "TreeFixture.h"

#include "platform/data/EDatabaseError.h"

#include <QImage>
#include <QSet>
#include <QSignalSpy>

// The tree helper on a real encrypted database: adds, renames, moves and
// deletes nodes with their rows, and the selection queries.
class TestTreeUtils : public QObject
{
    Q_OBJECT

    // Rows 4 (below 2) and 5 (below 3) on top of the first-start rows:
    // 快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5]]
    static void deepen(TreeDb &db)
    {
        // These rows go straight into the table, so the view shows them only after the next
        // db.fill().
        db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(4,2,'圆通')"));
        db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(5,3,'韵达')"));
    }

    // A negative index clears the selection so the helper sees no selected node; otherwise
    // setCurrentItem makes that node the current and selected one.
    static void select(TreeDb &db, int index)
    {
        if (index < 0)
            db.view.clearSelection();
        else
            db.view.setCurrentItem(db.node(index));
    }

private slots:
    void freshDatabaseIdsAndReuseAfterDelete()
    {
        TreeDb db;
        QVERIFY(db.fill());
        // Nothing is selected after a fill, so the node goes to the top level with id 4, one past
        // the largest id.
        QVERIFY(db.helper.AddNode(QStringLiteral("中通"), -1));
        QCOMPARE(db.helper.getSelNodeIndex(), 4);
        QCOMPARE(db.helper.lastSQL(), db.helper.table().insertStatement());
        QCOMPARE(db.helper.lastOutcome(), QStringLiteral("执行成功！"));
        // The node just added is now selected, so the child goes below it: row 5:4.
        QVERIFY(db.helper.AddChildNode(QStringLiteral("中通快运"), -1));
        QCOMPARE(db.rows().mid(3), QStringList({"4:0:中通", "5:4:中通快运"}));

        // The largest id deleted comes back with the next add.
        QVERIFY(db.helper.DeleteTree(db.node(5)));
        // Node 3 is top level, so a plain add puts its sibling directly under the root with PID 0.
        select(db, 3);
        // After node 5 is deleted, the largest id left is 4, so 5 is handed out again rather than
        // 6.
        QVERIFY(db.helper.AddNode(QStringLiteral("百世"), -1));
        QCOMPARE(db.rows().mid(3), QStringList({"4:0:中通", "5:0:百世"}));
        QCOMPARE(db.shape(), QStringLiteral("快递0[顺丰1[顺丰慢递2],申通3,中通4,百世5]"));
    }

    void addAnchors_data()
    {
        QTest::addColumn<int>("selected");   // -1: nothing selected
        QTest::addColumn<int>("anchor");     // passed as ANode; -1: none
        QTest::addColumn<bool>("child");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("shape");

        // 6 is the next id: 快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5]]
        QTest::newRow("nothing selected, add") << -1 << -1 << false << "6:0:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5],新6]";
        // With nothing selected, an added child also goes to the top level, because there is no
        // node to put it under.
        QTest::newRow("nothing selected, add child") << -1 << -1 << true << "6:0:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5],新6]";
        QTest::newRow("root selected, add") << 0 << -1 << false << "6:0:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5],新6]";
        // With the root selected, add and add child give the same result: a top-level row with PID
        // 0.
        QTest::newRow("root selected, add child") << 0 << -1 << true << "6:0:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5],新6]";
        QTest::newRow("top level, add") << 1 << -1 << false << "6:0:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5],新6]";
        // Adding a child below top-level node 1 gives PID 1; a plain add beside 1 stays at PID 0.
        QTest::newRow("top level, add child") << 1 << -1 << true << "6:1:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4],新6],申通3[韵达5]]";
        // A plain add beside second-level node 2 puts the new node under 2's parent, node 1.
        QTest::newRow("second level, add") << 2 << -1 << false << "6:1:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4],新6],申通3[韵达5]]";
        // A child of third-level node 4 gives PID 4, so adding works at any depth.
        QTest::newRow("third level, add child") << 4 << -1 << true << "6:4:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4[新6]]],申通3[韵达5]]";
        // Anchor 5 is used instead of the selected node 1, so the new sibling goes under 5's
        // parent, node 3.
        QTest::newRow("anchor given wins over selection") << 1 << 5 << false << "6:3:新"
            << "快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5,新6]]";
    }

    void addAnchors()
    {
        QFETCH(int, selected);
        QFETCH(int, anchor);
        QFETCH(bool, child);
        QFETCH(QString, row);
        QFETCH(QString, shape);

        TreeDb db;
        deepen(db);
        QVERIFY(db.fill());
        select(db, selected);
        // The spy starts after the selection is set, so it counts only the change the add causes.
        QSignalSpy changed(&db.view, &QTreeWidget::currentItemChanged);
        // An anchor of -1 passes nullptr, which leaves the choice to the selection.
        QTreeWidgetItem *anchorNode = anchor < 0 ? nullptr : db.node(anchor);
        const bool ok = child ? db.helper.AddChildNode(QStringLiteral("新"), -1, anchorNode)
                              : db.helper.AddNode(QStringLiteral("新"), -1, anchorNode);
        QVERIFY(ok);
        QCOMPARE(db.rows().last(), row);
        QCOMPARE(db.shape(), shape);
        // The new node is selected, and the window hears of it.
        QCOMPARE(db.helper.getSelNodeIndex(), 6);
        QCOMPARE(db.helper.getSelNodeCaption(), QStringLiteral("新"));
        QCOMPARE(changed.count(), 1);
    }

    void secondLevelAddGoesAfterAllSiblings()
    {
        TreeDb db;
        deepen(db);
        // Node 2 now has a later sibling, so the test can check where a sibling of 2 lands.
        db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(6,1,'宅急送')"));
        QVERIFY(db.fill());
        select(db, 2);
        QVERIFY(db.helper.AddNode(QStringLiteral("新"), -1));
        // The new node gets id 7, one past 6, and the shape shows it after 宅急送6 rather than
        // directly after node 2.
        QCOMPARE(db.rows().last(), QStringLiteral("7:1:新"));
        QCOMPARE(db.shape(),
                 QStringLiteral("快递0[顺丰1[顺丰慢递2[圆通4],宅急送6,新7],申通3[韵达5]]"));
    }

    void idTakenByRowOutsideTheView()
    {
        TreeDb db;
        // Its parent chain never reaches the root, so the view does not show it.
        db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(4,99,'孤儿')"));
        QVERIFY(db.fill());
        const QString before = db.shape();
        // The view's largest id is 3, but row 4 already exists in the table, so the add collides
        // and is refused, with no node and no row added.
        QVERIFY(!db.helper.AddNode(QStringLiteral("中通"), -1));
        QVERIFY(!db.helper.AddChildNode(QStringLiteral("中通"), -1));
        QCOMPARE(db.shape(), before);
        // A refused add leaves the database's error text in lastOutcome instead of the success
        // text.
        QVERIFY(db.helper.lastOutcome() != QStringLiteral("执行成功！"));
        QVERIFY(!db.helper.lastOutcome().isEmpty());
        QCOMPARE(db.rows().size(), 4);

        // Likewise a row added behind the view's back since the fill.
        db.exec(QStringLiteral("delete from kuaidname where Id = 4"));
        // The view was filled before this row existed, so its id is again unknown to the helper.
        db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(4,0,'后加')"));
        QVERIFY(!db.helper.AddNode(QStringLiteral("中通"), -1));
        QCOMPARE(db.shape(), before);
    }

    void emptyViewAddsNothing()
    {
        TreeDb db;   // never filled
        // An unfilled view has no root to add under, so both adds are refused and no row is
        // written.
        QVERIFY(!db.helper.AddNode(QStringLiteral("中通"), -1));
        QVERIFY(!db.helper.AddChildNode(QStringLiteral("中通"), -1));
        QCOMPARE(db.rows().size(), 3);
        QCOMPARE(db.helper.getSelNodeIndex(), -1);
        // With no node given, the root's record comes back, and its index is 0.
        QCOMPARE(db.helper.getTreeNodeData(nullptr).Index, 0);
    }

    void captionsGoInAsTyped_data()
    {
        QTest::addColumn<QString>("caption");
        // Quotes, column names, a parameter marker and an empty string must each be stored and
        // shown exactly as typed.
        QTest::newRow("double quote") << QStringLiteral("顺\"丰\"");
        QTest::newRow("single quote") << QStringLiteral("it's");
        QTest::newRow("column Id") << QStringLiteral("Id");
        QTest::newRow("column pid") << QStringLiteral("pid");
        QTest::newRow("column CAPTION") << QStringLiteral("CAPTION");
        QTest::newRow("column Caption") << QStringLiteral("Caption");
        QTest::newRow("parameter marker") << QStringLiteral(":1");
        QTest::newRow("empty") << QString();
    }

    void captionsGoInAsTyped()
    {
        QFETCH(QString, caption);
        TreeDb db;
        QVERIFY(db.fill());
        QVERIFY(db.helper.AddNode(caption, -1));
        QCOMPARE(db.rows().last(), QStringLiteral("4:0:") + caption);
        QCOMPARE(db.node(4)->text(0), caption);

        // Renaming to the doubled caption checks the update path with the same awkward text.
        QVERIFY(db.helper.ModifyNodeCaption(caption + caption, db.node(3)));
        QCOMPARE(db.helper.lastSQL(), db.helper.table().renameStatement());
        // Rows are listed in id order, so index 2 is the row with id 3.
        QCOMPARE(db.rows().at(2), QStringLiteral("3:0:") + caption + caption);
        QCOMPARE(TTreeUtils::nodeData(db.node(3))->Caption, caption + caption);

        // And a new fill shows them as stored.
        QVERIFY(db.fill());
        QCOMPARE(db.node(3)->text(0), caption + caption);
        QCOMPARE(db.node(4)->text(0), caption);
    }

    void renameRefusedByTheDatabaseChangesNothing()
    {
        TreeDb db;
        QVERIFY(db.fill());
        // The trigger aborts every update with its own message text.
        db.exec(QStringLiteral("create trigger nochange before update on kuaidname "
                               "begin select raise(abort, '不许改'); end"));
        QVERIFY(!db.helper.ModifyNodeCaption(QStringLiteral("新名"), db.node(1)));
        // lastOutcome carries the database's abort message word for word.
        QCOMPARE(db.helper.lastOutcome(), QStringLiteral("不许改"));
        // After the refusal, the node text, the node's record and the stored row all keep the old
        // caption.
        QCOMPARE(db.node(1)->text(0), QStringLiteral("顺丰"));
        QCOMPARE(TTreeUtils::nodeData(db.node(1))->Caption, QStringLiteral("顺丰"));
        QCOMPARE(db.rows().first(), QStringLiteral("1:0:顺丰"));

        db.exec(QStringLiteral("drop trigger nochange"));
        QVERIFY(db.helper.ModifyNodeCaption(QStringLiteral("新名"), db.node(1)));
        QCOMPARE(db.helper.lastOutcome(), QStringLiteral("执行成功！"));
        QCOMPARE(db.node(1)->text(0), QStringLiteral("新名"));
        QCOMPARE(db.rows().first(), QStringLiteral("1:0:新名"));
    }

    void moves_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("allowed");

        // 快递0[顺丰1[顺丰慢递2[圆通4]],申通3[韵达5]]
        QTest::newRow("the root") << 0 << 3 << false;
        // Node 2 already has PID 1, so a move onto its current parent is refused and no SQL runs.
        QTest::newRow("onto its own parent") << 2 << 1 << false;
        // Top-level node 1 already has PID 0, so it is refused as well.
        QTest::newRow("top level onto the root") << 1 << 0 << false;
        QTest::newRow("onto itself") << 2 << 2 << false;
        // Moves onto the node itself or any node below it are refused, whatever the depth.
        QTest::newRow("onto a child") << 1 << 2 << false;
        QTest::newRow("onto a grandchild") << 1 << 4 << false;
        // Node 5 is the last node in the view, so the search through the nodes below node 3
        // reaches the view's end.
        QTest::newRow("onto its last descendant, the view's last node") << 3 << 5 << false;
        QTest::newRow("onto the root") << 2 << 0 << true;
        // Node 2 is node 1's last child, and target 5 sits in a later branch, so the move is
        // allowed.
        QTest::newRow("last child onto a later category's node") << 2 << 5 << true;
        QTest::newRow("deep node onto a top-level node") << 4 << 3 << true;
        QTest::newRow("top level below another") << 1 << 3 << true;
    }

    void moves()
    {
        QFETCH(int, node);
        QFETCH(int, pid);
        QFETCH(bool, allowed);

        TreeDb db;
        deepen(db);
        QVERIFY(db.fill());
        const QString shapeBefore = db.shape();
        const QStringList rowsBefore = db.rows();

        QCOMPARE(db.helper.ModifyNodePID(pid, db.node(node)), allowed);
        QCOMPARE(db.shape(), shapeBefore);   // the window refills after a move
        if (!allowed) {
            // A refused move leaves every row unchanged and runs no statement, so lastSQL stays
            // empty.
            QCOMPARE(db.rows(), rowsBefore);
            QVERIFY(db.helper.lastSQL().isEmpty());   // nothing run
            return;
        }
        QCOMPARE(db.helper.lastSQL(), db.helper.table().moveStatement());
        QStringList expected = rowsBefore;
        // Rows run 1 to 5 in id order with no row for the root, so row index node - 1 belongs to
        // the moved node.
        const QString old = expected.at(node - 1);
        // Only the PID changes; section(':', 2) keeps the caption. For node 2 onto 0, "2:1:顺丰慢递"
        // becomes "2:0:顺丰慢递".
        expected[node - 1] = QStringLiteral("%1:%2:%3").arg(node).arg(pid).arg(old.section(':', 2));
        QCOMPARE(db.rows(), expected);
        QVERIFY(db.fill());
        // After a refill, the moved node sits under the node whose index is the new PID.
        QCOMPARE(TTreeUtils::nodeData(db.node(node)->parent())->Index, pid);
    }

    void deleteTakesTheWholeSubtreeDeepestFirst()
    {
        TreeDb db;
        deepen(db);
        // Node 1 now has two branches, 2 (with 4 below it) and 6, so the delete order covers
        // siblings as well as depth.
        db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(6,1,'宅急送')"));
        db.exec(QStringLiteral("create table dellog (Id integer)"));
        db.exec(QStringLiteral("create trigger logdel after delete on kuaidname "
                               "begin insert into dellog values(old.Id); end"));
        QVERIFY(db.fill());
        db.view.setCurrentItem(db.node(1));

        QVERIFY(db.helper.DeleteTree(db.node(1)));
        QCOMPARE(db.shape(), QStringLiteral("快递0[申通3[韵达5]]"));
        QCOMPARE(db.rows(), QStringList({"3:0:申通", "5:3:韵达"}));
        QVERIFY(!db.conn.InTransaction());
        TFDQuery log;
        log.setConnection(&db.conn);
        log.Open(QStringLiteral("select Id from dellog order by rowid"));
        QStringList order;
        for (int r = 0; r < log.RecordCount(); ++r)
            order << TField::textOf(log.value(r, 0));
        // Each branch goes from the bottom up, with 4 before 2 and then 6, and the node itself, 1,
        // is deleted last.
        QCOMPARE(order, QStringList({"4", "2", "6", "1"}));
    }

    void deleteIsAllOrNothing_data()
    {
        QTest::addColumn<int>("refused");
        QTest::newRow("a row deep below") << 4;
        // Row 1 is deleted last, so a refusal there must still undo the rows already deleted below
        // it.
        QTest::newRow("the node's own row") << 1;
    }

    void deleteIsAllOrNothing()
    {
        QFETCH(int, refused);
        TreeDb db;
        deepen(db);
        db.exec(QStringLiteral("create trigger keep before delete on kuaidname when old.Id = %1 "
                               "begin select raise(abort, '不许删'); end").arg(refused));
        QVERIFY(db.fill());
        const QString shape = db.shape();
        const QStringList rows = db.rows();

        // The delete is refused, and the rows, the view and the transaction state all come back as
        // they were.
        QVERIFY(!db.helper.DeleteTree(db.node(1)));
        QCOMPARE(db.rows(), rows);
        QCOMPARE(db.shape(), shape);
        QVERIFY(!db.conn.InTransaction());

        // The connection goes on working normally.
        db.exec(QStringLiteral("drop trigger keep"));
        // Once the trigger is gone, the same delete succeeds on the same connection.
        QVERIFY(db.helper.DeleteTree(db.node(1)));
        QCOMPARE(db.rows(), QStringList({"3:0:申通", "5:3:韵达"}));
    }

    // A chain 50,000 rows deep: a move onto its end is refused as a move
    // onto a node below; deleting a node near the top takes every row
    // below it and its nodes at once.
    void deepChain()
    {
        TreeDb db;
        DeepChain chain(db, 50000);
        QVERIFY(chain.fill());
        // Node 50000 lies below node 2, so this move is refused.
        QVERIFY(!chain.helper.ModifyNodePID(50000, chain.at(2)));
        // The table now gives row 2 PID 0, but the view is not refilled, so node 2 still sits
        // under node 1.
        QVERIFY(chain.helper.ModifyNodePID(0, chain.at(2)));
        QElapsedTimer t;
        t.start();
        // The delete still takes rows 3 to 50000 through their parent column, along with row 2
        // itself, leaving only row 1.
        QVERIFY(chain.helper.DeleteTree(chain.at(2)));
        QCOMPARE(TestDatabase::scalar(db.conn, QStringLiteral("select group_concat(Id) from kuaidname")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(chain.view.topLevelItem(0)->childCount(), 1);
        QCOMPARE(chain.at(1)->childCount(), 0);
        // The whole delete, rows and nodes, must finish within 10 seconds.
        QVERIFY2(t.elapsed() < 10000, qPrintable(QString::number(t.elapsed())));
    }

    // The subtree delete follows the parent column the helper was made
    // with: here "UpId", beside a "PID" column that means nothing.
    void deleteFollowsTheConfiguredParentColumn()
    {
        TreeDb db;
        db.exec(QStringLiteral("create table fenlei (Id integer PRIMARY KEY AUTOINCREMENT, UpId integer, "
                               "PID integer, Caption string(10))"));
        // 快递0[甲1[乙2[丙3]],丁4]; PID points elsewhere on purpose.
        db.exec(QStringLiteral("insert into fenlei values(1, 0, 4, '甲')"));
        // Following PID would give a different tree, so a correct result shows that UpId was used.
        db.exec(QStringLiteral("insert into fenlei values(2, 1, 0, '乙')"));
        db.exec(QStringLiteral("insert into fenlei values(3, 2, 1, '丙')"));
        db.exec(QStringLiteral("insert into fenlei values(4, 0, 2, '丁')"));
        QTreeWidget view;
        // The helper is given Id as the id column and UpId as the parent column.
        TTreeUtils helper(&view, &db.conn, QStringLiteral("fenlei"), QStringLiteral("Id"),
                          QStringLiteral("UpId"), QStringLiteral("Caption"), QStringLiteral("快递"));
        helper.FillTree();
        QElapsedTimer t;
        t.start();
        // This view is not the fixture's, so the fill is waited for by hand, pumping events for at
        // most 30 seconds so the built tree reaches it.
        while (TTreeFill::isFilling(&view) && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(TreeDb::waitIdle());
        QCOMPARE(TreeDb::shape(view.topLevelItem(0)), QStringLiteral("快递0[甲1[乙2[丙3]],丁4]"));

        QTreeWidgetItem *first = view.topLevelItem(0)->child(0);
        // Deleting 甲1 takes 乙2 and 丙3 through UpId and leaves only 丁4.
        QVERIFY(helper.DeleteTree(first));
        QCOMPARE(TestDatabase::scalar(db.conn, QStringLiteral("select group_concat(Id) from fenlei")).toString(),
                 QStringLiteral("4"));
        QCOMPARE(TreeDb::shape(view.topLevelItem(0)), QStringLiteral("快递0[丁4]"));
    }

    void deletingTheRootIsRefused()
    {
        TreeDb db;
        QVERIFY(db.fill());
        try {
            // Deleting the root throws EDatabaseError rather than returning false.
            db.helper.DeleteTree(db.node(0));
            QFAIL("no error raised");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("禁止删除根分类！"));
        }
        // Nothing is removed: three rows remain, and four nodes including the root.
        QCOMPARE(db.rows().size(), 3);
        QCOMPARE(db.nodeCount(), 4);
    }

    void selectionQueries()
    {
        TreeDb db;
        QVERIFY(db.fill());
        db.view.clearSelection();
        QCOMPARE(db.helper.getSelNodeIndex(), -1);
        QCOMPARE(db.helper.getSelNodeCaption(), QString());
        // With no node given, the root's record comes back, carrying the root caption the helper
        // was made with.
        const TNodeData none = db.helper.getTreeNodeData(nullptr);
        QCOMPARE(none.Index, 0);
        QCOMPARE(none.Caption, QStringLiteral("快递"));

        // The queries read the record, not the text on screen.
        db.view.setCurrentItem(db.node(2));
        // The visible text changes but the node's record does not, so the queries must still give
        // the stored caption.
        db.node(2)->setText(0, QStringLiteral("改了字"));
        QCOMPARE(db.helper.getSelNodeIndex(), 2);
        QCOMPARE(db.helper.getSelNodeCaption(), QStringLiteral("顺丰慢递"));
        const TNodeData parent = db.helper.getTreeNodeData(db.node(2)->parent());
        QCOMPARE(parent.Index, 1);
        QCOMPARE(parent.Caption, QStringLiteral("顺丰"));
    }

    // The images as a user sees them: the root's own image, nodes in the
    // "node" image, the selected node in the "selected" one.
    void nodeImages()
    {
        TreeDb db;
        QVERIFY(db.fill());
        db.view.resize(240, 160);
        db.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&db.view));
        db.view.setCurrentItem(db.node(2));
        QImage shot = db.view.viewport()->grab().toImage();
        // A screenshot is saved only when that environment variable is set.
        if (!qEnvironmentVariableIsEmpty("ZELQON_SHOT"))
            shot.save(qEnvironmentVariable("ZELQON_SHOT"));

        // Which of the three images shows at the item's left edge: the one
        // with the most of its own opaque colours there.
        auto coloursOf = [](const QString &file) {
            QSet<QRgb> set;
            // Only fully opaque pixels count, so antialiased edges and the transparent background
            // do not match any image.
            const QImage img = QImage(file).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) == 255)
                        set.insert(img.pixel(x, y));
            return set;
        };
        const QList<QPair<QString, QSet<QRgb>>> images = {
            {QStringLiteral("root"), coloursOf(QStringLiteral(":/tree/root.png"))},
            {QStringLiteral("node"), coloursOf(QStringLiteral(":/tree/node.png"))},
            {QStringLiteral("selected"), coloursOf(QStringLiteral(":/tree/selected.png"))}};
        auto colourOf = [&](int index) {
            const QRect r = db.view.visualItemRect(db.node(index));
            QString best = QStringLiteral("none");
            // A winner needs more than 20 matching pixels; below that the result is "none".
            int bestCount = 20;
            for (const auto &image : images) {
                int count = 0;
                // The scan covers a 24-pixel-wide strip at the item's left edge, over its full
                // height.
                for (int x = r.left(); x < r.left() + 24; ++x)
                    for (int y = r.top(); y <= r.bottom(); ++y)
                        count += image.second.contains(shot.pixel(x, y) | 0xff000000u);
                if (count > bestCount) {
                    best = image.first;
                    bestCount = count;
                }
            }
            return best;
        };
        QCOMPARE(colourOf(0), QStringLiteral("root"));
        QCOMPARE(colourOf(1), QStringLiteral("node"));
        QCOMPARE(colourOf(2), QStringLiteral("selected"));
        QCOMPARE(colourOf(3), QStringLiteral("node"));
        // When the selection moves to the root, the root keeps its own image and node 2 goes back
        // to the node image.
        db.view.setCurrentItem(db.node(0));
        shot = db.view.viewport()->grab().toImage();
        QCOMPARE(colourOf(0), QStringLiteral("root"));
        QCOMPARE(colourOf(2), QStringLiteral("node"));
    }
};

// Creates the application and runs every private slot of TestTreeUtils as a test.
QTEST_MAIN(TestTreeUtils)
#include "test_treeutils.moc"
