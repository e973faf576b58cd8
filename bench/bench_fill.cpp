// Filling the print list from the address book and moving it into the
// history, at shop scale: --contacts=N contacts (50,000 unless given) with
// two addresses each, a print list of --list=N rows (100,000) and a history
// of --history=N rows (1,000,000). Each command of the main window is timed
// as the user starts it, beside a floor in the same iteration: the same
// work done the plainest way on the same connection (raw prepared
// statements, plain views):
//   name lists  the contacts read, their names parted by kind into two
//               plain lists, and a plain tab widget of the same size turned
//               to the first list's page and drawn;
//   pick        the picked addresses, read as bytes from the rows the batch
//               grid's query holds, inserted by one prepared statement in one
//               transaction, then the list tab drawn anew: the list read
//               into a query, and a plain tab widget of the window's tabs'
//               size drawn whole (tab bar, frame, and on the list page the
//               same button bar, entry panel lines and a bound grid of the
//               list grid's size), as the command ends showing that tab
//               after the tab it started on;
//   sender      the same update as one plain statement, then the list tab
//               drawn the same way;
//   clear       the same copy and delete as two plain statements in one
//               transaction;
//   history     the same condition as one plain statement, every row found
//               read.
// Medians of both sides and of their ratio pair by pair. Run under
// QT_QPA_PLATFORM=offscreen:
//   build/bench/bench_fill --benchmark_counters_tabular=true [--contacts=150000] [--history=100000]
#include "core/AddressBook.h"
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

#include "PairedTimes.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QStringListModel>

#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

static int kContacts = 50000;
static int kAddresses = 100000;
static int kListRows = 100000;
static int kHistoryRows = 1000000;
static const int kPicked = 1000;

// The rows a pick added go again.
static QByteArray g_addedRows;
static const char *addedRows()
{
    return g_addedRows.constData();
}

static TFDConnection &conn()
{
    return *login->FDConnection1;
}

static const char *kListColumns =
    "收件人姓名, 收件人邮编, 收件人单位, 收件人地区,收件人手机,收件人电话,收件人地址,寄件人姓名, "
    "寄件人邮编, 寄件人单位, 寄件人地区,寄件人手机,寄件人电话,寄件人地址";

// The list's rows: recipients without a sender yet.
static void fillList()
{
    conn().ExecSQL(QStringLiteral(
                       "insert into a3 (%1) with recursive n(i) as (select 1 union all select i+1 from n where i<%2) "
                       "select '收件人'||i, 100000+i%1000, '示例商贸有限公司', '北京', 13800000000+i, '010-1234'||i, "
                       "'北京市东城区示例路'||i||'号', null, null, null, null, null, null, null from n")
                       .arg(QString::fromUtf8(kListColumns))
                       .arg(kListRows));
}

static void makeDatabase(const QString &file)
{
    TestDatabase::use(conn(), file, QStringLiteral("840729"));
    Schema::create(conn());
    conn().StartTransaction();
    conn().ExecSQL(QStringLiteral("delete from kehu"));
    conn().ExecSQL(QStringLiteral("delete from kehuaddress"));
    // Contacts alternate recipient and sender; two addresses each.
    conn().ExecSQL(QStringLiteral("insert into kehu (Id, ty, Name) with recursive n(i) as (select 1 union all "
                                  "select i+1 from n where i<%1) select i, i%2, '联系人'||i from n")
                       .arg(kContacts));
    conn().ExecSQL(QStringLiteral(
                       "insert into kehuaddress (kehuID, shname, youbian, gongsi, diqu, phone, TEL, address, beizu) "
                       "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                       "select (i+1)/2, '张三'||i, '100000', '示例商贸有限公司', '北京', 13800000000+i, "
                       "'010-1234'||i, '北京市东城区示例路'||i||'号', '备注' from n")
                       .arg(kAddresses));
    conn().ExecSQL(QStringLiteral("CREATE TABLE 'a3' (Id integer PRIMARY KEY AUTOINCREMENT )"));
    for (const QString &c : QString::fromUtf8(kListColumns).split(','))
        conn().ExecSQL(QStringLiteral("alter table  'a3'  add %1 string(100)").arg(c.trimmed()));
    fillList();
    conn().ExecSQL(QStringLiteral(
                       "insert into dayinlog (shname, youbian, gongsi, diqu, phone, TEL, address, shname1, youbian1, "
                       "gongsi1, diqu1, phone1, TEL1, address1, logtime) with recursive n(i) as (select 1 union all "
                       "select i+1 from n where i<%1) select '收件人'||i, 100000, '示例商贸有限公司', '北京', "
                       "13800000000+i, '010-1234', '北京市东城区示例路'||i||'号', '寄件人', 51000, '发货公司', '河北', "
                       "13900000000, '0311-888', '石家庄市长安区示例街1号', '2026-01-01 10:00:00' from n")
                       .arg(kHistoryRows));
    conn().Commit();
}

