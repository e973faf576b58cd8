#include "FillWindow.h"

#include "platform/data/TFDGridModel.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

using namespace AddressFixture;

namespace {

// The largest change of height a widget's resizes made.
class HeightChanges : public QObject
{
public:
    explicit HeightChanges(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize) {
            const auto *r = static_cast<QResizeEvent *>(e);
            if (r->oldSize().isValid())
                largest = qMax(largest, qAbs(r->size().height() - r->oldSize().height()));
        }
        return false;
    }
    int largest = 0;
};

} // namespace

namespace {

const QString kTable = QStringLiteral("a3");   // the list of "申通"

QVariantList address(const QString &person, const QVariant &postcode, const QString &company,
                     const QString &region, const QVariant &mobile, const QVariant &tel,
                     const QVariant &street, const QString &remark = QStringLiteral("备注"))
{
    return {person, postcode, company, region, mobile, tel, street, remark};
}

// The person column of a query over the address query.
QStringList persons(TFDQuery *q)
{
    QStringList out = FillWindow::column(q, 2);
    out.sort();
    return out;
}

} // namespace

// Filling the print list from the address book: the tabs "收件人", "发件人"
// and "批量打印" of the main window, on a real database.
class TestFill : public QObject
{
    Q_OBJECT

private slots:
    // Only the user's change of tab is guarded, on every tab; a tab that
    // code makes active loads nothing.
    void guardAndCodeChanges()
    {
        FillWindow w;
        // No template: back to "快递单模板", also when the user picks that
        // tab itself from a tab that code made active.
        maindy->setActiveTab(maindy->ts2);
        QVERIFY(w.dialogs.shown.isEmpty());
        FillWindow::clickTab(maindy->TabSheet1);
        FillWindow::clickTab(maindy->ts2);
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet1);
        QCOMPARE(w.dialogs.messages(), QStringList(2, QStringLiteral("请先选择打印模板")));

        // A template selected: the lists load on the user's change only.
        makeList(w.conn(), 3, recipientColumns());
        addContact(w.conn(), 0, QStringLiteral("甲"));
        FillWindow::selectTemplate(3);
        maindy->setActiveTab(maindy->TabSheet2);
        QCOMPARE(maindy->CheckListBox1->count(), 0);
        FillWindow::clickTab(maindy->TabSheet3);
        QCOMPARE(FillWindow::items(maindy->CheckListBox1), QStringList{QStringLiteral("甲")});

