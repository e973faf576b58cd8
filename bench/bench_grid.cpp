// A print list of 100,000 rows in a bound grid: opening it and adding a row
// the way the windows do, showing its first screenful, jumping to its last
// row. Each is set beside a floor, the same work done the plainest way
// (the raw SQLCipher API, a plain item model), measured in the same run;
// the counter "ratio" is the median of ours over the median of the floor.
// Run under QT_QPA_PLATFORM=offscreen.
#include "platform/ui/TDBGridLink.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <mutex>
#include <sqlite3.h>

static const int kRows = 100000;
static const int kScreen = 100;   // rows the floor of a screenful reads

static QStringList columns()
{
    return {"收件人姓名", "收件人邮编", "收件人单位", "收件人地区", "收件人手机", "收件人电话",
            "收件人地址", "寄件人姓名", "寄件人邮编", "寄件人单位", "寄件人地区", "寄件人手机",
            "寄件人电话", "寄件人地址"};
}

static QStringList rowValues(int r)
{
    const QString n = QString::number(r);
    return {"张三" + n, "100000", "示例商贸有限公司", "北京", "1380000" + n, "010-1234" + n,
            "北京市东城区示例路" + n + "号", "李四", "051000", "发货公司", "河北", "13900000000",
            "0311-888", "石家庄市长安区示例街1号"};
}

static void makeList(TFDConnection &conn)
{
    QString create = "create table a1 (Id integer PRIMARY KEY AUTOINCREMENT";
    for (const QString &c : columns())
        create += QStringLiteral(", [%1] string(100)").arg(c);
    conn.ExecSQL(create + ")");
    conn.StartTransaction();
    QString insert = "insert into a1 values(null";
    for (int i = 0; i < columns().size(); ++i)
        insert += QStringLiteral(",:%1").arg(i + 1);
    insert += ")";
    for (int r = 0; r < kRows; ++r) {
        QVariantList values;
        for (const QString &v : rowValues(r))
            values << v;
        conn.ExecSQL(insert, values);
    }
    conn.Commit();
}

// The list database, made once for every benchmark of the run; 'conn' is
// left open on it.
static void useList(TFDConnection &conn)
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath("bench.db");
    TestDatabase::use(conn, file, "840729");
    static bool made = false;
    if (!made) {
        makeList(conn);
        made = true;
    }
    conn.Open();
}

// The medians of our side and of its floor, by benchmark name; the floors
// run first (registered first), and each of ours reports its ratio.
static std::map<std::string, double> g_floor;

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Timed {
    std::vector<double> ms;
    QElapsedTimer t;
    void start() { t.start(); }
    void stop() { ms.push_back(t.nsecsElapsed() / 1e6); }
};

static void reportFloor(benchmark::State &state, const char *name, const Timed &t)
{
    g_floor[name] = median(t.ms);
    state.counters["median_ms"] = median(t.ms);
}

static void reportOurs(benchmark::State &state, const char *floorName, const Timed &t)
{
    const double m = median(t.ms);
    state.counters["median_ms"] = m;
    if (g_floor.count(floorName) && g_floor[floorName] > 0)
        state.counters["ratio"] = m / g_floor[floorName];
}

// A grid bound to the query, shown at a usual window size.
struct Grid {
    QTableView view;
    TDBGridLink link;
    explicit Grid(TFDQuery &q) : link(&view, &q)
    {
        view.resize(1000, 600);
        view.show();
    }
    void columnsAsTheListDoes(TFDQuery &q)
    {
        for (int c = 0; c < q.FieldCount(); ++c)
            link.model()->setColumnWidth(c, 60);
    }
};

// ---- Floors ---------------------------------------------------------------

// One row inserted through a raw prepared statement on the same
// connection, committed on its own, as a post is.
static void BM_Floor_InsertRow(benchmark::State &state)
{
    TFDConnection conn;
    useList(conn);
    std::lock_guard<std::recursive_mutex> lock(conn.mutex());
    sqlite3 *db = conn.handle();
    QString sql = "insert into a1 (";
    QStringList marks;
    for (const QString &c : columns()) {
        sql += (marks.isEmpty() ? "[" : ",[") + c + "]";
        marks << "?";
    }
    sql += ") values(" + marks.join(',') + ")";
    const QByteArray utf8 = sql.toUtf8();
    Timed t;
    int r = 0;
    for (auto _ : state) {
        t.start();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr);
        const QStringList values = rowValues(++r);
        std::vector<QByteArray> texts;
        for (const QString &v : values)
            texts.push_back(v.toUtf8());
        for (int k = 0; k < int(texts.size()); ++k)
            sqlite3_bind_text(st, k + 1, texts[size_t(k)].constData(), int(texts[size_t(k)].size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            state.SkipWithError("raw insert failed");
        benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
        sqlite3_finalize(st);
        t.stop();
    }
    sqlite3_exec(db, "delete from a1 where Id > 100000", nullptr, nullptr, nullptr);
    reportFloor(state, "insert", t);
}
BENCHMARK(BM_Floor_InsertRow)->Unit(benchmark::kMillisecond)->Iterations(30);

// The first rows read raw into a plain item model and drawn by a plain
// table view.
static void screenFloor(benchmark::State &state, bool cold, const char *name)
{
    TFDConnection conn;
    useList(conn);
    QTableView view;
    view.resize(1000, 600);
    view.show();
    Timed t;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) {
            conn.Close();
            conn.Open();
        }
        state.ResumeTiming();
        t.start();
        auto *model = new QStandardItemModel(0, columns().size() + 1);
        {
            std::lock_guard<std::recursive_mutex> lock(conn.mutex());
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(conn.handle(), "select * from a1", -1, &st, nullptr);
            for (int r = 0; r < kScreen && sqlite3_step(st) == SQLITE_ROW; ++r) {
                QList<QStandardItem *> items;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    items << new QStandardItem(QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
                model->appendRow(items);
            }
            sqlite3_finalize(st);
        }
        QAbstractItemModel *old = view.model();
        view.setModel(model);
        delete old;
        for (int c = 0; c < model->columnCount(); ++c)
            view.setColumnWidth(c, 60);
        QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot);
        t.stop();
    }
    reportFloor(state, name, t);
}

