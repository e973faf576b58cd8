/*
 * Exercises the element catalogue on the designer's second tab. It covers the fourteen built-in
 * rows laid out when the tab is first shown, adding custom elements, and deleting them from the
 * popup pm1. It also covers btn3, which places the ticked elements on the selected template as
 * kuaidican rows and as columns of that template's print-list table, named "a" followed by the
 * template id. The helpers drive the add bar (edt1, rb1, rb2, chk1, btn1) and tick rows by the
 * catalogue id each row panel carries in its Hint. Other helpers read back the placed rows and the
 * print-list columns.
 */
#include "DesignerFixture.h"

#include "platform/ui/TCheckBox.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TRadioButton.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

// The element catalogue on tab "打印元素" and the placing of elements on a
// template with its print-list columns.
class TestShejiCatalogue : public QObject
{
    Q_OBJECT

    static void showCatalogue() { sheji->rzpgcntrl1->setCurrentWidget(sheji->TabSheet2); }

    // Returns the position in panm of the row whose Hint is this id, or -1 when there is none.
    static int rowOf(int id)
    {
        for (int i = 0; i < sheji->panm.size(); ++i)
            if (sheji->panm[i]->Hint == QString::number(id))
                return i;
        return -1;
    }

    // Kind 1 checks rb1 and kind 2 checks rb2; for kind 0, both are set unchecked. The preselect
    // tick then goes into chk1, and the click on btn1 submits the element.
    static void addElement(const QString &caption, int kind, bool preselected)
    {
        sheji->edt1->setText(caption);
        sheji->rb1->setChecked(kind == 1);
        sheji->rb2->setChecked(kind == 2);
        if (kind == 0) {
            sheji->rb1->setChecked(false);
            sheji->rb2->setChecked(false);
        }
        sheji->chk1->setChecked(preselected);
        sheji->btn1->click();
    }

    // Ticks exactly the rows of these catalogue ids.
    static void tickOnly(const QList<int> &ids)
    {
        // This relies on checkm and panm being in the same order, so the tick at i belongs to the
        // panel whose Hint holds the id.
        for (int i = 0; i < sheji->checkm.size(); ++i)
            sheji->checkm[i]->setChecked(ids.contains(sheji->panm[i]->Hint.toInt()));
    }

    // Columns of a print list after Id.
    static QStringList columns(DesignerRun &run, const QString &table)
    {
        QStringList names;
        for (const QString &row : run.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
            names << row.section(QLatin1Char(':'), 1, 1);
        return names.mid(1);
    }

    static QStringList placed(DesignerRun &run, int kid)
    {
        // The rows come in order of Id, which is the order they were stored: element, caption,
        // left, top, width, height, kind, moren.
        return run.rows(QStringLiteral("select mocanid,biaoti,left,top,widt,heigh,leixin,moren from kuaidican "
                                       "where KID=%1 order by Id").arg(kid));
    }

    static void rightClick(QWidget *w)
    {
        // A right-button press and release at 3,3, which the tests expect to open pm1 for that
        // row.
        QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
        QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    }

private slots:
    void newDatabaseRows()
    {
        DesignerRun run;
        QVERIFY(sheji->panm.isEmpty());   // built on the first change of tab
        showCatalogue();
        QCOMPARE(sheji->panm.size(), 14);
        QCOMPARE(sheji->checkm.size(), 14);
        for (int i = 0; i < 14; ++i) {
            // Rows fill columns of fifteen: c = i / 15 and r = i % 15. With fourteen rows all stay
            // in column 0, and the last one sits at 26 × 13 + 10 = 348.
            const int c = i / 15, r = i % 15;
            QCOMPARE(sheji->panm[i]->geometry(), QRect(280 * c + 15, 26 * r + 10, 270, 25));
            QCOMPARE(sheji->panm[i]->Hint, QString::number(i + 1));
            QCOMPARE(sheji->checkm[i]->Hint, QString::number(i + 1));
            QVERIFY(sheji->panm[i]->toolTip().isEmpty());
            QCOMPARE(sheji->checkm[i]->geometry(), QRect(2, 2, 150, 21));
            QCOMPARE(sheji->Radio1m[i]->geometry(), QRect(160, 2, 50, 21));
            QCOMPARE(sheji->Radio2m[i]->geometry(), QRect(200, 2, 50, 21));
            // Every built-in row starts ticked except positions 5 and 12.
            QCOMPARE(sheji->checkm[i]->isChecked(), i != 5 && i != 12);   // the two telephones
            QCOMPARE(sheji->Radio1m[i]->isChecked(), i >= 7);             // the senders
            QVERIFY(!sheji->Radio2m[i]->isChecked());
            // The kind options of built-in rows cannot be changed.
            QVERIFY(!sheji->Radio1m[i]->isEnabled() && !sheji->Radio2m[i]->isEnabled());
            QVERIFY(sheji->checkm[i]->isEnabled());
        }
        QCOMPARE(sheji->checkm[5]->text(), QStringLiteral("收件人电话"));
        QCOMPARE(sheji->checkm[12]->text(), QStringLiteral("寄件人电话"));
    }

    void addAndDeleteElements()
    {
        DesignerRun run;
        showCatalogue();
        addElement(QStringLiteral("保价金额"), 2, false);
        addElement(QStringLiteral("O'Brien 签收"), 1, true);   // a quote is a caption like any other
        // The repeated caption is refused with a message, so no third row is added.
        addElement(QStringLiteral("保价金额"), 0, true);
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("名称不能重复！")});
        // An element added without its preselect tick stores zhuangtai 1, one added with the tick
        // stores 0, and leixin holds the kind.
        QCOMPARE(run.rows(QStringLiteral("select Id,biaoti,zhuangtai,leixin,moren from mocan where Id > 14")),
                 (QStringList{"15:保价金额:1:2:0", "16:O'Brien 签收:0:1:0"}));
        QCOMPARE(sheji->panm.size(), 16);
        // Position 14 is row 14 of column 0, at top 26 × 14 + 10 = 374. Position 15 starts column
        // 1, at left 280 + 15 = 295 and top 10.
        QCOMPARE(sheji->panm[14]->geometry(), QRect(15, 374, 270, 25));
        QCOMPARE(sheji->panm[15]->geometry(), QRect(295, 10, 270, 25));
        QVERIFY(!sheji->checkm[14]->isChecked() && sheji->checkm[15]->isChecked());
        // Unlike the built-ins, a custom row's options are enabled.
        QVERIFY(sheji->Radio2m[14]->isChecked() && sheji->Radio2m[14]->isEnabled());
        QVERIFY(sheji->Radio1m[15]->isChecked());
        // The bar keeps its state.
        QCOMPARE(sheji->edt1->text(), QStringLiteral("保价金额"));

