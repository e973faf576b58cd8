/*
 * Checks the template tree of the designer window: the frame's defaults, the labels that follow a
 * selection, deleting a template together with its subtree, moving one by drag and drop, and
 * adding and renaming a child. furnish adds template 4 below 2 and gives templates 1 to 4 an
 * element row and a picture row, and all but 3 a print list table named aN; it then fills the
 * tree. belongings counts each template's rows and table, and treeShape writes the tree as nested
 * text. Most slots compare these after a command, then run FormShow again and check that the
 * rebuilt tree has the same shape.
 */
#include "DesignerFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <functional>

// The designer window: its frame, the template tree's commands and the
// labels of the selection.
class TestShejiTree : public QObject
{
    Q_OBJECT
    static void furnish(DesignerRun &run)
    {
        // The rows are committed before FormShow, so the fill reads all of them.
        run.conn().StartTransaction();
        // The fixture's tree is 快递 with 顺丰 (1), 顺丰慢递 (2) below 1, and 申通 (3); after this row it
        // reads "快递[顺丰[顺丰慢递[圆通]],申通]".
        run.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(4,2,'圆通')"));
        const QByteArray small = FormPicture::jpeg(FormPicture::draw(60, 40));
        for (int n = 1; n <= 4; ++n) {
            run.exec(QStringLiteral("insert into kuaidican (KID,mocanid,biaoti) values(:1,1,'收件人姓名')"), {n});
            run.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(:1,210,120,:2)"),
                     {n, small});
            if (n != 3)   // 3 never got a print list
                run.exec(QStringLiteral("create table a%1 (Id integer primary key autoincrement)").arg(n));
        }
        run.conn().Commit();
        // FormShow starts the fill and waitFilled waits for it to end; a failed QVERIFY returns
        // only from furnish.
        sheji->FormShow();
        QVERIFY(DesignerRun::waitFilled());
    }

    // What belongs to each template: "N:elements:pictures:list".
    static QStringList belongings(DesignerRun &run)
    {
        QStringList out;
        // Template 5 is never given rows, so its entry reads "5:0:0:0" in every expectation, and
        // any row left under id 5 would show there.
        for (int n = 1; n <= 5; ++n)
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(n)
                       .arg(run.scalar(QStringLiteral("select count(*) from kuaidican where KID=%1").arg(n)).toInt())
                       .arg(run.scalar(QStringLiteral("select count(*) from kuaidpic where KID=%1").arg(n)).toInt())
                       .arg(run.tableExists(QStringLiteral("a%1").arg(n)) ? 1 : 0);
        return out;
    }

    static QString treeShape()
    {
        // Held in a std::function so that the lambda can call itself for each child.
        std::function<QString(QTreeWidgetItem *)> shape = [&](QTreeWidgetItem *n) {
            QString s = n->text(0);
            QStringList kids;
            for (int i = 0; i < n->childCount(); ++i)
                kids << shape(n->child(i));
            // A leaf is its text alone, and a node with children adds them in brackets, e.g. 顺丰慢递
            // with child 圆通 gives "顺丰慢递[圆通]".
            return kids.isEmpty() ? s : s + QLatin1Char('[') + kids.join(QLatin1Char(',')) + QLatin1Char(']');
        };
        // Only the first top-level item is written out, and an empty tree gives an empty string.
        return sheji->TreeView1->topLevelItemCount() ? shape(sheji->TreeView1->topLevelItem(0)) : QString();
    }