static void BM_Floor_FirstScreen(benchmark::State &state)
{
    screenFloor(state, false, "screen");
}
BENCHMARK(BM_Floor_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_Floor_FirstScreenCold(benchmark::State &state)
{
    screenFloor(state, true, "screen_cold");
}
BENCHMARK(BM_Floor_FirstScreenCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every row read raw, each value taken as text.
static void BM_Floor_ReadAll(benchmark::State &state)
{
    TFDConnection conn;
    useList(conn);
    Timed t;
    for (auto _ : state) {
        t.start();
        std::lock_guard<std::recursive_mutex> lock(conn.mutex());
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(conn.handle(), "select * from a1", -1, &st, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                bytes += sqlite3_column_bytes(st, c);
            }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
        t.stop();
    }
    reportFloor(state, "all", t);
}
BENCHMARK(BM_Floor_ReadAll)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- Ours -----------------------------------------------------------------

// A row added the way the entry panel, the batch fill and the import do:
// the whole list opened anew, a row appended, its columns set, posted.
static void BM_OpenAppendPost(benchmark::State &state)
{
    TFDConnection conn;
    useList(conn);
    TFDQuery q;
    q.setConnection(&conn);
    Timed t;
    int r = 0;
    for (auto _ : state) {
        t.start();
        q.Close();
        q.SQL.Clear();
        q.SQL.Add("select * from [a1] ");
        q.Open();
        q.Append();
        const QStringList values = rowValues(++r);
        for (int c = 0; c < values.size(); ++c)
            q.Fields(c + 1).setAsString(values.at(c));
        q.Post();
        t.stop();
    }
    conn.ExecSQL("delete from a1 where Id > 100000");
    reportOurs(state, "insert", t);
}
BENCHMARK(BM_OpenAppendPost)->Unit(benchmark::kMillisecond)->Iterations(30);

// The list opened into a bound grid and its first screenful drawn.
static void firstScreen(benchmark::State &state, bool cold, const char *floorName)
{
    TFDConnection conn;
    useList(conn);
    TFDQuery q;
    q.setConnection(&conn);
    Grid grid(q);
    Timed t;
    for (auto _ : state) {
        state.PauseTiming();
        q.Close();
        if (cold) {
            conn.Close();
            conn.Open();
        }
        state.ResumeTiming();
        t.start();
        q.Open("select * from [a1] ");
        grid.columnsAsTheListDoes(q);
        QPixmap shot = grid.view.grab();
        benchmark::DoNotOptimize(shot);
        t.stop();
    }
    state.counters["rows_read"] = q.FetchedCount();
    reportOurs(state, floorName, t);
}

static void BM_OpenListFirstScreen(benchmark::State &state)
{
    firstScreen(state, false, "screen");
}
BENCHMARK(BM_OpenListFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same on a connection just opened: every page read from the file and
// decrypted (the key derivation of the login is not counted).
static void BM_OpenListFirstScreenCold(benchmark::State &state)
{
    firstScreen(state, true, "screen_cold");
}
BENCHMARK(BM_OpenListFirstScreenCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// From the first screenful to the last row: the user presses Ctrl+End in
// the grid, which reads the rest of the list, and the grid is drawn there.
static void BM_JumpToLastRow(benchmark::State &state)
{
    TFDConnection conn;
    useList(conn);
    TFDQuery q;
    q.setConnection(&conn);
    Grid grid(q);
    Timed t;
    for (auto _ : state) {
        state.PauseTiming();
        q.Close();
        q.Open("select * from [a1] ");
        grid.columnsAsTheListDoes(q);
        grid.view.setFocus();
        QPixmap first = grid.view.grab();
        benchmark::DoNotOptimize(first);
        state.ResumeTiming();
        t.start();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(&grid.view, &end);
        QPixmap shot = grid.view.grab();
        benchmark::DoNotOptimize(shot);
        t.stop();
        if (q.RecNo() != kRows - 1 || grid.view.currentIndex().row() != kRows - 1)
            state.SkipWithError("not on the last row");
    }
    reportOurs(state, "all", t);
}
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