        // The recipient double-click turns to "发件人" without reloading.
        const qlonglong yi = addContact(w.conn(), 0, QStringLiteral("乙"));
        addAddress(w.conn(), yi, address("乙", 1, "公司", "北京", 2, 3, "路"));
        FillWindow::clickTab(maindy->TabSheet2);
        FillWindow::clickName(maindy->CheckListBox1, QStringLiteral("乙"));
        addContact(w.conn(), 1, QStringLiteral("丙"));
        w.dialogs.clear();
        FillWindow::doubleClickRow(maindy->DBGrid1, 0);
        QCOMPARE(w.dialogs.messages(), QStringList{QStringLiteral("请选择发件人地址")});
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet3);
        QVERIFY(!FillWindow::items(maindy->CheckListBox2).contains(QStringLiteral("丙")));
    }

    void nameLists_data()
    {
        QTest::addColumn<bool>("viaSenders");
        QTest::newRow("收件人") << false;
        QTest::newRow("发件人") << true;
    }

    // Both lists are filled on either tab: kind 0 under "收件人", every
    // other kind (1, 2, none) under "发件人", in the table's order.
    void nameLists()
    {
        QFETCH(bool, viaSenders);
        FillWindow w;
        makeList(w.conn(), 3, recipientColumns());
        addContact(w.conn(), 0, QStringLiteral("甲"));
        addContact(w.conn(), 1, QStringLiteral("乙"));
        addContact(w.conn(), 2, QStringLiteral("丙"));
        addContact(w.conn(), QVariant(), QStringLiteral("丁"));
        addContact(w.conn(), 0, QStringLiteral("O'Brien"));
        addContact(w.conn(), QStringLiteral("0"), QStringLiteral("戊"));
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(viaSenders ? maindy->TabSheet3 : maindy->TabSheet2);
        QCOMPARE(FillWindow::items(maindy->CheckListBox1), (QStringList{"甲", "O'Brien", "戊"}));
        QCOMPARE(FillWindow::items(maindy->CheckListBox2), (QStringList{"乙", "丙", "丁"}));
        QVERIFY(w.dialogs.shown.isEmpty());
    }

    // A name shows the addresses of every contact of that name, recipient
    // or sender, on both tabs; an address of no contact shows nowhere; the
    // grids carry their titles and widths.
    void addressesByName()
    {
        FillWindow w;
        makeList(w.conn(), 3, recipientColumns());
        const qlonglong r1 = addContact(w.conn(), 0, QStringLiteral("张三"));
        const qlonglong s1 = addContact(w.conn(), 1, QStringLiteral("张三"));
        const qlonglong r2 = addContact(w.conn(), 0, QStringLiteral("张三"));
        const qlonglong q1 = addContact(w.conn(), 0, QStringLiteral("O'Brien"));
        addAddress(w.conn(), r1, address("甲", 100000, "公司甲", "北京", 1, 2, "路甲"));
        addAddress(w.conn(), s1, address("乙", 100000, "公司乙", "上海", 1, 2, "路乙"));
        addAddress(w.conn(), r2, address("丙", 100000, "公司丙", "广州", 1, 2, "路丙"));
        addAddress(w.conn(), q1, address("丁", 100000, "公司丁", "深圳", 1, 2, "路丁"));
        addAddress(w.conn(), QVariant(), address("无主", 1, "公司", "北京", 1, 2, "路"));
        addAddress(w.conn(), 999, address("无主2", 1, "公司", "北京", 1, 2, "路"));
        FillWindow::selectTemplate(3);

        FillWindow::clickTab(maindy->TabSheet2);
        QCOMPARE(maindy->CheckListBox1->count(), 3);
        FillWindow::clickName(maindy->CheckListBox1, QStringLiteral("张三"), 1);
        QCOMPARE(persons(shuju->FDQuery4), (QStringList{"丙", "乙", "甲"}));
        FillWindow::clickName(maindy->CheckListBox1, QStringLiteral("O'Brien"));
        QCOMPARE(persons(shuju->FDQuery4), QStringList{QStringLiteral("丁")});
        const TFDGridModel *m1 = maindy->DataSource1->model();
        QStringList titles;
        QList<int> widths;
        for (int c = 2; c < m1->columnCount(); ++c)
            titles << m1->headerData(c, Qt::Horizontal).toString();
        for (int c = 0; c < m1->columnCount(); ++c)
            widths << m1->columnWidth(c);
        QCOMPARE(titles, (QStringList{"收件人", "邮编", "公司", "地区", "手机", "电话", "地址", "备注"}));
        QCOMPARE(widths, (QList<int>{0, 0, 80, 90, 40, 50, 90, 90, 250, 150}));
        QVERIFY(maindy->DBGrid1->isColumnHidden(1));
        QCOMPARE(maindy->DBGrid1->columnWidth(8), 250);

        FillWindow::clickTab(maindy->TabSheet3);
        FillWindow::clickName(maindy->CheckListBox2, QStringLiteral("张三"));
        QCOMPARE(persons(shuju->FDQuery5), (QStringList{"丙", "乙", "甲"}));
        const TFDGridModel *m2 = maindy->DataSource2->model();
        QCOMPARE(m2->headerData(2, Qt::Horizontal).toString(), QStringLiteral("发件人"));
        QCOMPARE(m2->columnWidth(4), 50);
        QCOMPARE(m2->columnWidth(5), 40);
        // The recipient grid keeps what it showed.
        QCOMPARE(persons(shuju->FDQuery4), QStringList{QStringLiteral("丁")});

        FillWindow::clickTab(maindy->TabSheet4);
        QCOMPARE(persons(shuju->FDQuery6), (QStringList{"丁", "丙", "甲"}));
        QCOMPARE(maindy->DataSource3->model()->columnWidth(9), 150);
        QVERIFY(w.dialogs.shown.isEmpty());
    }

    void recipientRow_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        // The address: 王'五, postcode NULL, 公司, 北京, 13800001111, 010-1234,
        // 50%_路 (the remark is never copied).
        QTest::newRow("some recipient columns, shuffled, among others")
            << QStringList{"收件人地址", "收件人姓名", "自定义", "寄件人姓名", "收件人邮编", "收件人手机"}
            << QStringList{"50%_路|王'五|<null>|<null>||13800001111"};
        QTest::newRow("all fourteen")
            << standardColumns()
            << QStringList{"王'五||公司|北京|13800001111|010-1234|50%_路|<null>|<null>|<null>|<null>|<null>|<null>|<null>"};
        QTest::newRow("no recipient column") << QStringList{"寄件人姓名", "备注栏"}
                                             << QStringList{"<null>|<null>"};
    }

    // A double click on a recipient address appends one row with the
    // recipient columns the list has; another one appends an equal row.
    void recipientRow()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        FillWindow w;
        makeList(w.conn(), 3, columns);
        const qlonglong c = addContact(w.conn(), 0, QStringLiteral("客户"));
        addAddress(w.conn(), c, {QStringLiteral("王'五"), QVariant(), QStringLiteral("公司"), QStringLiteral("北京"),
                                 QStringLiteral("13800001111"), QStringLiteral("010-1234"),
                                 QStringLiteral("50%_路"), QStringLiteral("备注不抄")});
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->TabSheet2);
        FillWindow::clickName(maindy->CheckListBox1, QStringLiteral("客户"));
        FillWindow::doubleClickRow(maindy->DBGrid1, 0);
        QCOMPARE(rows(w.conn(), kTable, columns), expected);
        QCOMPARE(w.dialogs.messages(), QStringList{QStringLiteral("请选择发件人地址")});
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet3);

        FillWindow::clickTab(maindy->TabSheet2);
        FillWindow::doubleClickRow(maindy->DBGrid1, 0);
        QCOMPARE(rows(w.conn(), kTable, columns), expected + expected);
    }

    // Without a current address row, or a name selected, nothing happens.
    void nothingToCopy()
    {
        FillWindow w;
        makeList(w.conn(), 3, standardColumns());
        addContact(w.conn(), 0, QStringLiteral("无地址"));
        addContact(w.conn(), 1, QStringLiteral("寄无地址"));
        FillWindow::selectTemplate(3);
        // Grids never loaded.
        FillWindow::run(&Tmaindy::chuansjExecute);
        FillWindow::run(&Tmaindy::fajianrenExecute);
        // Grids loaded empty.
        FillWindow::clickTab(maindy->TabSheet2);
        FillWindow::clickName(maindy->CheckListBox1, QStringLiteral("无地址"));
        FillWindow::clickName(maindy->CheckListBox2, QStringLiteral("寄无地址"));
        QVERIFY(shuju->FDQuery4->Active());
        FillWindow::run(&Tmaindy::chuansjExecute);
        FillWindow::run(&Tmaindy::fajianrenExecute);
        // No name selected.
        shuju->FDQuery4->Close();
        maindy->CheckListBox1->setCurrentRow(-1);
        FillWindow::run(&Tmaindy::CheckListBox1Click);
        QVERIFY(!shuju->FDQuery4->Active());
        QCOMPARE(count(w.conn(), kTable), 0);
        QVERIFY(w.dialogs.shown.isEmpty());
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet2);
    }

    void senderUpdate_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rowsBefore");
        QTest::newRow("mapping order") << standardColumns() << 3;
        QTest::newRow("reversed among others")
            << QStringList{"寄件人地址", "收件人姓名", "寄件人电话", "保价", "寄件人手机", "寄件人地区",
                           "寄件人单位", "寄件人邮编", "寄件人姓名"}
            << 2;
        QTest::newRow("two of seven") << QStringList{"收件人姓名", "寄件人手机", "寄件人姓名"} << 2;
        QTest::newRow("empty list") << standardColumns() << 0;
    }

    // The sender goes into exactly the sender columns of every row, whatever
    // their order; the other columns stay as they were.
    void senderUpdate()
    {
        QFETCH(QStringList, columns);
        QFETCH(int, rowsBefore);
        FillWindow w;
        makeList(w.conn(), 3, columns);
        for (int r = 0; r < rowsBefore; ++r) {
            QStringList cols, marks;
            QVariantList values;
            for (const QString &c : columns) {
                cols << c;
                marks << QStringLiteral("?");
                values << QStringLiteral("旧%1").arg(r);
            }
            w.conn().ExecSQL(QStringLiteral("insert into a3 (%1) values(%2)").arg(cols.join(','), marks.join(',')),
                             values);
        }
        const qlonglong s = addContact(w.conn(), 1, QStringLiteral("发货"));
        addAddress(w.conn(), s, {QStringLiteral("O'Hara"), QStringLiteral("051000"), QStringLiteral("公'司"),
                                 QStringLiteral("河北"), QStringLiteral("13900000000"), QVariant(),
                                 QStringLiteral("50%_街'); drop table a3; --"), QStringLiteral("备注不抄")});
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->TabSheet3);
        FillWindow::clickName(maindy->CheckListBox2, QStringLiteral("发货"));
        FillWindow::doubleClickRow(maindy->DBGrid2, 0);

        const QStringList sender{"O'Hara", "051000", "公'司", "河北", "13900000000", "",
                                 "50%_街'); drop table a3; --"};
        QStringList expected;
        for (int r = 0; r < rowsBefore; ++r) {
            QStringList cells;
            for (const QString &c : columns) {
                const int k = senderColumns().indexOf(c);
                cells << (k >= 0 ? sender.at(k) : QStringLiteral("旧%1").arg(r));
            }
            expected << cells.join('|');
        }
        QCOMPARE(rows(w.conn(), kTable, columns), expected);
        QCOMPARE(w.dialogs.messages(), QStringList{QStringLiteral("已经选择寄件人！")});
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->ts1);
        // The entry panel built and the list shown anew.
        QCOMPARE(shuju->FDQuery8->RecordCount(), rowsBefore);
        QCOMPARE(maindy->label1m.size(), columns.size());
    }

    // A list without sender columns: nothing runs, the user is told, the
    // tab stays.
    void noSenderColumns()
    {
        FillWindow w;
        makeList(w.conn(), 3, recipientColumns());
        w.conn().ExecSQL(QStringLiteral("insert into a3 (收件人姓名) values('甲')"));
        const qlonglong s = addContact(w.conn(), 1, QStringLiteral("发货"));
        addAddress(w.conn(), s, address("寄", 1, "公司", "北京", 1, 2, "路"));
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->TabSheet3);
        FillWindow::clickName(maindy->CheckListBox2, QStringLiteral("发货"));
        FillWindow::doubleClickRow(maindy->DBGrid2, 0);
        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(w.dialogs.shown.at(0).kind, QStringLiteral("message"));
        QVERIFY(w.dialogs.shown.at(0).text.contains(QStringLiteral("寄件人")));
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet3);
        QCOMPARE(rows(w.conn(), kTable, {"收件人姓名"}), QStringList{QStringLiteral("甲")});
    }

    void batchSearch_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty boxes skip NULLs") << "" << "" << "" << QStringList{"O'Neil", "张三", "张_三"};
        QTest::newRow("substring") << "张" << "" << "" << QStringList{"张三", "张_三"};
        QTest::newRow("underscore is a wildcard") << "张_" << "" << "" << QStringList{"张三", "张_三"};
        QTest::newRow("percent is a wildcard") << "" << "%" << "" << QStringList{"O'Neil", "张三", "张_三"};
        QTest::newRow("quote") << "O'N" << "" << "" << QStringList{"O'Neil"};
        QTest::newRow("quote that would end the text") << "' or 1=1 or '" << "" << "" << QStringList{};
        QTest::newRow("all three") << "" << "路" << "139" << QStringList{"O'Neil"};
    }

    // "查找收件人" finds recipient addresses by person, street and mobile.
    void batchSearch()
    {
        QFETCH(QString, person);
        QFETCH(QString, street);
        QFETCH(QString, mobile);
        QFETCH(QStringList, found);
        FillWindow w;
        makeList(w.conn(), 3, recipientColumns());
        const qlonglong r = addContact(w.conn(), 0, QStringLiteral("收"));
        const qlonglong s = addContact(w.conn(), 1, QStringLiteral("寄"));
        addAddress(w.conn(), r, address("张三", 1, "", "", "13800000001", "", "北京路1号"));
        addAddress(w.conn(), r, address("李四", 1, "", "", "13800000002", "", QVariant()));
        addAddress(w.conn(), r, address("王五", 1, "", "", QVariant(), "", "上海路"));
        addAddress(w.conn(), r, address("O'Neil", 1, "", "", "13900000003", "", "50%折扣路"));
        addAddress(w.conn(), r, address("张_三", 1, "", "", "139", "", "广州"));
        addAddress(w.conn(), s, address("张寄", 1, "", "", "139", "", "寄件路"));
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->TabSheet4);
        QCOMPARE(shuju->FDQuery6->RecordCount(), 5);
        maindy->edit7->setText(person);
        maindy->Edit8->setText(street);
        maindy->Edit17->setText(mobile);
        QTest::mouseClick(maindy->Button3, Qt::LeftButton);
        QVERIFY(w.dialogs.shown.isEmpty());
        found.sort();
        QCOMPARE(persons(shuju->FDQuery6), found);
        QCOMPARE(maindy->DataSource3->model()->columnWidth(8), 250);
    }

    // "选中" appends one row per address the user picked, in the grid's
    // order, then turns to the list; with nothing picked (the tab just
    // entered) it appends nothing.
    void batchPick_data()
    {
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<QStringList>("appended");
        QTest::newRow("picked backwards") << QList<int>{3, 0, 2} << QStringList{"甲", "丙", "丁"};
        QTest::newRow("one") << QList<int>{1} << QStringList{"乙"};
        QTest::newRow("nothing") << QList<int>{} << QStringList{};
    }

    void batchPick()
    {
        QFETCH(QList<int>, picked);
        QFETCH(QStringList, appended);
        FillWindow w;
        makeList(w.conn(), 3, {"收件人姓名", "寄件人姓名"});
        const qlonglong r = addContact(w.conn(), 0, QStringLiteral("收"));
        for (const char *p : {"甲", "乙", "丙", "丁"})
            addAddress(w.conn(), r, address(QString::fromUtf8(p), 1, "", "", "1", "", "路"));
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->TabSheet4);
        // Picked with the mouse: a click, then Ctrl-clicks.
        QTableView *grid = maindy->DBGridEh1;
        for (int i = 0; i < picked.size(); ++i)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              grid->visualRect(grid->model()->index(picked.at(i), 2)).center());
        maindy->xuanzhong->trigger();
        // The grid keeps its selection.
        std::sort(picked.begin(), picked.end());
        QCOMPARE(maindy->DataSource3->SelectedRows(), picked);
        QStringList expected;
        for (const QString &p : appended)
            expected << p + QStringLiteral("|<null>");
        QCOMPARE(rows(w.conn(), kTable, {"收件人姓名", "寄件人姓名"}), expected);
        QCOMPARE(w.dialogs.messages(), QStringList{QStringLiteral("请选择发件人地址")});
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->ts1);
        QCOMPARE(FillWindow::column(shuju->FDQuery8, 1), appended);   // the list shown anew
    }

    // The list shown anew after a pick has the horizontal scroll bar its
    // columns' widths want, there only when they overflow the grid, and
    // gets it at once: the grid is not laid out by the widths the
    // reopening gives first, showing a bar and hiding it again. The grid
    // keeps its own scroll bar policy.
    void batchPickListScrollBar_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("bar");
        // Sixteen columns fit at 60 pixels, not at the grid's first width.
        QTest::newRow("the columns fit") << 16 << false;
        QTest::newRow("the columns overflow") << 40 << true;
    }

    void batchPickListScrollBar()
    {
        QFETCH(int, columns);
        QFETCH(bool, bar);
        FillWindow w;
        QStringList names{"收件人姓名"};
        for (int i = 2; i < columns; ++i)
            names << QStringLiteral("列%1").arg(i);
        makeList(w.conn(), 3, names);
        // A row there already: the row header keeps its width.
        w.conn().ExecSQL(QStringLiteral("insert into a3 (收件人姓名) values ('乙')"));
        const qlonglong r = addContact(w.conn(), 0, QStringLiteral("收"));
        addAddress(w.conn(), r, address("甲", 1, "", "", "1", "", "路"));
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->ts1);
        QTableView *list = maindy->dbgrdh1;
        QCOMPARE(list->model()->columnCount(), columns);
        QCOMPARE(list->horizontalScrollBar()->isVisibleTo(list), bar);
        FillWindow::clickTab(maindy->TabSheet4);
        QTableView *grid = maindy->DBGridEh1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 2)).center());
        const HeightChanges viewport(list->viewport());
        maindy->xuanzhong->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(FillWindow::column(shuju->FDQuery8, 1), (QStringList{"乙", "甲"}));
        QCOMPARE(list->horizontalScrollBar()->isVisibleTo(list), bar);
        // The bar never came and went: the grid's rows kept their height
        // (a relayout by a pixel or so aside).
        QVERIFY2(viewport.largest < list->horizontalScrollBar()->sizeHint().height(),
                 qPrintable(QString::number(viewport.largest)));
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    // A row that fails part way keeps the rows appended before it.
    void batchPickFailingPartWay()
    {
        FillWindow w;
        makeList(w.conn(), 3, {"收件人姓名"});
        w.conn().ExecSQL(QStringLiteral("create trigger bad before insert on a3 when new.收件人姓名 = '坏' "
                                        "begin select raise(abort, '坏地址'); end"));
        const qlonglong r = addContact(w.conn(), 0, QStringLiteral("收"));
        for (const char *p : {"甲", "乙", "坏", "丁"})
            addAddress(w.conn(), r, address(QString::fromUtf8(p), 1, "", "", "1", "", "路"));
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->TabSheet4);
        maindy->DBGridEh1->selectAll();
        maindy->xuanzhong->trigger();
        QCOMPARE(rows(w.conn(), kTable, {"收件人姓名"}), (QStringList{"甲", "乙"}));
        QCOMPARE(w.errors().size(), 1);
        QVERIFY(w.errors().at(0).contains(QStringLiteral("坏地址")));
        QVERIFY(!w.conn().InTransaction());
        // Later writes are not held in a transaction left open.
        FillWindow::clickTab(maindy->TabSheet2);
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet2);
    }
};

QTEST_MAIN(TestFill)
#include "test_fill.moc"
