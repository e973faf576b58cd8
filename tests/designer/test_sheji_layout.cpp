#include "DesignerFixture.h"

#include "platform/ui/TMemo.h"

#include <QMenu>
#include <QWindow>
#include <QPushButton>
#include <QTabWidget>

// The layout editor: boxes over the picture, moved and resized with real
// mouse events, and stored by "保存数据 ".
class TestShejiLayout : public QObject
{
    Q_OBJECT

    // Template 3 with three elements: A (收件人姓名), B (收件人邮编) and
    // the tick element C (保价), selected.
    static void template3(DesignerRun &run)
    {
        run.conn().StartTransaction();
        run.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(3,210,120,:1)"),
                 {FormPicture::jpeg(FormPicture::draw(620, 354))});
        run.exec(QStringLiteral("insert into kuaidican (Id,KID,mocanid,biaoti,left,top,widt,heigh,leixin,moren) "
                                "values(21,3,2,'收件人邮编',200,100,120,28,0,1)"));
        run.exec(QStringLiteral("insert into kuaidican (Id,KID,mocanid,biaoti,left,top,widt,heigh,leixin,moren) "
                                "values(20,3,1,'收件人姓名',10,10,120,28,0,1)"));
        run.exec(QStringLiteral("insert into kuaidican (Id,KID,mocanid,biaoti,left,top,widt,heigh,leixin,moren) "
                                "values(22,3,15,'保价',10,300,120,28,2,0)"));
        run.exec(QStringLiteral("insert into kuaidican (Id,KID,mocanid,biaoti,left,top,widt,heigh,leixin,moren) "
                                "values(23,1,1,'别的模板',10,10,120,28,0,1)"));
        run.conn().Commit();
        DesignerRun::select(3);
    }

    static TMemo *box(int i) { return sheji->memo1m.at(i); }

    static QStringList stored(DesignerRun &run)
    {
        return run.rows(QStringLiteral("select Id,KID,biaoti,left,top,widt,heigh from kuaidican where KID=3 order by Id"));
    }

    // Mouse events go through the window, as the platform delivers them:
    // the pressed control keeps the pointer, and moving from one control
    // to another leaves the first.
    static QWindow *win() { return sheji->windowHandle(); }
    static QPoint at(QWidget *w, QPoint p) { return w->mapTo(sheji, p); }

    // Press at 'from' on a control, move the pointer by 'by' in two steps,
    // release.
    static void drag(QWidget *w, Qt::MouseButton button, QPoint from, QPoint by)
    {
        const QPoint start = at(w, from);
        QTest::mouseMove(win(), start);
        QTest::mousePress(win(), button, Qt::NoModifier, start);
        QTest::mouseMove(win(), start + by / 2);
        QTest::mouseMove(win(), start + by);
        QTest::mouseRelease(win(), button, Qt::NoModifier, start + by);
    }

    // Moves the pointer over the box, then out of it onto the picture.
    static void leave(TMemo *b)
    {
        QTest::mouseMove(win(), at(b->viewport(), QPoint(4, 4)));
        QTest::mouseMove(win(), at(sheji->Image1, QPoint(300, 420)));
    }