        // Row 16 pressed last, then the popup opened on an option of row 15:
        // the popup's row is deleted, without a question.
        run.dialogs.clear();
        // A left click on the panel of row 16 records its id in aaa.
        QTest::mouseClick(sheji->panm[15], Qt::LeftButton, Qt::NoModifier, QPoint(155, 12));
        QCOMPARE(sheji->aaa, QStringLiteral("16"));
        rightClick(sheji->Radio1m[14]);
        QTRY_VERIFY(sheji->pm1->isVisible());
        QCOMPARE(sheji->aaa, QStringLiteral("16"));   // a press on an option does not count
        sheji->pm1->hide();
        sheji->N9->trigger();
        // Row 15 is gone and panm shrinks from 16 to 15.
        QCOMPARE(run.rows(QStringLiteral("select Id from mocan where Id > 14")), QStringList{"16"});
        QCOMPARE(sheji->panm.size(), 15);
        QVERIFY(run.dialogs.shown.isEmpty());

        // Built-ins stay.
        rightClick(sheji->checkm[13]);
        QTRY_VERIFY(sheji->pm1->isVisible());
        // A right click on a built-in's tick box does update aaa, unlike the press on an option
        // above.
        QCOMPARE(sheji->aaa, QStringLiteral("14"));
        sheji->pm1->hide();
        sheji->N9->trigger();
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("默认项目不能删除！")});
        // Fourteen built-ins plus row 16 remain.
        QCOMPARE(run.scalar(QStringLiteral("select count(*) from mocan")).toInt(), 15);
    }

    void placeElements()
    {
        DesignerRun run;
        showCatalogue();
        sheji->btn3->click();
        // With no template selected, btn3 only shows this message.
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("请选择快递名称！")});
        run.dialogs.clear();

        DesignerRun::select(3);
        showCatalogue();
        // Twelve, because the fourteen built-ins minus the two unticked telephones.
        sheji->btn3->click();   // the twelve pre-ticked
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("提交成功！")});
        QCOMPARE(sheji->rzpgcntrl1->currentWidget(), sheji->TabSheet1);
        const QStringList rows = placed(run, 3);
        QCOMPARE(rows.size(), 12);
        // Boxes go down a column in steps of 30 from 10,10, so the sixth ticked row, element 7,
        // sits at top 10 + 5 × 30 = 160.
        QCOMPARE(rows[0], QStringLiteral("1:收件人姓名:10:10:120:28:0:1"));
        QCOMPARE(rows[5], QStringLiteral("7:收件人地址:10:160:120:28:0:1"));
        QCOMPARE(rows[9], QStringLiteral("11:寄件人地区:10:280:120:28:1:1"));
        // After ten boxes, the placing moves 125 to the right, to left 135, and starts again at
        // top 10.
        QCOMPARE(rows[10], QStringLiteral("12:寄件人手机:135:10:120:28:1:1"));   // the eleventh
        QCOMPARE(rows[11], QStringLiteral("14:寄件人地址:135:40:120:28:1:1"));
        // The boxes came with the switch of tab.
        QCOMPARE(sheji->memo1m.size(), 12);
        // The memo boxes were built on the switch to the first tab.
        QCOMPARE(sheji->memo1m[10]->geometry(), QRect(135, 10, 120, 28));

        // Placing again stores nothing and still succeeds; a new element
        // starts at 10,10 again.
        run.dialogs.clear();
        showCatalogue();
        sheji->btn3->click();
        QCOMPARE(placed(run, 3).size(), 12);
        showCatalogue();
        sheji->checkm[5]->setChecked(true);
        addElement(QStringLiteral("保价 金额（元）"), 2, true);
        // Element 1 is already placed and stores nothing more. Elements 6 and 15 are new and go to
        // 10,10 and 10,40.
        tickOnly({1, 6, 15});
        sheji->btn3->click();
        // One message comes from the repeat click and one from this click; the add in between
        // shows none.
        QCOMPARE(run.dialogs.messages(), (QStringList{"提交成功！", "提交成功！"}));
        QCOMPARE(placed(run, 3).mid(12),
                 (QStringList{"6:收件人电话:10:10:120:28:0:1", "15:保价 金额（元）:10:40:120:28:2:0"}));
        // One column per placed element, whole names, in the order of the rows.
        QStringList captions;
        for (const QString &r : placed(run, 3))
            captions << r.section(QLatin1Char(':'), 1, 1);
        // Columns take the caption whole, spaces and full-width brackets included.
        QCOMPARE(columns(run, QStringLiteral("a3")), captions);
        QCOMPARE(sheji->memo1m.size(), 14);
        // A box of kind 2 shows its caption behind a tick mark.
        QCOMPARE(sheji->memo1m.last()->toPlainText(), QStringLiteral("√保价 金额（元）"));
    }

    void placeOnRootAndWithNothingTicked()
    {
        DesignerRun run;
        DesignerRun::select(0);
        showCatalogue();
        tickOnly({});
        sheji->btn3->click();
        // The root can carry a template too: table a0 is created even with nothing ticked.
        QVERIFY(run.tableExists(QStringLiteral("a0")));
        QCOMPARE(columns(run, QStringLiteral("a0")), QStringList{});
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("提交成功！")});
        showCatalogue();
        tickOnly({2});
        sheji->btn3->click();
        QCOMPARE(placed(run, 0), QStringList{"2:收件人邮编:10:10:120:28:0:1"});
    }

    void clashingCaptionStoresNothingForIt_data()
    {
        QTest::addColumn<QString>("caption");
        // SQLite column names ignore case, so iD clashes with the Id column.
        QTest::newRow("id in another case") << "iD";
        QTest::newRow("column already there") << "收件人姓名";
        QTest::newRow("empty") << "";
    }
    void clashingCaptionStoresNothingForIt()
    {
        QFETCH(QString, caption);
        DesignerRun run;
        DesignerRun::select(3);
        showCatalogue();
        tickOnly({1});
        sheji->btn3->click();
        run.dialogs.clear();
        // A deleted and re-added element, or a caption no column can take.
        showCatalogue();
        // Built-in 1 is renamed and a new row takes its old caption. That row and 后来的, added next,
        // take ids 15 and 16, the ids ticked below.
        if (caption == QStringLiteral("收件人姓名")) {
            run.exec(QStringLiteral("update mocan set biaoti='旧名' where Id=1"));
            run.exec(QStringLiteral("insert into mocan (biaoti,zhuangtai,leixin,moren) values('收件人姓名',0,0,0)"));
        } else {
            addElement(caption, 0, true);
        }
        addElement(QStringLiteral("后来的"), 0, true);
        sheji->rzpgcntrl1->setCurrentWidget(sheji->TabSheet1);
        showCatalogue();
        run.dialogs.clear();
        tickOnly({2, 15, 16});
        sheji->btn3->click();
        // Exactly one message comes, and it names the clashing caption in quotes.
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY2(run.dialogs.messages().first().contains(QStringLiteral("“%1”").arg(caption)),
                 qPrintable(run.dialogs.messages().first()));
        // On failure the window stays on the catalogue tab, while a success switches to the first
        // tab.
        QCOMPARE(sheji->rzpgcntrl1->currentWidget(), sheji->TabSheet2);
        // The element before it stays; nothing of it or after it is stored.
        QCOMPARE(placed(run, 3), (QStringList{"1:收件人姓名:10:10:120:28:0:1", "2:收件人邮编:10:10:120:28:0:1"}));
        QCOMPARE(columns(run, QStringLiteral("a3")), (QStringList{"收件人姓名", "收件人邮编"}));
    }
};

QTEST_MAIN(TestShejiCatalogue)
#include "test_sheji_catalogue.moc"
