/*
 * Tests the main window through a MainRun fixture that logs in, adds templates and elements,
 * selects tree nodes, clicks tabs and records the dialogs shown and the URLs opened. Every slot
 * builds its own MainRun, then drives the shared windows maindy, kehuweihu, sheji and passedit and
 * the data module shuju through their public members. It checks the results against the list
 * tables a<kid>, the recorded dialogs and widget geometry. ShowSpy captures a window's state at
 * the moment it is shown, and rowsOf reads one stored column back. The entry panel members
 * (edit1m, label2m, checkm) are only built after a template is selected and the list tab is
 * opened, so most slots follow that order first.
 */
#include "MainFixture.h"

#include "addressbook/Tkehuweihu.h"
#include "start/Tpassedit.h"
#include "designer/Tsheji.h"
#include "platform/data/TField.h"
#include "platform/data/TIniFile.h"
#include "platform/ui/ChineseUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace {

// Records a window's state at the moment it is shown.
class ShowSpy : public QObject
{
public:
    // The callback is stored and the spy filters the given window's events; the window gets no
    // further callbacks once the spy is destroyed, because Qt drops a deleted object from event
    // filter lists.
    explicit ShowSpy(QWidget *w, std::function<void()> onShow) : m_onShow(std::move(onShow))
    {
        w->installEventFilter(this);
    }
    // An event filter runs before the target's own event handling, so the callback sees the state
    // the window has just before it shows. Returning false lets the Show event go on to the window
    // unchanged.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            m_onShow();
        return false;
    }

private:
    std::function<void()> m_onShow;
};

// Reads one column of list table a<kid> in Id order. A NULL cell becomes "<null>" so tests can
// tell it apart from an empty string. The column name is bracketed because the names are Chinese
// text.
QStringList rowsOf(MainRun &run, int kid, const QString &column)
{
    TFDQuery q;
    q.setConnection(&run.conn());
    q.Open(QStringLiteral("select [%1] from a%2 order by Id").arg(column).arg(kid));
    QStringList out;
    for (; !q.Eof(); q.Next())
        out << (q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString());
    return out;
}

// The element ids 1 to 14, passed to placeElements to put every one of the fourteen standard
// elements on a template.
const QList<int> kAll14{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

} // namespace

