// The print list of the main window at shop scale: a template of 14
// elements whose list holds 100,000 rows. Timed as the user starts them:
// the change to tab "打印列表" until the grid's first screenful is drawn, a
// search, and one "保存" of the entry panel. Each is timed beside a floor
// measured in the same iteration: the database work it cannot avoid, done
// the plainest way on the same connection. The figures are the medians of
// the command, of its floor, and of their ratio.
// Run under QT_QPA_PLATFORM=offscreen:
//   build/bench/bench_maindy --benchmark_counters_tabular=true
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/ui/TDBGridLink.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "PairedTimes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

static const int kRows = 100000;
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

// Runs 'floor' and 'command' once per iteration; the command's time is the
// iteration's time.
static void timeAgainstFloor(benchmark::State &state, const std::function<void()> &floor,
                             const std::function<void()> &command)
{
    PairedTimes paired;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        floor();
        const double f = t.nsecsElapsed() / 1e6;
        t.restart();
        command();
        const double c = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(c / 1e3);
        paired.add(c, f);
    }
    paired.report(state);
}

static void clickTab(QWidget *tab)
{
    QTabBar *bar = maindy->PageControl1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(maindy->PageControl1->indexOf(tab)).center());
}

// Floor: the list read into a query and a grid bound to it drawn.
static void BM_ListTabFirstScreen(benchmark::State &state)
{
    TFDQuery raw;
    raw.setConnection(&conn());
    QTableView view;
    TDBGridLink link(&view, &raw);
    // The floor's grid as large as the list's grid is when its tab shows
    // (before the tab was first shown the grid has no size of its own yet).
    maindy->setActiveTab(maindy->TabSheet1);
    clickTab(maindy->ts1);
    QCoreApplication::processEvents();
    view.resize(maindy->dbgrdh1->size());
    if (view.width() < 600 || view.height() < 200)
        state.SkipWithError("the list's grid has no size");
    state.counters["grid_px"] = double(view.width()) * view.height();
    timeAgainstFloor(
        state,
        [&] {
            raw.Close();
            raw.Open(QStringLiteral("select * from a%1").arg(kTemplate));
            benchmark::DoNotOptimize(view.grab());
        },
        [&] {
            maindy->setActiveTab(maindy->TabSheet1);
            clickTab(maindy->ts1);
            benchmark::DoNotOptimize(maindy->dbgrdh1->grab());
        });
    // Counted outside the timing: a count reads every row of the list.
    if (!shuju->FDQuery8->Active() || shuju->FDQuery8->RecordCount() != kRows)
        state.SkipWithError("the list is not shown");
    raw.Close();
}
BENCHMARK(BM_ListTabFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Floor: the same search as one plain statement.
static void BM_Search(benchmark::State &state)
{
    TFDQuery raw;
    raw.setConnection(&conn());
    maindy->edt1->setText(QStringLiteral("示例路9999"));
    timeAgainstFloor(
        state,
        [&] {
            raw.Close();
            raw.Open(QStringLiteral("select * from a%1 where 收件人姓名 like '%示例路9999%' or 收件人地址 like "
                                    "'%示例路9999%'")
                         .arg(kTemplate));
        },
        [&] {
            maindy->btn1Click();
            benchmark::DoNotOptimize(maindy->dbgrdh1->grab());
            if (shuju->FDQuery8->RecordCount() != 11)
                state.SkipWithError("wrong rows found");
        });
}
BENCHMARK(BM_Search)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Floor: one plain insert of the same fourteen values into a table of the
// same make-up, on a connection of its own (a write on the window's
// connection would be a change the window has to read back).
static void BM_Save(benchmark::State &state, ScriptedDialogs *dialogs)
{
    TFDConnection other;
    TestDatabase::use(other, QDir::current().filePath(QStringLiteral("Zelqon.db")), QStringLiteral("840729"));
    other.ExecSQL(QStringLiteral("drop table if exists floorlist"));
    QString create = QStringLiteral("create table floorlist (Id integer PRIMARY KEY AUTOINCREMENT");
    for (const char *c : kColumns)
        create += QStringLiteral(", [%1] string(100)").arg(QString::fromUtf8(c));
    other.ExecSQL(create + QStringLiteral(")"));
    maindy->setActiveTab(maindy->TabSheet1);
    clickTab(maindy->ts1);
    for (int i = 0; i < maindy->edit1m.size(); ++i)
        maindy->edit1m[i]->setText(QStringLiteral("值%1").arg(i));
    QString insert = QStringLiteral("insert into floorlist values(null");
    QVariantList values;
    for (int i = 0; i < 14; ++i) {
        insert += QStringLiteral(",?");
        values << QStringLiteral("值%1").arg(i);
    }
    insert += QStringLiteral(")");
    timeAgainstFloor(
        state, [&] { other.ExecSQL(insert, values); },
        [&] {
            dialogs->clear();
            maindy->baocundizhiExecute();
            QCoreApplication::processEvents();
            if (dialogs->messages() != QStringList{QStringLiteral("保存成功 ")})
                state.SkipWithError("not saved");
        });
    other.Close();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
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