private slots:
    void frame()
    {
        DesignerRun run;
        QCOMPARE(sheji->windowTitle(), QStringLiteral("Zelqon快递单设计"));
        QCOMPARE(sheji->Edit15->text(), QStringLiteral("210"));
        QCOMPARE(sheji->Edit16->text(), QStringLiteral("120"));
        QCOMPARE(sheji->rzpgcntrl1->tabText(0), QStringLiteral("打印排版"));
        QCOMPARE(sheji->rzpgcntrl1->tabText(1), QStringLiteral("打印元素"));
        QCOMPARE(sheji->rzpgcntrl1->currentIndex(), 0);
        // These are the sizes before any template is selected, unlike the 794x454 that a selected
        // 210x120 template gets.
        QCOMPARE(sheji->Panel2->size(), QSize(878, 409));
        QCOMPARE(sheji->Image1->geometry(), QRect(0, 0, 872, 400));
        QCOMPARE(sheji->Panels[4]->text(), QStringLiteral("版本：V1.3"));
        // Each of the four labels reads "请选择" while nothing is selected.
        QCOMPARE(DesignerRun::labels(), QStringList(4, QStringLiteral("请选择")));
        QCOMPARE(sheji->TreeView1->topLevelItemCount(), 1);
        QCOMPARE(sheji->TreeView1->topLevelItem(0)->text(0), QStringLiteral("快递"));

        // 系统设置 > 退出 only hides the window.
        sheji->MenuItem2->trigger();
        QVERIFY(!sheji->isVisible());
        // The window is only hidden, so sheji still points to it after the exit.
        QVERIFY(sheji);
    }

    void labelsOfSelection_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("labels");
        // The labels are the node's caption and index, then its parent's caption and index; for
        // the root, the parent labels show the root itself, 0.
        QTest::newRow("root") << 0 << QStringList{"快递", "0", "快递", "0"};
        QTest::newRow("top level") << 3 << QStringList{"申通", "3", "快递", "0"};
        QTest::newRow("child") << 2 << QStringList{"顺丰慢递", "2", "顺丰", "1"};
    }
    void labelsOfSelection()
    {
        QFETCH(int, index);
        QFETCH(QStringList, labels);
        DesignerRun run;
        DesignerRun::select(index);
        QCOMPARE(DesignerRun::labels(), labels);
    }

    void deleteTemplate_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("messages");
        const QStringList all{"1:1:1:1", "2:1:1:1", "3:1:1:0", "4:1:1:1", "5:0:0:0"};
        // Deleting 1 takes 2 and 4 with it: all three lose their element rows, picture rows and
        // print lists, while 3 keeps its own.
        QTest::newRow("with children: the whole subtree's belongings go")
            << 1 << true << "快递[申通]" << QStringList{"1:0:0:0", "2:0:0:0", "3:1:1:0", "4:0:0:0", "5:0:0:0"}
            << QStringList{};
        QTest::newRow("middle of the tree")
            << 2 << true << "快递[顺丰,申通]" << QStringList{"1:1:1:1", "2:0:0:0", "3:1:1:0", "4:0:0:0", "5:0:0:0"}
            << QStringList{};
        // A template without an aN table is deleted too; the missing table stops nothing.
        QTest::newRow("without a print list")
            << 3 << true << "快递[顺丰[顺丰慢递[圆通]]]" << QStringList{"1:1:1:1", "2:1:1:1", "3:0:0:0", "4:1:1:1", "5:0:0:0"}
            << QStringList{};
        QTest::newRow("answered no") << 1 << false << "快递[顺丰[顺丰慢递[圆通]],申通]" << all << QStringList{};
        // The question is asked before the root is refused, and a yes still deletes nothing.
        QTest::newRow("root: asked first, then refused")
            << 0 << true << "快递[顺丰[顺丰慢递[圆通]],申通]" << all << QStringList{"禁止删除根分类！"};
    }
    void deleteTemplate()
    {
        QFETCH(int, selected);
        QFETCH(bool, yes);
        QFETCH(QString, shape);
        QFETCH(QStringList, left);
        QFETCH(QStringList, messages);
        DesignerRun run;
        furnish(run);
        DesignerRun::select(selected);
        run.dialogs.clear();
        run.dialogs.answerQuestion(yes ? DialogService::Yes : DialogService::No);
        sheji->acDelete->trigger();
        QCOMPARE(run.dialogs.shown.first().kind, QStringLiteral("question"));
        QCOMPARE(run.dialogs.shown.first().caption, QStringLiteral("提示"));
        // After a deletion the node may be gone, so the expected caption then comes from the fixed
        // captions of indices 0 to 3.
        QCOMPARE(run.dialogs.shown.first().text,
                 QStringLiteral("你确认要删除\"%1\"吗?").arg(DesignerRun::node(selected)
                                                                 ? DesignerRun::node(selected)->text(0)
                                                                 : QStringList{"快递", "顺丰", "顺丰慢递", "申通"}[selected]));
        QCOMPARE(run.dialogs.messages(), messages);
        QCOMPARE(treeShape(), shape);
        QCOMPARE(belongings(run), left);
        // The labels follow the node that the removal left selected.
        const int now = sheji->TreeUtil->getSelNodeIndex();
        QCOMPARE(sheji->lblNodeIndex->text(), now < 0 ? QStringLiteral("请选择") : QString::number(now));
        // The view matches the table.
        sheji->FormShow();
        QVERIFY(DesignerRun::waitFilled());
        QCOMPARE(treeShape(), shape);
    }

    void failingDeleteChangesNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("template row refused")
            << "create trigger t before delete on kuaidname when old.Id = 2 begin select raise(abort,'行被锁定'); end";
        QTest::newRow("picture row refused")
            << "create trigger t before delete on kuaidpic begin select raise(abort,'行被锁定'); end";
    }
    void failingDeleteChangesNothing()
    {
        QFETCH(QString, trigger);
        DesignerRun run;
        furnish(run);
        run.exec(trigger);
        DesignerRun::select(1);
        run.dialogs.clear();
        run.dialogs.answerQuestion(DialogService::Yes);
        sheji->acDelete->trigger();
        // Exactly one message, and it carries the refusing trigger's text.
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY2(run.dialogs.messages().first().contains(QStringLiteral("行被锁定")),
                 qPrintable(run.dialogs.messages().first()));
        QCOMPARE(treeShape(), QStringLiteral("快递[顺丰[顺丰慢递[圆通]],申通]"));
        // Every row and table of 1, 2 and 4 is still there, so the work done before the refusal
        // was undone.
        QCOMPARE(belongings(run), (QStringList{"1:1:1:1", "2:1:1:1", "3:1:1:0", "4:1:1:1", "5:0:0:0"}));
        QCOMPARE(run.rows(QStringLiteral("select Id from kuaidname order by Id")), (QStringList{"1", "2", "3", "4"}));
        // No transaction is left open after the failure.
        QVERIFY(!run.conn().InTransaction());
    }

    void deletedIdReusedStartsEmpty()
    {
        DesignerRun run;
        furnish(run);
        DesignerRun::select(4);
        run.dialogs.answerQuestion(DialogService::Yes);
        sheji->acDelete->trigger();
        // The next template takes id 4 again, and nothing of the old one.
        DesignerRun::select(3);
        sheji->acAddChild->trigger();
        QCOMPARE(run.rows(QStringLiteral("select Id,PID from kuaidname where Id=4")), QStringList{"4:3"});
        // Entry 3 of the list is template 4; the old template's elements, picture and list are
        // gone, so the new one starts with none.
        QCOMPARE(belongings(run)[3], QStringLiteral("4:0:0:0"));
        QVERIFY(run.dialogs.messages().isEmpty());
    }

    void dropMoves_data()
    {
        QTest::addColumn<int>("moving");
        // Only the "onto no node" row uses -1; there the drop shows no question and moves nothing.
        QTest::addColumn<int>("target");    // -1: below the last node
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("shape");
        const QString same = QStringLiteral("快递[顺丰[顺丰慢递[圆通]],申通]");
        QTest::newRow("onto another template") << 2 << 3 << true << true << "快递[顺丰,申通[顺丰慢递[圆通]]]";
        QTest::newRow("onto the root") << 4 << 0 << true << true << "快递[顺丰[顺丰慢递],申通,圆通]";
        QTest::newRow("answered no") << 2 << 3 << false << true << same;
        // The rows from here on are asked and answered yes, yet the tree keeps its shape.
        QTest::newRow("onto itself") << 2 << 2 << true << true << same;
        QTest::newRow("onto its parent") << 2 << 1 << true << true << same;
        QTest::newRow("onto a descendant") << 1 << 4 << true << true << same;
        QTest::newRow("the root") << 0 << 3 << true << true << same;
        QTest::newRow("onto no node") << 2 << -1 << true << false << same;
    }
    void dropMoves()
    {
        QFETCH(int, moving);
        QFETCH(int, target);
        QFETCH(bool, yes);
        QFETCH(bool, asked);
        QFETCH(QString, shape);
        DesignerRun run;
        furnish(run);
        DesignerRun::select(moving);
        run.dialogs.clear();
        run.dialogs.answerQuestion(yes ? DialogService::Yes : DialogService::No);
        // Each node is dropped at the centre of its row; -1 uses a point 5 px above the viewport's
        // bottom, below the last node.
        const QPoint at = target >= 0
                              ? sheji->TreeView1->visualItemRect(DesignerRun::node(target)).center()
                              : QPoint(20, sheji->TreeView1->viewport()->height() - 5);
        bool accept = false;
        // A drag from the tree itself is accepted in every row, even where the drop will move
        // nothing.
        sheji->TreeView1DragOver(sheji->TreeView1, at.x(), at.y(), accept);
        QVERIFY(accept);
        sheji->TreeView1DragDrop(sheji->TreeView1, at.x(), at.y());
        QCOMPARE(run.dialogs.shown.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(run.dialogs.shown.first().text, QStringLiteral("您确认要移动分类吗？"));
        // The drop leaves a fill to wait for before the shape is compared, and FormShow then
        // checks the table.
        QVERIFY(DesignerRun::waitFilled());
        QCOMPARE(treeShape(), shape);
        sheji->FormShow();
        QVERIFY(DesignerRun::waitFilled());
        QCOMPARE(treeShape(), shape);
    }

    void dropRefusedDuringFill()
    {
        DesignerRun run;
        furnish(run);
        DesignerRun::select(2);
        const QPoint at = sheji->TreeView1->visualItemRect(DesignerRun::node(3)).center();
        // Another designer moved 3 below 2 meanwhile; this view still shows
        // the old tree while its fill runs.
        run.exec(QStringLiteral("update kuaidname set PID=2 where Id=3"));
        // Starts the fill and does not wait, so the drop below happens while the fill runs.
        sheji->TreeUtil->FillTree();
        run.dialogs.clear();
        run.dialogs.answerQuestion(DialogService::Yes);
        sheji->TreeView1DragDrop(sheji->TreeView1, at.x(), at.y());
        QCOMPARE(run.dialogs.messages().size(), 1);
        // The drop during the fill is refused with a message containing "正在刷新", and the tree ends
        // up as the table holds it, with 申通 below 顺丰慢递.
        QVERIFY(run.dialogs.messages().first().contains(QStringLiteral("正在刷新")));
        QVERIFY(DesignerRun::waitFilled());
        QCOMPARE(treeShape(), QStringLiteral("快递[顺丰[顺丰慢递[申通,圆通]]]"));
        // Drags from elsewhere are never accepted.
        bool accept = true;
        QWidget other;
        // accept starts true, so the assertion shows that the drag-over set it to false for a
        // source that is not the tree.
        sheji->TreeView1DragOver(&other, at.x(), at.y(), accept);
        QVERIFY(!accept);
    }

    void addChildAndRename()
    {
        DesignerRun run;
        DesignerRun::select(3);
        sheji->edtCaption->clear();
        sheji->acAddChild->trigger();
        // With an empty caption field the new child is added under 3 with an empty CAPTION, as id
        // 4.
        QCOMPARE(run.rows(QStringLiteral("select Id,PID,CAPTION from kuaidname where Id=4")), QStringList{"4:3:"});
        // Renaming in place stores captions as typed: long, with quotes.
        const QString typed = QStringLiteral("韵达快递 \"加急\" 'B'：超过十个字的名称");
        sheji->acEdit->trigger();
        // acEdit opens an editor for the node in place, found as a QLineEdit in the viewport.
        auto *editor = sheji->TreeView1->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The caption is written after the Return key, so the check retries until it is stored
        // exactly as typed.
        QTRY_COMPARE(run.scalar(QStringLiteral("select CAPTION from kuaidname where Id=4")).toString(), typed);
        // After the rename the labels still show the caption the node had when selected, an empty
        // one, until it is selected again.
        QCOMPARE(DesignerRun::labels().first(), QStringLiteral(""));   // labels follow the next selection
        DesignerRun::select(3);
        DesignerRun::select(4);
        // Selecting 3 and then 4 refreshes the labels: the typed caption, 4, and the parent 申通
        // with index 3.
        QCOMPARE(DesignerRun::labels(), (QStringList{typed, "4", "申通", "3"}));
        sheji->FormShow();
        QVERIFY(DesignerRun::waitFilled());
        // The refilled tree reads the caption back from kuaidname unchanged.
        QCOMPARE(DesignerRun::node(4)->text(0), typed);
    }

    // The pending picture: which template a chosen picture reaches, and
    // what the size boxes store.
};

QTEST_MAIN(TestShejiTree)
#include "test_sheji_tree.moc"