// The main window: frame, show, menus, template view, entry panel and list.
class TestMaindy : public QObject
{
    Q_OBJECT

private slots:
    // Writes an uninstalled printer and the title font keys into the settings file before login.
    // It snapshots the file's bytes, then checks the window, status panels, printer box, tree and
    // field font after the show, and checks that the file is unchanged.
    void showDoesItsStepsInOrder()
    {
        TempWorkDir pre;   // the settings file is written before the run
        MainRun run(false);
        TIniFile ini(Tshuju::IniFileName());
        ini.WriteString(QStringLiteral("打印"), QStringLiteral("针打"), QStringLiteral("早已卸载的针式打印机"));
        ini.WriteString(QStringLiteral("title"), QStringLiteral("font-name"), QStringLiteral("WenQuanYi Micro Hei"));
        ini.WriteString(QStringLiteral("title"), QStringLiteral("font-size"), QStringLiteral("14"));
        ini.WriteString(QStringLiteral("title"), QStringLiteral("font-style"), QStringLiteral("fsItalic"));
        QFile f(Tshuju::IniFileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Set before login so the check after it proves the show clears the edit flag.
        maindy->xiudizhi = true;
        run.dialogs.clear();
        run.logIn();

        QVERIFY(maindy->isVisible());
        QVERIFY(run.dialogs.shown.isEmpty());
        QVERIFY(!maindy->xiudizhi);
        // The status bar has five panels; the last holds the version text and the first must not
        // be empty.
        QCOMPARE(maindy->Panels.size(), 5);
        QCOMPARE(maindy->Panels[4]->text(), QStringLiteral("版本：V1.3"));
        QVERIFY(!maindy->Panels[0]->text().isEmpty());
        // The maker's texts show whole in their panels in the interface font.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(QFontMetrics(ChineseUi::font()).horizontalAdvance(maindy->Panels[i]->text())
                         <= maindy->Panels[i]->width(),
                     qPrintable(maindy->Panels[i]->text()));
        // The stored printer stays, though not installed; the list is the system's.
        QCOMPARE(maindy->ComboBox4->currentText(), QStringLiteral("早已卸载的针式打印机"));
        QStringList items;
        for (int i = 0; i < maindy->ComboBox4->count(); ++i)
            items << maindy->ComboBox4->itemText(i);
        QCOMPARE(items, QPrinterInfo::availablePrinterNames());
        // Filling the empty list keeps the text and writes nothing.
        maindy->fillPrinterBox({QStringLiteral("办公室激光"), QStringLiteral("PDF")});
        // After fillPrinterBox the box holds exactly the two given names, yet its current text is
        // still the stored printer, which is in neither list.
        QCOMPARE(maindy->ComboBox4->count(), 2);
        QCOMPARE(maindy->ComboBox4->currentText(), QStringLiteral("早已卸载的针式打印机"));
        // The tree: the root and the three first-start nodes.
        QCOMPARE(maindy->TreeView1->topLevelItemCount(), 1);
        // QTreeWidgetItemIterator walks every item at every depth, so the count covers the root
        // plus its three children: 4.
        int nodes = 0;
        for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it)
            ++nodes;
        QCOMPARE(nodes, 4);
        // The field font.
        QCOMPARE(maindy->FontDialog1.Font.family(), QStringLiteral("WenQuanYi Micro Hei"));
        QCOMPARE(maindy->FontDialog1.Font.pointSize(), 14);
        QVERIFY(maindy->FontDialog1.Font.italic());
        QVERIFY(!maindy->FontDialog1.Font.bold());
        QCOMPARE(maindy->FontDialog1.Color, -16777208);   // no colour key: as it was
        // Nothing was written by the show.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A byte-for-byte comparison, so even a rewrite with equal content in a different order or
        // encoding would fail.
        QCOMPARE(f.readAll(), before);
        // With no template selected yet, the size fields show 210 and 120 and the first page is
        // current.
        QCOMPARE(maindy->Edit15->text(), QStringLiteral("210"));
        QCOMPARE(maindy->Edit16->text(), QStringLiteral("120"));
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet1);
    }

    // A null QString in size or color means the key is not written at all. The rows expect the
    // same fallback colour whenever size or colour fails to parse, with a single error dialog. A
    // bad size leaves even a valid colour unapplied ("12.5" with "255" gives 8 and the fallback
    // colour), while a bad colour keeps a size already read ("10" with "red" gives 10).
    void fontKeysMissingOrBad_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("color");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("colorValue");
        QTest::addColumn<bool>("reported");
        QTest::newRow("no keys") << QString() << QString() << 8 << -16777208 << false;
        QTest::newRow("size only") << QStringLiteral("12") << QString() << 12 << -16777208 << false;
        QTest::newRow("colour only") << QString() << QStringLiteral("255") << 8 << 255 << false;
        QTest::newRow("size not whole") << QStringLiteral("12.5") << QStringLiteral("255") << 8 << -16777208 << true;
        QTest::newRow("colour letters") << QStringLiteral("10") << QStringLiteral("red") << 10 << -16777208 << true;
    }

    void fontKeysMissingOrBad()
    {
        QFETCH(QString, size);
        QFETCH(QString, color);
        MainRun run(false);
        TIniFile ini(Tshuju::IniFileName());
        // isNull rather than isEmpty, so only the rows that name a key write it.
        if (!size.isNull())
            ini.WriteString(QStringLiteral("title"), QStringLiteral("font-size"), size);
        if (!color.isNull())
            ini.WriteString(QStringLiteral("title"), QStringLiteral("font-color"), color);
        run.dialogs.clear();
        run.logIn();
        QVERIFY(maindy->isVisible());
        QFETCH(bool, reported);
        // Exactly one error dialog for a bad key, none for a missing one.
        QCOMPARE(run.dialogs.shown.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(run.dialogs.shown.first().kind, QStringLiteral("error"));
        // QTEST compares against the data column of that name for the current row.
        QTEST(maindy->FontDialog1.Font.pointSize(), "points");
        QTEST(int(maindy->FontDialog1.Color), "colorValue");
    }

    void menusOpenTheirWindows()
    {
        MainRun run;
        // The address book's kind is set before it is shown.
        QList<bool> checkedAtShow;
        // Records checkbox1's state at the moment the address book is shown. A recorded true
        // proves N5 sets the box before showing, not after.
        ShowSpy spy(kehuweihu, [&] { checkedAtShow << kehuweihu->checkbox1->isChecked(); });
        maindy->N5->trigger();
        QVERIFY(kehuweihu->isVisible());
        QCOMPARE(checkedAtShow, QList<bool>{true});
        // Hidden so that N6's show raises a second Show event; showing an already visible widget
        // sends none.
        kehuweihu->hide();
        maindy->N6->trigger();
        QCOMPARE(checkedAtShow, (QList<bool>{true, false}));
        QVERIFY(!kehuweihu->checkbox1->isChecked());

        // The home page first, then the designer.
        QList<bool> designerShownAtOpen;
        QObject::connect(&run.shell, &QObject::destroyed, [] {});
        // Records whether the shell had opened anything yet when the designer is shown. The single
        // false entry means the home page URL was opened before the designer appeared.
        ShowSpy designer(sheji, [&] { designerShownAtOpen << run.shell.opened.isEmpty(); });
        maindy->N7->trigger();
        QVERIFY(sheji->isVisible());
        QCOMPARE(designerShownAtOpen, QList<bool>{false});
        QCOMPARE(run.shell.opened.size(), 1);
        QCOMPARE(run.shell.opened.at(0).scheme(), QStringLiteral("https"));

        // Each of these three items opens one more URL, taking the count from 1 to 4. The fourth
        // is the local help file in the run directory, and the two before it must differ.
        maindy->N12->trigger();
        maindy->N13->trigger();
        maindy->N14->trigger();
        QCOMPARE(run.shell.opened.size(), 4);
        QCOMPARE(run.shell.opened.at(3), QUrl::fromLocalFile(run.dir.file(QStringLiteral("说明文档.txt"))));
        QVERIFY(run.shell.opened.at(1) != run.shell.opened.at(2));

        maindy->N25->trigger();
        QVERIFY(passedit->isVisible());
    }

    void tabChangeNeedsATemplate()
    {
        MainRun run;
        run.dialogs.clear();
        // The user's change of tab is guarded, whichever tab.
        for (int tab = 1; tab < maindy->PageControl1->count(); ++tab) {
            // Clicks the centre of each tab's rectangle in the tab bar, as a user would, instead
            // of setting the page in code.
            QTest::mouseClick(maindy->PageControl1->tabBar(), Qt::LeftButton, {},
                              maindy->PageControl1->tabBar()->tabRect(tab).center());
            // With no template selected the page snaps back to the first sheet after each click.
            QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet1);
        }
        // One message per tab after the first, so the loop's five clicks mean PageControl1 has six
        // pages.
        QCOMPARE(run.dialogs.messages(), QStringList(5, QStringLiteral("请先选择打印模板")));
        // A tab made active by code runs no handler.
        run.dialogs.clear();
        // setActiveTab switches without the guard: the page changes and no dialog appears.
        maindy->setActiveTab(maindy->ts1);
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->ts1);
        QVERIFY(run.dialogs.shown.isEmpty());
    }

    void closingTheMainWindowEndsTheProgram()
    {
        MainRun run;
        kehuweihu->show();
        passedit->show();
        // Both timers fire only once exec starts the event loop. The close of the main window runs
        // first, while the other windows are still shown.
        QTimer::singleShot(0, maindy, &QWidget::close);
        // A fallback that exits with 1 after five seconds, so a close that does not end the
        // program fails the test instead of hanging it.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
        // An exit code of 0 means the loop ended because of the close, not because of the fallback
        // timer.
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!login->isVisible());
    }

    void listWithoutTableOpensTheDesigner()
    {
        MainRun run;
        // Node 0 is the tree root, so the list tab looks for a table a0 that does not exist.
        QVERIFY(run.select(0));   // the root: there is no list "a0"
        run.dialogs.clear();
        run.clickTab(maindy->ts1);
        // The tab does switch; the missing table is reported with one message and the designer
        // window opens.
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->ts1);
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("缺少快递数据请添加")});
        QVERIFY(sheji->isVisible());
    }

    // A click on a template shows that template at once: its size, its
    // picture and its boxes, not those of the template selected before.
    void clickedTemplateIsTheOneShown()
    {
        MainRun run;
        const int a = run.addTemplate(QStringLiteral("宽的"));
        // The two templates differ in size, picture and boxes, so any leftover from the first
        // would show in the checks after the second click.
        run.addPicture(a, 200, 110, MainRun::jpeg(800, 440, Qt::darkGreen));
        run.placeElements(a, {1});
        const int b = run.addTemplate(QStringLiteral("窄的"));
        run.addPicture(b, 100, 80, MainRun::jpeg(400, 320, Qt::darkRed));
        run.placeElements(b, {7, 8});
        run.refillTree();
        maindy->show();
        QVERIFY(QTest::qWaitForWindowExposed(maindy));
        // Finds the tree item whose node data Index equals kid, scrolls it into view so its visual
        // rectangle is valid, and clicks its centre.
        auto click = [](int kid) {
            for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it)
                if (TTreeUtils::nodeData(*it) && TTreeUtils::nodeData(*it)->Index == kid) {
                    maindy->TreeView1->scrollToItem(*it);
                    QTest::mouseClick(maindy->TreeView1->viewport(), Qt::LeftButton, {},
                                      maindy->TreeView1->visualItemRect(*it).center());
                    return;
                }
            QFAIL("no such template in the tree");
        };
        click(a);
        QCOMPARE(maindy->Edit15->text(), QStringLiteral("200"));
        QCOMPARE(maindy->memo1m.size(), 1);
        click(b);
        QCOMPARE(maindy->Edit15->text(), QStringLiteral("100"));
        QCOMPARE(maindy->Edit16->text(), QStringLiteral("80"));
        // Two boxes for b's elements 7 and 8, not b's two plus a's one.
        QCOMPARE(maindy->memo1m.size(), 2);
        QCOMPARE(maindy->memo1m[0]->toPlainText(), QStringLiteral("收件人地址"));
    }

    void templateView()
    {
        MainRun run;
        const int tick = run.addElement(QStringLiteral("保价"), 2);
        const int a = run.addTemplate(QStringLiteral("有底图"));
        run.addPicture(a, 210, 120, MainRun::jpeg(1000, 500, Qt::darkGreen));
        // The tick element gets the second type argument, 2; the template stores its elements in
        // the order 7, tick, 1.
        run.placeElements(a, {7, tick, 1});   // stored out of catalogue order
        const int b = run.addTemplate(QStringLiteral("无底图"));
        run.placeElements(b, {2}, false);
        const int c = run.addTemplate(QStringLiteral("无元素"));
        run.refillTree();
        run.dialogs.clear();

        QVERIFY(run.select(a));
        QCOMPARE(maindy->Edit15->text(), QStringLiteral("210"));
        QCOMPARE(maindy->Edit16->text(), QStringLiteral("120"));
        // 210 by 120 maps to 794 by 454 at about 3.78 pixels per unit (210 × 3.78 ≈ 794, 120 ×
        // 3.78 ≈ 454).
        QCOMPARE(maindy->Panel2->size(), QSize(794, 454));
        QCOMPARE(maindy->Image1->size(), QSize(794, 454));
        // The 1000 by 500 picture keeps its 2:1 shape at the panel's width: 794 wide gives 397
        // high, centred in 454 with (454 − 397) / 2 = 28 above.
        QCOMPARE(maindy->Image1->shownRect(), QRect(0, 28, 794, 397));
        QStringList texts;
        // Every box sits directly on Panel2 and uses the field font read at show time.
        for (QPlainTextEdit *box : maindy->memo1m) {
            texts << box->toPlainText();
            QCOMPARE(box->parentWidget(), maindy->Panel2);
            QCOMPARE(box->font(), maindy->FontDialog1.Font);
        }
        // Shown in element order 1, 7, tick, not the stored order; the tick element's box carries
        // a "√" before its name.
        QCOMPARE(texts, (QStringList{"收件人姓名", "收件人地址", "√保价"}));
        // The box of 收件人地址 was placed first: at 20,10, 120 by 22.
        QCOMPARE(maindy->memo1m[1]->geometry(), QRect(20, 10, 120, 22));
        // The Hint property holds the Id of the kuaidican row that places element 7 on template a.
        QCOMPARE(maindy->memo1m[1]->property("Hint").toString(),
                 run.scalar(QStringLiteral("select Id from kuaidican where KID=%1 and mocanid=7").arg(a)).toString());

        // No picture row: the picture and size stay, the boxes are the new ones.
        maindy->Edit15->setText(QStringLiteral("200"));
        QVERIFY(run.select(b));
        QCOMPARE(maindy->Edit15->text(), QStringLiteral("200"));
        QCOMPARE(maindy->Panel2->size(), QSize(794, 454));
        QVERIFY(maindy->Image1->hasPicture());
        QCOMPARE(maindy->memo1m.size(), 1);
        QCOMPARE(maindy->memo1m[0]->toPlainText(), QStringLiteral("收件人邮编"));
        QVERIFY(run.select(c));
        // A template with no elements leaves memo1m empty and no text box under Panel2, so the
        // previous boxes were removed, not just hidden.
        QVERIFY(maindy->memo1m.isEmpty());
        QCOMPARE(maindy->Panel2->findChildren<QPlainTextEdit *>().size(), 0);
        QCOMPARE(run.dialogs.texts(), QStringList());
    }

    void entryPanelLines()
    {
        MainRun run;
        const int kid = run.addTemplate(QStringLiteral("圆通"));
        run.placeElements(kid, kAll14);
        run.refillTree();
        QVERIFY(run.select(kid));
        run.clickTab(maindy->ts1);
        QCOMPARE(maindy->label1m.size(), 14);
        QCOMPARE(maindy->edit1m.size(), 14);
        for (int i = 0; i < 14; ++i) {
            const int c = i / 11, r = i % 11;
            QCOMPARE(maindy->label1m[i]->geometry(), QRect(c * 245 + 5, r * 25 + 20, 30, 20));
            QCOMPARE(maindy->label2m[i]->geometry(), QRect(c * 245 + 35, r * 25 + 20, 100, 20));
            QCOMPARE(maindy->edit1m[i]->geometry(), QRect(c * 245 + 140, r * 25 + 20, 100, 20));
            QCOMPARE(maindy->label1m[i]->text(), QString::number(i + 1));
            // Text elements get no tick box, so their checkm slot is null.
            QVERIFY(!maindy->checkm[i]);
        }
        // The twelfth element starts the second column.
        QCOMPARE(maindy->label1m[11]->pos(), QPoint(250, 20));
        QCOMPARE(maindy->label2m[11]->pos(), QPoint(280, 20));
        QCOMPARE(maindy->edit1m[11]->pos(), QPoint(385, 20));
        QCOMPARE(maindy->label2m[0]->text(), QStringLiteral("收件人姓名"));
        // Exactly three widgets per element directly under pnl2, so no widgets are left over from
        // an earlier build.
        QCOMPARE(maindy->pnl2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 14 * 3);
    }

    void tickBoxes()
    {
        MainRun run;
        const int tick = run.addElement(QStringLiteral("保价"), 2);
        // A template whose first element is a text, one whose first is a tick box.
        const int first = run.addTemplate(QStringLiteral("文字在前"));
        // The first template is opened first so that slot 0 already holds a text input when the
        // panel is rebuilt for kid, where slot 0 must become a tick box.
        run.placeElements(first, {1, 7});
        const int kid = run.addTemplate(QStringLiteral("勾选在前"));
        run.placeElements(kid, {tick, 1});
        run.exec(QStringLiteral("insert into a%1 ([保价],[收件人姓名]) values(null,'甲')").arg(kid));
        run.exec(QStringLiteral("insert into a%1 ([保价],[收件人姓名]) values('√','乙')").arg(kid));
        run.refillTree();
        QVERIFY(run.select(first));
        run.clickTab(maindy->ts1);
        run.clickTab(maindy->TabSheet1);
        QVERIFY(run.select(kid));
        run.clickTab(maindy->ts1);
        // A tick element's slot has neither input nor name label, only the check box, placed where
        // the name label would be (x = 35).
        QVERIFY(!maindy->edit1m[0] && !maindy->label2m[0]);
        QVERIFY(maindy->checkm[0]);
        QCOMPARE(maindy->checkm[0]->text(), QStringLiteral("保价"));
        QCOMPARE(maindy->checkm[0]->geometry(), QRect(35, 20, 100, 20));

        // NULL loads unchecked, "√" checked.
        maindy->dbgrdh1->setCurrentIndex(maindy->ds1->model()->index(0, 1));
        // xiugaiExecute loads the grid's current row into the panel and enters edit mode.
        maindy->xiugaiExecute();
        QVERIFY(!maindy->checkm[0]->isChecked());
        QCOMPARE(maindy->edit1m[1]->text(), QStringLiteral("甲"));
        maindy->dbgrdh1->setCurrentIndex(maindy->ds1->model()->index(1, 1));
        maindy->xiugaiExecute();
        QVERIFY(maindy->checkm[0]->isChecked());
        // Saved unchecked: the empty text, not NULL.
        maindy->checkm[0]->setChecked(false);
        // In edit mode the save updates the loaded second row from "√" to "", so the table still
        // has two rows.
        maindy->baocundizhiExecute();
        QCOMPARE(rowsOf(run, kid, QStringLiteral("保价")), (QStringList{"<null>", ""}));
        maindy->checkm[0]->setChecked(true);
        maindy->baocundizhiExecute();
        // The earlier save ended edit mode, so this one appends a third row holding "√".
        QCOMPARE(rowsOf(run, kid, QStringLiteral("保价")), (QStringList{"<null>", "", "√"}));
    }

    void editRowFiveThenSave()
    {
        MainRun run;
        const int kid = run.addTemplate(QStringLiteral("中通"));
        run.placeElements(kid, kAll14);
        for (int r = 1; r <= 8; ++r)
            run.exec(QStringLiteral("insert into a%1 ([收件人姓名],[收件人地址]) values(:1,:2)").arg(kid),
                     {QStringLiteral("客户%1").arg(r), QStringLiteral("地址%1").arg(r)});
        run.refillTree();
        QVERIFY(run.select(kid));
        run.clickTab(maindy->ts1);
        QCOMPARE(maindy->ds1->model()->rowCount(), 8);
        run.dialogs.clear();
        // A double click on row five loads it.
        QTableView *grid = maindy->dbgrdh1;
        // Scrolled first so the cell's visual rectangle is on screen; the single click selects row
        // five before the double click loads it.
        grid->scrollTo(maindy->ds1->model()->index(4, 1));
        const QRect cell = grid->visualRect(maindy->ds1->model()->index(4, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(maindy->xiudizhi);
        QCOMPARE(maindy->edit1m[0]->text(), QStringLiteral("客户5"));
        // The second input belongs to element 2, which row five never set.
        QCOMPARE(maindy->edit1m[1]->text(), QString());
        maindy->edit1m[0]->setText(QStringLiteral("改过的客户"));
        maindy->btn4->click();
        // The success text carries a trailing space, matched as shown.
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("保存成功 ")});
        QVERIFY(!maindy->xiudizhi);
        QCOMPARE(rowsOf(run, kid, QStringLiteral("收件人姓名")),
                 (QStringList{"客户1", "客户2", "客户3", "客户4", "改过的客户", "客户6", "客户7", "客户8"}));
        // The address of row five is written back unchanged while its name is updated in place.
        QCOMPARE(rowsOf(run, kid, QStringLiteral("收件人地址")).at(4), QStringLiteral("地址5"));
        QCOMPARE(maindy->ds1->model()->rowCount(), 8);
        // The grid's query is reopened after the save and shows the new name at index 4.
        QCOMPARE(shuju->FDQuery8->value(4, 1).toString(), QStringLiteral("改过的客户"));
        // The panel keeps its inputs: two more saves append two equal rows.
        maindy->btn4->click();
        maindy->btn4->click();
        QCOMPARE(rowsOf(run, kid, QStringLiteral("收件人姓名")).mid(7),
                 (QStringList{"客户8", "改过的客户", "改过的客户"}));
        QCOMPARE(rowsOf(run, kid, QStringLiteral("收件人地址")).mid(7), (QStringList{"地址8", "地址5", "地址5"}));
        // Eight rows plus the two appended ones.
        QCOMPARE(maindy->ds1->model()->rowCount(), 10);
    }

    // A mistyped old password in the password window: the list shown
    // before stays usable, and the next save writes its row.
    void saveAfterAFailedPasswordChange()
    {
        MainRun run;
        const int kid = run.addTemplate(QStringLiteral("圆通"));
        run.placeElements(kid, {1, 7});
        run.refillTree();
        QVERIFY(run.select(kid));
        run.clickTab(maindy->ts1);
        passedit->show();
        passedit->Edit1->setText(QStringLiteral("840728"));
        passedit->Edit2->setText(QStringLiteral("新的"));
        passedit->Edit3->setText(QStringLiteral("新的"));
        run.dialogs.clear();
        QTest::mouseClick(passedit->Button2, Qt::LeftButton);
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("密码错误")});
        passedit->hide();
        maindy->edit1m[0]->setText(QStringLiteral("张三"));
        run.dialogs.clear();
        // The failed password change must not disturb the list's connection or query; the save
        // still appends and the grid shows one row.
        QTest::mouseClick(maindy->btn4, Qt::LeftButton);
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("保存成功 ")});
        QCOMPARE(rowsOf(run, kid, QStringLiteral("收件人姓名")), QStringList{"张三"});
        QCOMPARE(maindy->ds1->model()->rowCount(), 1);
    }

    // After a save the grid holds the list as stored, also when rows or
    // columns were added to it meanwhile by other commands.
    void saveShowsTheListAsStored()
    {
        MainRun run;
        const int kid = run.addTemplate(QStringLiteral("韵达"));
        run.placeElements(kid, {1, 7});
        run.exec(QStringLiteral("insert into a%1 ([收件人姓名]) values('第一行')").arg(kid));
        run.refillTree();
        QVERIFY(run.select(kid));
        run.clickTab(maindy->ts1);
        // Compares a fresh query of the table with FDQuery8: the same field names, record count,
        // every value cell by cell, and the grid model's row count.
        auto gridMatchesTable = [&] {
            TFDQuery fresh;
            fresh.setConnection(&run.conn());
            fresh.Open(QStringLiteral("select * from [a%1]").arg(kid));
            TFDQuery *shown = shuju->FDQuery8;
            if (fresh.fieldNames() != shown->fieldNames() || fresh.RecordCount() != shown->RecordCount())
                return false;
            for (int r = 0; r < fresh.RecordCount(); ++r)
                for (int c = 0; c < fresh.FieldCount(); ++c)
                    if (fresh.value(r, c) != shown->value(r, c))
                        return false;
            return maindy->ds1->model()->rowCount() == fresh.RecordCount();
        };
        maindy->edit1m[0]->setText(QStringLiteral("12345"));   // stored as a number
        maindy->baocundizhiExecute();
        QVERIFY(gridMatchesTable());
        // A row appended by another command, not yet shown.
        run.exec(QStringLiteral("insert into a%1 ([收件人姓名]) values('别处加的')").arg(kid));
        maindy->baocundizhiExecute();
        // One inserted row, one saved at 744, one inserted at 747, one saved at 748: four.
        QCOMPARE(shuju->FDQuery8->RecordCount(), 4);   // three saved, one from elsewhere
        QVERIFY(gridMatchesTable());
        // A column added by the designer.
        run.exec(QStringLiteral("alter table a%1 add [寄件人姓名] string(100)").arg(kid));
        maindy->baocundizhiExecute();
        // The added column takes the field count to four, so the grid's query was reopened with
        // the new table layout.
        QCOMPARE(shuju->FDQuery8->FieldCount(), 4);
        QVERIFY(gridMatchesTable());
        // Edit through the grid.
        shuju->FDQuery8->setRecNo(1);
        maindy->xiugaiExecute();
        maindy->edit1m[1]->setText(QStringLiteral("新地址"));
        maindy->baocundizhiExecute();
        QVERIFY(gridMatchesTable());
        // The address inputs were empty at the two later saves, so rows four and five hold the
        // empty text rather than NULL.
        QCOMPARE(rowsOf(run, kid, QStringLiteral("收件人地址")), (QStringList{"<null>", "新地址", "<null>", "", ""}));
    }

    // The entry panel writes only into the list it was built for.
    void saveStaysInItsList()
    {
        MainRun run;
        const int a = run.addTemplate(QStringLiteral("甲模板"));
        run.placeElements(a, {1, 7});
        const int b = run.addTemplate(QStringLiteral("乙模板"));
        run.placeElements(b, {7, 1});
        for (int r = 1; r <= 3; ++r)
            run.exec(QStringLiteral("insert into a%1 ([收件人姓名]) values(:1)").arg(a), {QStringLiteral("甲%1").arg(r)});
        run.exec(QStringLiteral("insert into a%1 ([收件人地址]) values('乙的地址')").arg(b));
        run.refillTree();
        QVERIFY(run.select(a));
        run.clickTab(maindy->ts1);
        // Record 1 of a's list is "甲2", loaded for editing.
        shuju->FDQuery8->setRecNo(1);
        maindy->xiugaiExecute();
        QCOMPARE(maindy->edit1m[0]->text(), QStringLiteral("甲2"));
        maindy->edit1m[0]->setText(QStringLiteral("改"));
        // Another template selected before the save.
        run.clickTab(maindy->TabSheet1);
        QVERIFY(run.select(b));
        // Although b is now selected, the save updates a's second row, the list the panel was
        // built for.
        maindy->baocundizhiExecute();
        QCOMPARE(rowsOf(run, a, QStringLiteral("收件人姓名")), (QStringList{"甲1", "改", "甲3"}));
        QCOMPARE(rowsOf(run, b, QStringLiteral("收件人地址")), QStringList{"乙的地址"});

        // A rebuilt panel is in append mode: its empty inputs never overwrite
        // the loaded row.
        QVERIFY(run.select(a));
        run.clickTab(maindy->ts1);
        shuju->FDQuery8->setRecNo(0);
        maindy->xiugaiExecute();
        // xiugai sets the edit flag; duquanjianExecute clears it, so the save after it appends an
        // empty row instead of overwriting "甲1".
        QVERIFY(maindy->xiudizhi);
        maindy->duquanjianExecute();
        QVERIFY(!maindy->xiudizhi);
        maindy->baocundizhiExecute();
        QCOMPARE(rowsOf(run, a, QStringLiteral("收件人姓名")), (QStringList{"甲1", "改", "甲3", ""}));

        // A row deleted after 修改: the save appends.
        shuju->FDQuery8->setRecNo(2);
        maindy->xiugaiExecute();
        run.exec(QStringLiteral("delete from a%1 where [收件人姓名]='甲3'").arg(a));
        maindy->baocundizhiExecute();
        QCOMPARE(rowsOf(run, a, QStringLiteral("收件人姓名")), (QStringList{"甲1", "改", "", "甲3"}));

        // The grid turned to another template's list by a command that does
        // not rebuild the panel: 修改 builds the panel of that list first.
        run.clickTab(maindy->TabSheet1);
        QVERIFY(run.select(b));
        // shuaxiabiaoExecute points the grid at b's list, and setActiveTab runs no tab handler, so
        // the panel is still a's when xiugai runs.
        maindy->shuaxiabiaoExecute();
        maindy->setActiveTab(maindy->ts1);
        shuju->FDQuery8->setRecNo(0);
        maindy->xiugaiExecute();
        QCOMPARE(maindy->label2m[0]->text(), QStringLiteral("收件人地址"));
        // The rebuilt panel carries b's elements and b's row: 收件人地址 first, holding 乙的地址.
        QCOMPARE(maindy->edit1m[0]->text(), QStringLiteral("乙的地址"));
        maindy->edit1m[1]->setText(QStringLiteral("乙"));
        maindy->baocundizhiExecute();
        QCOMPARE(rowsOf(run, b, QStringLiteral("收件人姓名")), QStringList{"乙"});
        // a's list keeps its four rows; the save went only to b.
        QCOMPARE(rowsOf(run, a, QStringLiteral("收件人姓名")).size(), 4);
    }

    // 修改 and 删除 act only on the selected template's list shown in the grid.
    void editAndDeleteNeedTheShownList()
    {
        MainRun run;
        const int a = run.addTemplate(QStringLiteral("甲模板"));
        run.placeElements(a, {1, 7});
        const int b = run.addTemplate(QStringLiteral("乙模板"));
        run.placeElements(b, {1, 7});
        const int empty = run.addTemplate(QStringLiteral("空列表"));
        run.placeElements(empty, {1, 7});
        run.exec(QStringLiteral("insert into a%1 ([收件人姓名]) values('甲的行')").arg(a));
        run.exec(QStringLiteral("insert into a%1 ([收件人姓名]) values('乙的行')").arg(b));
        run.refillTree();
        QVERIFY(run.select(a));
        run.clickTab(maindy->ts1);

        // The design preview repoints the grid's query to another list.
        shuju->FDQuery8->Close();
        shuju->FDQuery8->SQL.setText(QStringLiteral("select * from [a%1] ").arg(b));
        shuju->FDQuery8->Open();
        run.dialogs.clear();
        // Delete (N10) and edit each refuse with one message, so nothing is deleted and edit mode
        // is not entered.
        maindy->N10->trigger();
        maindy->xiugai->trigger();
        QCOMPARE(run.dialogs.messages().size(), 2);
        QVERIFY(!maindy->xiudizhi);
        QCOMPARE(rowsOf(run, a, QStringLiteral("收件人姓名")), QStringList{"甲的行"});
        QCOMPARE(rowsOf(run, b, QStringLiteral("收件人姓名")), QStringList{"乙的行"});

        // No template selected.
        maindy->shuaxiabiaoExecute();
        // Selecting -1 leaves no template selected.
        run.select(-1);
        run.dialogs.clear();
        maindy->N10->trigger();
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("请先选择打印模板")});
        QCOMPARE(rowsOf(run, a, QStringLiteral("收件人姓名")), QStringList{"甲的行"});

        // An empty list.
        QVERIFY(run.select(empty));
        run.clickTab(maindy->ts1);
        run.dialogs.clear();
        maindy->N10->trigger();
        // On an empty list both commands again report once each and edit mode stays off.
        maindy->xiugai->trigger();
        QCOMPARE(run.dialogs.messages().size(), 2);
        QVERIFY(!maindy->xiudizhi);

        // The shown list's row goes.
        run.clickTab(maindy->TabSheet1);
        QVERIFY(run.select(a));
        run.clickTab(maindy->ts1);
        // With a selected and its own list shown, delete removes the current row and the grid
        // empties.
        maindy->N10->trigger();
        QCOMPARE(rowsOf(run, a, QStringLiteral("收件人姓名")), QStringList());
        QCOMPARE(maindy->ds1->model()->rowCount(), 0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Empty text lists every row except the one that is NULL in both name and address. The row
        // with a NULL name and an empty address still shows, as "<null>".
        QTest::newRow("empty: NULL in both is not listed") << QString() << QStringList{"张三", "李四", "O'Neil", "", "<null>"};
        QTest::newRow("name") << QStringLiteral("张") << QStringList{"张三"};
        QTest::newRow("address") << QStringLiteral("朝阳") << QStringList{"李四"};
        QTest::newRow("a quote is searched for") << QStringLiteral("O'N") << QStringList{"O'Neil"};
        // "_" matches any single character, so "张_" finds "张三".
        QTest::newRow("wildcards") << QStringLiteral("张_") << QStringList{"张三"};
        QTest::newRow("nothing") << QStringLiteral("王") << QStringList{};
    }

    void search()
    {
        QFETCH(QString, text);
        MainRun run;
        const int kid = run.addTemplate(QStringLiteral("申通快递"));
        run.placeElements(kid, {1, 7});
        const QString insert = QStringLiteral("insert into a%1 ([收件人姓名],[收件人地址]) values(:1,:2)").arg(kid);
        run.exec(insert, {QStringLiteral("张三"), QVariant()});
        run.exec(insert, {QStringLiteral("李四"), QStringLiteral("北京朝阳")});
        run.exec(insert, {QStringLiteral("O'Neil"), QStringLiteral("上海")});
        run.exec(insert, {QString(""), QVariant()});
        run.exec(insert, {QVariant(), QStringLiteral("")});
        run.exec(insert, {QVariant(), QVariant()});
        run.refillTree();
        QVERIFY(run.select(kid));
        run.clickTab(maindy->ts1);
        QCOMPARE(shuju->FDQuery8->RecordCount(), 6);
        run.dialogs.clear();
        maindy->edt1->setText(text);
        maindy->btn1->click();
        QVERIFY(run.dialogs.shown.isEmpty());
        QStringList found;
        // Collects column 1 of the search result, the recipient name, with NULL shown as "<null>"
        // as in the data rows.
        for (int r = 0; r < shuju->FDQuery8->RecordCount(); ++r) {
            const QVariant v = shuju->FDQuery8->value(r, 1);
            found << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        QTEST(found, "found");
        // The grid's name column is set to 60 pixels after the search.
        QCOMPARE(maindy->dbgrdh1->columnWidth(1), 60);
    }
};

QTEST_MAIN(TestMaindy)
#include "test_maindy.moc"
