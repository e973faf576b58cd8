// The print list of the main window at shop scale: a template of 14
// elements whose list holds --rows=N rows (100,000 unless given). Timed as
// the user starts them: the change to tab "打印列表" until the grid's first
// screenful is drawn, a search, and one "保存" of the entry panel. Each is
// timed beside a floor measured in the same iteration, the same work done
// the plainest way on the same connection:
//   list tab  the template's elements read and the entry panel's controls
//             made for them (a number, a caption and an edit each) in a
//             plain shown panel, the list read into a query and a shown
//             bound grid of the list grid's size and row height drawn, its
//             scroll bars with it (the same rows and bars the list's grid
//             draws);
//   search    the same search as one plain statement, its rows read into
//             a query and drawn in a grid like the list tab's floor's;
//   save      the fourteen values inserted by one plain statement into a
//             copy of the list of the same size, that copy opened again in
//             a grid like the list tab's floor's and drawn.
// The figures are the medians of the command, of its floor, and of their
// ratio. Run under QT_QPA_PLATFORM=offscreen:
//   build/bench/bench_maindy --benchmark_counters_tabular=true [--rows=300000]
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "platform/ui/TDBGridLink.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "AgainstFloor.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <tuple>
#include <vector>

static int kRows = 100000;
static const int kTemplate = 3;   // "申通" of the first start

static TFDConnection &conn() { return *login->FDConnection1; }

static const char *kColumns[] = {"收件人姓名", "收件人邮编", "收件人单位", "收件人地区", "收件人手机",
                                 "收件人电话", "收件人地址", "寄件人姓名", "寄件人邮编", "寄件人单位",
                                 "寄件人地区", "寄件人手机", "寄件人电话", "寄件人地址"};

// The program's windows over a database with the template and its list,
// logged in, the template selected.
static void setUp(QTemporaryDir &dir, ScriptedDialogs &)
{
    QDir::setCurrent(dir.path());
    Tshuju::setIniFileName(dir.filePath(QStringLiteral("zelqon.ini")));
    Program::createWindows();
    TestDatabase::use(conn(), dir.filePath(QStringLiteral("Zelqon.db")), QStringLiteral("840729"));
    Schema::create(conn());
    conn().StartTransaction();
    QString create = QStringLiteral("create table a%1 (Id integer PRIMARY KEY AUTOINCREMENT").arg(kTemplate);
    for (int i = 0; i < 14; ++i) {
        conn().ExecSQL(QStringLiteral("insert into kuaidican (mocanid,KID,moren,biaoti,top,left,heigh,widt,leixin) "
                                      "values(:1,:2,1,:3,:4,20,22,120,0)"),
                       {i + 1, kTemplate, QString::fromUtf8(kColumns[i]), 10 + 30 * i});
        create += QStringLiteral(", [%1] string(100)").arg(QString::fromUtf8(kColumns[i]));
    }
    conn().ExecSQL(create + QStringLiteral(")"));
    conn().ExecSQL(QStringLiteral(
                       "insert into a%1 with recursive n(i) as (select 1 union all select i+1 from n where i<%2) "
                       "select null, '张三'||i, 100000+i%1000, '示例商贸有限公司', '北京', 13800000000+i, "
                       "'010-1234'||i, '北京市东城区示例路'||i||'号', '李四', '051000', '发货公司', '河北', "
                       "'13900000000', '0311-888', '石家庄市长安区示例街1号' from n")
                       .arg(kTemplate)
                       .arg(kRows));
    conn().Commit();
    maindy->show();
    while (TTreeFill::running() > 0 || TTreeFill::isFilling(maindy->TreeView1))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it)
        if (TTreeUtils::nodeData(*it)->Index == kTemplate)
            maindy->TreeView1->setCurrentItem(*it);
}

static void clickTab(QWidget *tab)
{
    QTabBar *bar = maindy->PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(maindy->PageControl1->indexOf(tab)).center());
}

