/*
 * Checks the designer window as DesignerRun opens it: the title, the default paper size, the tabs,
 * the panel geometry and the status text. It also checks the four selection labels for the root, a
 * top-level node and a child, and how selecting a template loads its stored paper size and picture
 * into the panel and image.
 */
#include "DesignerFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>

// The designer window: its frame, the template tree's commands and the
// labels of the selection.
class TestSheji : public QObject
{
    Q_OBJECT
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
        QCOMPARE(sheji->Panel2->size(), QSize(878, 409));
        QCOMPARE(sheji->Image1->geometry(), QRect(0, 0, 872, 400));
        QCOMPARE(sheji->Panels[4]->text(), QStringLiteral("版本：V1.3"));
        // Before anything is selected, all four labels show the same prompt.
        QCOMPARE(DesignerRun::labels(), QStringList(4, QStringLiteral("请选择")));
        QCOMPARE(sheji->TreeView1->topLevelItemCount(), 1);
        QCOMPARE(sheji->TreeView1->topLevelItem(0)->text(0), QStringLiteral("快递"));

        // 系统设置 > 退出 only hides the window.
        sheji->MenuItem2->trigger();
        QVERIFY(!sheji->isVisible());
        // The global still points at the window, because hiding does not delete it.
        QVERIFY(sheji);
    }

    void labelsOfSelection_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("labels");
        // For the root, the parent labels repeat the root itself: caption 快递, index 0.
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

    void selectionLoadsPicture()
    {
        DesignerRun run;
        // Template 2 gets the fixture picture on 210 by 120 paper; template 3 gets a drawn 500 by
        // 1000 picture on 297 by 25 paper.
        run.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(2,210,120,:1)"),
                 {DesignerRun::fixture()});
        run.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(3,297,25,:1)"),
                 {FormPicture::jpeg(FormPicture::draw(500, 1000))});
        DesignerRun::select(2);
        // The sizes match millimetres at 96 pixels per inch: 210 mm gives 793.7, shown as 794, and
        // 120 mm gives 453.5, shown as 454.
        QCOMPARE(sheji->Panel2->size(), QSize(794, 454));
        QCOMPARE(sheji->Image1->size(), QSize(794, 454));
        // The stored image keeps its own pixel size, larger than the panel it is shown in.
        QCOMPARE(sheji->Image1->picture().size(), QSize(2480, 1417));
        DesignerRun::select(3);
        QCOMPARE(sheji->Edit15->text(), QStringLiteral("297"));
        QCOMPARE(sheji->Edit16->text(), QStringLiteral("25"));
        // The same rule gives 297 mm as 1123 and 25 mm as 94.
        QCOMPARE(sheji->Panel2->size(), QSize(1123, 94));
        // The 500 by 1000 picture, fitted to the 94-pixel height with its shape kept, is 47 wide;
        // centred in 1123, it starts at (1123 − 47) / 2 = 538.
        QCOMPARE(sheji->Image1->shownRect(), QRect(538, 0, 47, 94));
        // A template without a picture row keeps what was shown.
        DesignerRun::select(1);
        QCOMPARE(sheji->Panel2->size(), QSize(1123, 94));
        QCOMPARE(sheji->Image1->picture().size(), QSize(500, 1000));
        // No selection here brought up a dialog.
        QVERIFY(run.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestSheji)
#include "test_sheji.moc"