private slots:
    void boxesBuilt()
    {
        DesignerRun run;
        template3(run);
        QCOMPARE(sheji->memo1m.size(), 3);
        // By catalogue element, whatever the row order.
        QCOMPARE(box(0)->toPlainText(), QStringLiteral("收件人姓名"));
        QCOMPARE(box(0)->geometry(), QRect(10, 10, 120, 28));
        QCOMPARE(box(0)->Hint, QStringLiteral("20"));
        QCOMPARE(box(1)->geometry(), QRect(200, 100, 120, 28));
        QCOMPARE(box(2)->toPlainText(), QStringLiteral("√保价"));
        QCOMPARE(box(0)->parentWidget(), sheji->Panel2);
        QVERIFY(box(0)->toolTip().isEmpty());
        QCOMPARE(box(0)->font(), sheji->font());
        // A template without elements, and no selection, show none.
        DesignerRun::select(2);
        QVERIFY(sheji->memo1m.isEmpty());
        QVERIFY(sheji->Panel2->findChildren<TMemo *>().isEmpty());
    }

    void moveAndResize()
    {
        DesignerRun run;
        template3(run);
        QVERIFY(QTest::qWaitForWindowExposed(sheji));
        TMemo *A = box(0), *B = box(1);
        // A press on a box while nothing is armed moves it; the pressed
        // point stays under the pointer.
        drag(A->viewport(), Qt::LeftButton, QPoint(4, 4), QPoint(30, 20));
        QCOMPARE(A->geometry(), QRect(40, 30, 120, 28));
        // A drag moves the box and selects none of its text.
        QVERIFY(!A->textCursor().hasSelection());
        // Going to the picture leaves A and arms its resizing; a click there
        // (no movement) disarms, and a drag on the picture then changes
        // nothing.
        QTest::mouseClick(win(), Qt::LeftButton, Qt::NoModifier, at(sheji->Image1, QPoint(500, 300)));
        QCOMPARE(sheji->bbb.data(), A);
        QCOMPARE(sheji->Panel2->cursor().shape(), Qt::ArrowCursor);
        drag(sheji->Image1, Qt::LeftButton, QPoint(500, 300), QPoint(30, 20));
        QCOMPARE(A->geometry(), QRect(40, 30, 120, 28));
        QCOMPARE(B->geometry(), QRect(200, 100, 120, 28));

        // Leave A, press on B and drag: A grows, B stays.
        leave(A);
        QCOMPARE(sheji->Panel2->cursor().shape(), Qt::SizeAllCursor);
        drag(B->viewport(), Qt::LeftButton, QPoint(4, 4), QPoint(20, 10));
        QCOMPARE(A->geometry(), QRect(40, 30, 140, 38));
        QCOMPARE(B->geometry(), QRect(200, 100, 120, 28));
        QVERIFY(!B->textCursor().hasSelection());
        // The release disarmed: pressing B again moves B.
        QCOMPARE(sheji->Panel2->cursor().shape(), Qt::ArrowCursor);
        drag(B->viewport(), Qt::LeftButton, QPoint(40, 4), QPoint(-15, 5));
        QCOMPARE(B->geometry(), QRect(185, 105, 120, 28));

        // Shrinking stops at a small positive size.
        leave(A);
        drag(sheji->Image1, Qt::LeftButton, QPoint(500, 300), QPoint(-300, -200));
        QCOMPARE(A->geometry(), QRect(40, 30, 8, 8));
    }

    void rightButtonMovesAndPopupOpensOnRelease()
    {
        DesignerRun run;
        template3(run);
        QVERIFY(QTest::qWaitForWindowExposed(sheji));
        TMemo *A = box(0);
        const QPoint start = at(A->viewport(), QPoint(4, 4));
        QTest::mouseMove(win(), start);
        QTest::mousePress(win(), Qt::RightButton, Qt::NoModifier, start);
        QTest::mouseMove(win(), start + QPoint(20, 10));
        QCOMPARE(A->geometry(), QRect(30, 20, 120, 28));
        QVERIFY(!sheji->pm2->isVisible());
        QTest::mouseRelease(win(), Qt::RightButton, Qt::NoModifier, start + QPoint(20, 10));
        QTRY_VERIFY(sheji->pm2->isVisible());
        sheji->pm2->hide();
        // Disarmed by the release: moving the pointer moves nothing.
        QTest::mouseMove(win(), start + QPoint(60, 20));
        QCOMPARE(A->geometry(), QRect(30, 20, 120, 28));
        QVERIFY(!sheji->moveFlag && !sheji->sizeFlag);
        // The popup's "删除" changes nothing.
        const QStringList before = stored(run);
        sheji->N10->trigger();
        QCOMPARE(stored(run), before);
        QCOMPARE(sheji->memo1m.size(), 3);
        // The picture has the same popup, opened on the release too.
        QTest::mouseClick(win(), Qt::RightButton, Qt::NoModifier, at(sheji->Image1, QPoint(500, 300)));
        QTRY_VERIFY(sheji->pm2->isVisible());
        sheji->pm2->hide();
    }

    void rebuildDiscardsMovesAndForgetsTheResizeTarget()
    {
        DesignerRun run;
        template3(run);
        QVERIFY(QTest::qWaitForWindowExposed(sheji));
        drag(box(0)->viewport(), Qt::LeftButton, QPoint(4, 4), QPoint(30, 20));
        leave(box(1));
        QVERIFY(sheji->bbb);
        // Switching tabs rebuilds the boxes from the table.
        sheji->rzpgcntrl1->setCurrentWidget(sheji->TabSheet2);
        sheji->rzpgcntrl1->setCurrentWidget(sheji->TabSheet1);
        QCOMPARE(box(0)->geometry(), QRect(10, 10, 120, 28));
        QVERIFY(!sheji->bbb);
        // Still armed by the cursor, a press and drag resizes no new box.
        drag(sheji->Image1, Qt::LeftButton, QPoint(500, 300), QPoint(40, 40));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(box(i)->size(), QSize(120, 28));
    }

    void saveStoresBoxes_data()
    {
        QTest::addColumn<QString>("tickText");
        QTest::addColumn<QString>("stored");
        QTest::newRow("unchanged") << "√保价" << "保价";
        QTest::newRow("tick deleted") << "保价" << "保价";
        QTest::newRow("two ticks") << "√√保价" << "√保价";
        QTest::newRow("text before the tick") << "加急√保价\n金额" << "保价\n金额";
    }
    void saveStoresBoxes()
    {
        QFETCH(QString, tickText);
        QFETCH(QString, stored);
        DesignerRun run;
        template3(run);
        run.exec(QStringLiteral("create table a3 (Id integer primary key autoincrement, 收件人姓名 string(100))"));
        QVERIFY(QTest::qWaitForWindowExposed(sheji));
        // A outside the panel, B retyped, C's text as the row says.
        drag(box(0)->viewport(), Qt::LeftButton, QPoint(4, 4), QPoint(-60, -30));
        box(1)->setPlainText(QStringLiteral("邮编"));
        box(2)->setPlainText(tickText);
        sheji->Button6->click();
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("保存模板成功")});
        QCOMPARE(TestShejiLayout::stored(run),
                 (QStringList{"20:3:收件人姓名:-50:-20:120:28", "21:3:邮编:200:100:120:28",
                              QStringLiteral("22:3:%1:10:300:120:28").arg(stored)}));
        // The column keeps its name; the other template is untouched.
        QCOMPARE(run.rows(QStringLiteral("PRAGMA table_info(a3)")).last().section(QLatin1Char(':'), 1, 1),
                 QStringLiteral("收件人姓名"));
        QCOMPARE(run.rows(QStringLiteral("select biaoti from kuaidican where KID=1")), QStringList{"别的模板"});
        // The reload shows what was stored.
        QCOMPARE(box(0)->geometry(), QRect(-50, -20, 120, 28));
    }
};

QTEST_MAIN(TestShejiLayout)
#include "test_sheji_layout.moc"