// Per iteration: 'prepare' and 'prepareFloor' untimed, 'floor' and 'command'
// each timed; the command's time is the iteration's time.
static void timeAgainstFloor(benchmark::State &state, const std::function<void()> &prepareFloor,
                             const std::function<void()> &floor, const std::function<void()> &prepare,
                             const std::function<void()> &command)
{
    PairedTimes paired;
    for (auto _ : state) {
        if (prepareFloor)
            prepareFloor();
        QElapsedTimer t;
        t.start();
        floor();
        const double f = t.nsecsElapsed() / 1e6;
        if (prepare)
            prepare();
        t.restart();
        command();
        QCoreApplication::processEvents();
        const double c = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(c / 1e3);
        paired.add(c, f);
    }
    paired.report(state);
}

// Raw statements on the connection's own handle.
static void rawExec(const char *sql)
{
    std::lock_guard<std::recursive_mutex> lock(conn().mutex());
    char *err = nullptr;
    if (sqlite3_exec(conn().handle(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "raw: %s\n", err);
        sqlite3_free(err);
    }
}

// Steps through the rows of a query (the first 'limit' of them when given)
// and touches each value as text.
static long rawScan(const QString &sql, const QStringList &texts = {}, int limit = -1)
{
    std::lock_guard<std::recursive_mutex> lock(conn().mutex());
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(conn().handle(), sql.toUtf8().constData(), -1, &st, nullptr);
    std::vector<QByteArray> bound;
    for (int i = 0; i < texts.size(); ++i) {
        bound.push_back(texts.at(i).toUtf8());
        sqlite3_bind_text(st, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_STATIC);
    }
    long n = 0;
    for (int r = 0; r != limit && sqlite3_step(st) == SQLITE_ROW; ++r)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            n += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
    sqlite3_finalize(st);
    return n;
}

// The list tab shown anew the plain way, as the commands that end on it
// show it coming from another tab: the list read into a query, and a plain
// tab widget with the window's tab captions, of the window's tabs' size,
// drawn whole. Its list page holds plain copies of the button bar and of
// the entry panel's lines where the window has them, and a bound grid
// where the list grid is.
struct ListShown {
    TFDQuery list;
    QTabWidget tabs;
    QWidget *page = new QWidget;
    QTableView *view = new QTableView(page);
    TDBGridLink link{view, &list};
    ListShown()
    {
        list.setConnection(&conn());
        // The list page has its size once its tab was shown.
        maindy->setActiveTab(maindy->ts1);
        QCoreApplication::processEvents();
        const QTabWidget *shown = maindy->PageControl1;
        for (int i = 0; i < shown->count(); ++i)
            tabs.addTab(shown->widget(i) == maindy->ts1 ? page : new QWidget, shown->tabText(i));
        tabs.setCurrentWidget(page);
        tabs.resize(shown->size());
        copyLines(maindy->pnl3);
        copyLines(maindy->pnl2);
        view->verticalHeader()->setDefaultSectionSize(maindy->dbgrdh1->verticalHeader()->defaultSectionSize());
        view->setGeometry(maindy->dbgrdh1->geometry());
        // Laid out once by a show; drawn hidden, so that nothing of it is
        // left for the events after the command.
        tabs.show();
        QCoreApplication::processEvents();
        tabs.hide();
    }
    // A panel of the list page as plain widgets of the same kinds, texts
    // and places.
    void copyLines(const QWidget *from)
    {
        auto *panel = new QWidget(page);
        panel->setGeometry(from->geometry());
        for (QWidget *w : from->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(from))
                continue;
            QWidget *copy = nullptr;
            if (auto *b = qobject_cast<QPushButton *>(w))
                copy = new QPushButton(b->text(), panel);
            else if (auto *c = qobject_cast<QCheckBox *>(w))
                copy = new QCheckBox(c->text(), panel);
            else if (auto *l = qobject_cast<QLabel *>(w))
                copy = new QLabel(l->text(), panel);
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                copy = new QLineEdit(e->text(), panel);
            if (copy)
                copy->setGeometry(w->geometry());
        }
    }
    void draw()
    {
        list.Close();
        list.Open(QStringLiteral("select * from a3"));
        for (int c = 0; c < list.FieldCount(); ++c)
            link.model()->setColumnWidth(c, 60);
        benchmark::DoNotOptimize(tabs.grab());
    }
};