// The entry panel's controls for the template's elements, made in 'panel'
// the plain way: a number, and a caption with an edit (or a tick box).
static void buildPanel(QWidget &panel, TFDQuery &elements)
{
    qDeleteAll(panel.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    elements.Close();
    elements.Open(QStringLiteral("select ID,KID,biaoti,leixin,moren,mocanid from kuaidican where KID=%1")
                      .arg(kTemplate));
    int i = 0;
    for (elements.First(); !elements.Eof(); elements.Next(), ++i) {
        const int x = i / 11 * 245, y = i % 11 * 25 + 20;
        auto *number = new QLabel(elements.FieldByName(QStringLiteral("mocanid")).AsString(), &panel);
        number->setGeometry(x + 5, y, 30, 20);
        number->show();
        const QString caption = elements.FieldByName(QStringLiteral("biaoti")).AsString();
        if (elements.FieldByName(QStringLiteral("leixin")).AsInteger() == 2) {
            auto *tick = new QCheckBox(caption, &panel);
            tick->setGeometry(x + 35, y, 100, 20);
            tick->show();
        } else {
            auto *label = new QLabel(caption, &panel);
            label->setGeometry(x + 35, y, 100, 20);
            label->show();
            auto *edit = new QLineEdit(&panel);
            edit->setGeometry(x + 140, y, 100, 20);
            edit->show();
        }
    }
}

// What a grid draws: its last row in sight and which scroll bars it shows.
static std::tuple<int, bool, bool> drawnPart(const QTableView &grid)
{
    return {grid.rowAt(grid.viewport()->height() - 1), grid.verticalScrollBar()->isVisible(),
            grid.horizontalScrollBar()->isVisible()};
}

// A floor's grid drawn as the list's grid is: as large (once the list's tab
// was shown, before that the grid has no size of its own), with rows as
// tall, so that it draws as many, and shown, since a grid never shown lays
// out no scroll bars and draws none.
static void likeTheListGrid(QTableView &view)
{
    maindy->setActiveTab(maindy->TabSheet1);
    clickTab(maindy->ts1);
    QCoreApplication::processEvents();
    view.verticalHeader()->setDefaultSectionSize(maindy->dbgrdh1->verticalHeader()->defaultSectionSize());
    view.resize(maindy->dbgrdh1->size());
    view.show();
    QCoreApplication::processEvents();
}

// After the timing: the floor's grid drew the same rows and scroll bars.
static void checkDrawnAlike(benchmark::State &state, const QTableView &view)
{
    if (drawnPart(view) != drawnPart(*maindy->dbgrdh1))
        state.SkipWithError("the floor's grid draws other rows or scroll bars than the list's grid");
}

// Floor: the entry panel built, the list read into a query and a grid
// bound to it drawn.
static void BM_ListTabFirstScreen(benchmark::State &state)
{
    TFDQuery raw, elements;
    raw.setConnection(&conn());
    elements.setConnection(&conn());
    QWidget panel;
    panel.resize(maindy->pnl2->size());
    panel.show();
    QTableView view;
    TDBGridLink link(&view, &raw);
    likeTheListGrid(view);
    if (view.width() < 600 || view.height() < 200)
        state.SkipWithError("the list's grid has no size");
    state.counters["grid_px"] = double(view.width()) * view.height();
    timeAgainstFloor(
        state,
        [&] {
            buildPanel(panel, elements);
            raw.Close();
            raw.Open(QStringLiteral("select * from a%1").arg(kTemplate));
            for (int c = 0; c < raw.FieldCount(); ++c)
                link.model()->setColumnWidth(c, 60);
            // Laid out with its final widths, scroll bars with them, before
            // it is drawn, as the list's grid is (left to itself a plain
            // view draws the scroll bars of the widths it had and lays them
            // out again later).
            view.doItemsLayout();
            QCoreApplication::sendPostedEvents(&view, QEvent::LayoutRequest);
            benchmark::DoNotOptimize(view.grab());
        },
        [&] {
            clickTab(maindy->ts1);
            benchmark::DoNotOptimize(maindy->dbgrdh1->grab());
        },
        // The tab left again, untimed: the floor changes no tab either.
        [] {
            maindy->setActiveTab(maindy->TabSheet1);
        },
        Between::LeaveEvents);
    checkDrawnAlike(state, view);
    // Counted outside the timing: a count reads every row of the list.
    if (!shuju->FDQuery8->Active() || shuju->FDQuery8->RecordCount() != kRows)
        state.SkipWithError("the list is not shown");
    raw.Close();
}
BENCHMARK(BM_ListTabFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Floor: the same search as one plain statement, the rows found drawn.
static void BM_Search(benchmark::State &state)
{
    TFDQuery raw;
    raw.setConnection(&conn());
    QTableView view;
    TDBGridLink link(&view, &raw);
    likeTheListGrid(view);
    maindy->edt1->setText(QStringLiteral("示例路9999"));
    timeAgainstFloor(
        state,
        [&] {
            raw.Close();
            raw.Open(QStringLiteral("select * from a%1 where 收件人姓名 like '%示例路9999%' or 收件人地址 like "
                                    "'%示例路9999%'")
                         .arg(kTemplate));
            for (int c = 0; c < raw.FieldCount(); ++c)
                link.model()->setColumnWidth(c, 60);
            benchmark::DoNotOptimize(view.grab());
        },
        [&] {
            maindy->btn1Click();
            benchmark::DoNotOptimize(maindy->dbgrdh1->grab());
            if (shuju->FDQuery8->RecordCount() != 11)
                state.SkipWithError("wrong rows found");
        },
        nullptr, Between::LeaveEvents);
    checkDrawnAlike(state, view);
    raw.Close();
}
BENCHMARK(BM_Search)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Floor: one plain insert of the same fourteen values into a copy of the
// list (same make-up, same rows) on the window's connection, the copy
// opened again in a bound grid of the list grid's size and drawn.
static void BM_Save(benchmark::State &state, ScriptedDialogs *dialogs)
{
    conn().ExecSQL(QStringLiteral("drop table if exists floorlist"));
    QString create = QStringLiteral("create table floorlist (Id integer PRIMARY KEY AUTOINCREMENT");
    for (const char *c : kColumns)
        create += QStringLiteral(", [%1] string(100)").arg(QString::fromUtf8(c));
    conn().ExecSQL(create + QStringLiteral(")"));
    conn().ExecSQL(QStringLiteral("insert into floorlist select * from a%1").arg(kTemplate));
    for (int i = 0; i < maindy->edit1m.size(); ++i)
        maindy->edit1m[i]->setText(QStringLiteral("值%1").arg(i));
    QString insert = QStringLiteral("insert into floorlist values(null");
    QVariantList values;
    for (int i = 0; i < 14; ++i) {
        insert += QStringLiteral(",?");
        values << QStringLiteral("值%1").arg(i);
    }
    insert += QStringLiteral(")");
    TFDQuery list;
    list.setConnection(&conn());
    QTableView view;
    TDBGridLink link(&view, &list);
    likeTheListGrid(view);
    timeAgainstFloor(
        state,
        [&] {
            conn().ExecSQL(insert, values);
            list.Close();
            list.Open(QStringLiteral("select * from floorlist "));
            for (int c = 0; c < list.FieldCount(); ++c)
                link.model()->setColumnWidth(c, 60);
            benchmark::DoNotOptimize(view.grab());
        },
        [&] {
            dialogs->clear();
            maindy->baocundizhiExecute();
            QCoreApplication::processEvents();
            if (dialogs->messages() != QStringList{QStringLiteral("保存成功 ")})
                state.SkipWithError("not saved");
        },
        nullptr, Between::LeaveEvents);
    checkDrawnAlike(state, view);
    list.Close();
    conn().ExecSQL(QStringLiteral("drop table floorlist"));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--rows="))
            kRows = QByteArray(argv[i]).mid(7).toInt();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    setUp(dir, dialogs);
    benchmark::RegisterBenchmark("BM_Save", BM_Save, &dialogs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Program::destroyWindows();
    Tshuju::setIniFileName(QString());
    return 0;
}