// The window's tabs the plain way: a plain tab widget of the same size with
// the same captions, whose "收件人" and "发件人" pages each hold a plain
// list of the name lists' width beside an empty plain table, laid out as
// the window lays out its own; the other pages are empty.
struct PlainNameTabs {
    QTabWidget tabs;
    QStringListModel left, right;
    int firstPage = -1, leftPage = -1;
    PlainNameTabs()
    {
        QTabWidget *ours = maindy->PageControl1;
        firstPage = ours->indexOf(maindy->TabSheet1);
        leftPage = ours->indexOf(maindy->TabSheet2);
        for (int i = 0; i < ours->count(); ++i) {
            auto *page = new QWidget;
            tabs.addTab(page, ours->tabText(i));
            QStringListModel *names = i == leftPage                            ? &left
                                      : ours->widget(i) == maindy->TabSheet3 ? &right
                                                                             : nullptr;
            if (!names)
                continue;
            auto *list = new QListView(page);
            list->setModel(names);
            list->setUniformItemSizes(true);   // one height a line, as ours
            list->setFixedWidth(maindy->CheckListBox1->width());
            auto *row = new QHBoxLayout(page);
            row->setContentsMargins(2, 2, 2, 2);
            row->addWidget(list);
            row->addWidget(new QTableView(page), 1);
        }
        tabs.resize(ours->size());
        tabs.show();
        QCoreApplication::processEvents();
    }
};

// Entering "收件人" from "快递单模板": both name lists filled, the page
// drawn. Floor: the contacts read, the names parted by kind into two plain
// lists, and a plain tab widget of the window's tabs' size turned from its
// first page to the page of the first list, its events processed as ours
// are. A change of page has any tab widget lay itself out anew and draw
// itself whole, so both draw the same: the tab bar, the page frame, the
// first list and the empty table beside it; the second list, like ours,
// waits unseen on its own page.
static void BM_EnterRecipients(benchmark::State &state)
{
    PlainNameTabs plain;
    auto floor = [&] {
        QStringList recipients, others;
        {
            std::lock_guard<std::recursive_mutex> lock(conn().mutex());
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(conn().handle(), "select id,name,ty from kehu ", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)),
                                                       sqlite3_column_bytes(st, 1));
                (sqlite3_column_type(st, 2) == SQLITE_INTEGER && sqlite3_column_int(st, 2) == 0 ? recipients
                                                                                                   : others)
                    << name;
            }
            sqlite3_finalize(st);
        }
        plain.left.setStringList(recipients);
        plain.right.setStringList(others);
        plain.tabs.setCurrentIndex(plain.leftPage);
        QCoreApplication::processEvents();
    };
    timeAgainstFloor(
        state, [&plain] { plain.tabs.setCurrentIndex(plain.firstPage); }, floor,
        [] { maindy->setActiveTab(maindy->TabSheet1); },
        [] { maindy->PageControl1->setCurrentWidget(maindy->TabSheet2); });
    if (maindy->CheckListBox1->count() + maindy->CheckListBox2->count() != kContacts)
        state.SkipWithError("name lists incomplete");
}
BENCHMARK(BM_EnterRecipients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// "选中" of 1,000 addresses on "批量打印", spread over the grid. Floor: the
// same rows inserted by one prepared statement in one transaction, and the
// list drawn anew in a bound grid of the list grid's size.
static void BM_Pick(benchmark::State &state)
{
    ListShown shown;
    maindy->setActiveTab(maindy->TabSheet1);
    maindy->PageControl1->setCurrentWidget(maindy->TabSheet4);
    const int batchRows = shuju->FDQuery6->RecordCount();
    auto pick = [batchRows] {
        rawExec(addedRows());
        maindy->setActiveTab(maindy->TabSheet4);
        QItemSelection sel;
        const int step = batchRows / kPicked;
        for (int i = 0; i < kPicked; ++i) {
            const QModelIndex idx = maindy->DBGridEh1->model()->index(i * step, 2);
            sel.select(idx, idx);
        }
        maindy->DBGridEh1->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect
                                                             | QItemSelectionModel::Rows);
    };
    auto floor = [&shown, batchRows] {
        std::lock_guard<std::recursive_mutex> lock(conn().mutex());
        sqlite3 *h = conn().handle();
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "insert into a3 (收件人姓名, 收件人邮编, 收件人单位, 收件人地区,收件人手机,收件人电话,收件人地址) "
                              "values(?,?,?,?,?,?,?)", -1, &st, nullptr);
        // The same picked addresses, read as bytes from the rows the batch
        // grid's query holds, their seven fields in the list's order.
        const TFDQuery &addresses = *shuju->FDQuery6;
        const int step = batchRows / kPicked;
        QByteArray scratch;
        for (int i = 0; i < kPicked; ++i) {
            for (int k = 0; k < 7; ++k) {
                const QByteArrayView v = addresses.textBytes(i * step, AddressBook::pickFirstField + k, scratch);
                sqlite3_bind_text(st, k + 1, v.data() ? v.data() : "", int(v.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        shown.draw();
    };
    timeAgainstFloor(
        state, [] { rawExec(addedRows()); }, floor, pick, [] { maindy->xuanzhongExecute(); });
    if (maindy->PageControl1->currentWidget() != maindy->ts1)
        state.SkipWithError("the pick did not turn to the list");
    rawExec(addedRows());
}
BENCHMARK(BM_Pick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The sender written into every row of the list. Floor: the same update as
// one plain statement, and the list drawn anew in a bound grid of the list
// grid's size.
static void BM_Sender(benchmark::State &state)
{
    ListShown shown;
    maindy->setActiveTab(maindy->TabSheet1);
    maindy->PageControl1->setCurrentWidget(maindy->TabSheet3);
    maindy->CheckListBox2->setCurrentRow(0);
    maindy->CheckListBox2Click();
    timeAgainstFloor(
        state, nullptr,
        [&shown] {
            rawScan(QStringLiteral("update a3 set 寄件人姓名=?,寄件人邮编=?,寄件人单位=?,寄件人地区=?,寄件人手机=?,"
                                   "寄件人电话=?,寄件人地址=?"),
                    {"张三1", "100000", "示例商贸有限公司", "北京", "13800000001", "010-12341", "北京市东城区示例路1号"});
            shown.draw();
        },
        [] { maindy->setActiveTab(maindy->TabSheet3); }, [] { maindy->fajianrenExecute(); });
}
BENCHMARK(BM_Sender)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// "清空" of the list into the history. Floor: the same copy and
// delete as two plain statements in one transaction.
static void BM_Clear(benchmark::State &state)
{
    auto restore = [] {
        rawExec(QStringLiteral("delete from dayinlog where Id > %1").arg(kHistoryRows).toUtf8().constData());
        rawExec("delete from a3");
        fillList();
        maindy->setActiveTab(maindy->ts1);
    };
    timeAgainstFloor(
        state, restore,
        [] {
            rawExec("BEGIN");
            rawExec("insert into dayinlog select null,收件人姓名, 收件人邮编, 收件人单位, 收件人地区,收件人手机,收件人电话,"
                    "收件人地址,寄件人姓名, 寄件人邮编, 寄件人单位, 寄件人地区,寄件人手机,寄件人电话,寄件人地址 ,"
                    "datetime('now','localtime') from a3");
            rawExec("delete from a3");
            rawExec("COMMIT");
        },
        restore, [] { maindy->btn9Click(); });
    restore();
}
BENCHMARK(BM_Clear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A history search. Floor: the same condition as one
// plain statement, every row found read.
static void BM_HistorySearch(benchmark::State &state)
{
    maindy->edt2->setText(QStringLiteral("收件人99999"));
    timeAgainstFloor(
        state, nullptr,
        [] {
            rawScan(QStringLiteral("select * from dayinlog where shname like '%'||?1||'%' or address like '%'||?1||'%' "
                                   "or shname1 like '%'||?1||'%' or address1 like '%'||?1||'%'"),
                    {QStringLiteral("收件人99999")});
        },
        nullptr, [] { maindy->btn2Click(); });
    int found = 0;
    for (int i = 1; i <= kHistoryRows; ++i)
        found += QString::number(i).startsWith(QStringLiteral("99999")) ? 1 : 0;   // "收件人"||i
    if (shuju->FDQuery9->RecordCount() != found)
        state.SkipWithError("wrong rows found");
}
BENCHMARK(BM_HistorySearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--contacts="))
            kContacts = a.mid(11).toInt(), kAddresses = 2 * kContacts;
        else if (a.startsWith("--list="))
            kListRows = a.mid(7).toInt();
        else if (a.startsWith("--history="))
            kHistoryRows = a.mid(10).toInt();
    }
    g_addedRows = QStringLiteral("delete from a3 where Id > %1").arg(kListRows).toUtf8();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Tshuju::setIniFileName(dir.filePath(QStringLiteral("zelqon.ini")));
    ScriptedDialogs dialogs;
    Program::createWindows();
    makeDatabase(dir.filePath(QStringLiteral("Zelqon.db")));
    maindy->resize(1100, 750);
    maindy->show();
    QCoreApplication::processEvents();
    while (TTreeFill::isFilling(maindy->TreeView1) || TTreeFill::running() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it)
        if (TTreeUtils::nodeData(*it) && TTreeUtils::nodeData(*it)->Index == 3)
            maindy->TreeView1->setCurrentItem(*it);
    if (maindy->TreeUtil->getSelNodeIndex() != 3)
        std::fprintf(stderr, "template not selected\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &shown : dialogs.shown)
        if (shown.kind == QLatin1String("error"))
            std::fprintf(stderr, "error shown: %s\n", qPrintable(shown.text));
    Program::destroyWindows();
    return 0;
}
