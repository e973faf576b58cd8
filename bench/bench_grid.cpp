// A print list in a bound grid, at the size given as the benchmark's
// argument (rows; run with --benchmark_filter=/300000 for one size): opening
// it and adding a row the way the windows do, showing its first screenful,
// jumping to its last row. Each is timed beside its floor in the same
// iteration, and the counters are the medians of both and of the ratio taken
// pair by pair (PairedTimes). The floors do the same work the plainest way,
// on the raw SQLCipher API and a plain item model:
//   open-append-post  one row inserted through a raw prepared statement,
//                     committed on its own, as a post is;
//   first screen      the rows our grid reads for its first screenful (the
//                     same count) read raw into a plain item model and drawn
//                     by a plain table view of the same size;
//   jump to last row  every row read raw and kept as text, the last
//                     screenful put into a plain model and drawn.
// Run under QT_QPA_PLATFORM=offscreen:
//   build/bench/bench_grid --benchmark_counters_tabular=true
#include "platform/ui/TDBGridLink.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "support/TestDatabase.h"

#include "PairedTimes.h"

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

// The list of 'rows' rows, the values rowValues gives, made in one statement.
static void makeList(TFDConnection &conn, int rows)
{
    QString create = "create table a1 (Id integer PRIMARY KEY AUTOINCREMENT";
    for (const QString &c : columns())
        create += QStringLiteral(", [%1] string(100)").arg(c);
    conn.ExecSQL(create + ")");
    conn.StartTransaction();
    conn.ExecSQL(QStringLiteral(
                     "insert into a1 with recursive n(i) as (select 0 union all select i+1 from n where i<%1) "
                     "select null, '张三'||i, '100000', '示例商贸有限公司', '北京', '1380000'||i, '010-1234'||i, "
                     "'北京市东城区示例路'||i||'号', '李四', '051000', '发货公司', '河北', '13900000000', "
                     "'0311-888', '石家庄市长安区示例街1号' from n")
                     .arg(rows - 1));
    conn.Commit();
}

// The list database of 'rows' rows, made once per size for every benchmark
// of the run; 'conn' is left open on it.
static void useList(TFDConnection &conn, int rows)
{
    static QTemporaryDir dir;
    static std::map<int, bool> made;
    TestDatabase::use(conn, dir.filePath(QStringLiteral("bench%1.db").arg(rows)), "840729");
    if (!made[rows]) {
        makeList(conn, rows);
        made[rows] = true;
    }
    conn.Open();
}

// The rows a run added go, whatever the list's size.
static void dropAddedRows(TFDConnection &conn, int rows)
{
    conn.ExecSQL(QStringLiteral("delete from a1 where Id > %1").arg(rows));
}

static double msSince(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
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

// The floors' plain table view, of the grid's size.
struct PlainView {
    QTableView view;
    PlainView()
    {
        view.resize(1000, 600);
        view.show();
    }
    // 'model' shown with the list's column widths and drawn; the view
    // scrolled to its end when 'atEnd'.
    void show(QStandardItemModel *model, bool atEnd)
    {
        QAbstractItemModel *old = view.model();
        view.setModel(model);
        delete old;
        for (int c = 0; c < model->columnCount(); ++c)
            view.setColumnWidth(c, 60);
        if (atEnd)
            view.scrollToBottom();
        QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot);
    }
};

static QList<QStandardItem *> itemsOf(sqlite3_stmt *st)
{
    QList<QStandardItem *> items;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        items << new QStandardItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                     sqlite3_column_bytes(st, c)));
    return items;
}

// Floor: one row inserted through a raw prepared statement on the same
// connection. Ours: a row added the way the entry panel, the batch fill and
// the import do: the whole list opened anew, a row appended, its columns
// set, posted.
static void BM_OpenAppendPost(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TFDConnection conn;
    useList(conn, rows);
    TFDQuery q;
    q.setConnection(&conn);
    QString sql = "insert into a1 (";
    QStringList marks;
    for (const QString &c : columns()) {
        sql += (marks.isEmpty() ? "[" : ",[") + c + "]";
        marks << "?";
    }
    sql += ") values(" + marks.join(',') + ")";
    const QByteArray utf8 = sql.toUtf8();
    PairedTimes paired;
    int r = rows;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            std::lock_guard<std::recursive_mutex> lock(conn.mutex());
            sqlite3 *db = conn.handle();
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, utf8.constData(), -1, &st, nullptr);
            const QStringList values = rowValues(++r);
            std::vector<QByteArray> texts;
            for (const QString &v : values)
                texts.push_back(v.toUtf8());
            for (int k = 0; k < int(texts.size()); ++k)
                sqlite3_bind_text(st, k + 1, texts[size_t(k)].constData(), int(texts[size_t(k)].size()),
                                  SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE)
                state.SkipWithError("raw insert failed");
            benchmark::DoNotOptimize(sqlite3_last_insert_rowid(db));
            sqlite3_finalize(st);
        }
        const double floorMs = msSince(t);
        t.restart();
        q.Close();
        q.SQL.Clear();
        q.SQL.Add("select * from [a1] ");
        q.Open();
        q.Append();
        const QStringList values = rowValues(++r);
        for (int c = 0; c < values.size(); ++c)
            q.Fields(c + 1).setAsString(values.at(c));
        q.Post();
        paired.add(msSince(t), floorMs);
    }
    q.Close();
    dropAddedRows(conn, rows);
    paired.report(state);
}
BENCHMARK(BM_OpenAppendPost)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(15);

// Ours: the list opened into a bound grid and its first screenful drawn.
// Floor: as many rows as ours read, read raw into a plain model and drawn.
// 'cold': on a connection just opened, every page read from the file and
// decrypted (the key derivation of the login is not counted).
static void firstScreen(benchmark::State &state, bool cold)
{
    const int rows = int(state.range(0));
    TFDConnection conn;
    useList(conn, rows);
    TFDQuery q;
    q.setConnection(&conn);
    Grid grid(q);
    PlainView plain;
    // The rows our first screenful reads.
    q.Open("select * from [a1] ");
    grid.columnsAsTheListDoes(q);
    benchmark::DoNotOptimize(grid.view.grab());
    const int screen = q.FetchedCount();
    PairedTimes paired;
    for (auto _ : state) {
        q.Close();
        if (cold) {
            conn.Close();
            conn.Open();
        }
        QElapsedTimer t;
        t.start();
        auto *model = new QStandardItemModel(0, columns().size() + 1);
        {
            std::lock_guard<std::recursive_mutex> lock(conn.mutex());
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(conn.handle(), "select * from a1", -1, &st, nullptr);
            for (int r = 0; r < screen && sqlite3_step(st) == SQLITE_ROW; ++r)
                model->appendRow(itemsOf(st));
            sqlite3_finalize(st);
        }
        plain.show(model, false);
        const double floorMs = msSince(t);
        if (cold) {
            conn.Close();
            conn.Open();
        }
        t.restart();
        q.Open("select * from [a1] ");
        grid.columnsAsTheListDoes(q);
        QPixmap shot = grid.view.grab();
        benchmark::DoNotOptimize(shot);
        paired.add(msSince(t), floorMs);
    }
    state.counters["rows_read"] = q.FetchedCount();
    paired.report(state);
}

static void BM_OpenListFirstScreen(benchmark::State &state)
{
    firstScreen(state, false);
}
BENCHMARK(BM_OpenListFirstScreen)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(15);

static void BM_OpenListFirstScreenCold(benchmark::State &state)
{
    firstScreen(state, true);
}
BENCHMARK(BM_OpenListFirstScreenCold)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(7);

// Ours: from the first screenful to the last row: the user presses Ctrl+End
// in the grid, which reads the rest of the list, and the grid is drawn
// there. Floor: every row read raw and kept as text, the last screenful put
// into a plain model and drawn.
static void BM_JumpToLastRow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    TFDConnection conn;
    useList(conn, rows);
    TFDQuery q;
    q.setConnection(&conn);
    Grid grid(q);
    PlainView plain;
    PairedTimes paired;
    for (auto _ : state) {
        q.Close();
        q.Open("select * from [a1] ");
        grid.columnsAsTheListDoes(q);
        grid.view.setFocus();
        QPixmap first = grid.view.grab();
        benchmark::DoNotOptimize(first);
        const int screen = q.FetchedCount();

        QElapsedTimer t;
        t.start();
        {
            std::vector<std::vector<QByteArray>> kept;
            kept.reserve(size_t(rows));
            std::lock_guard<std::recursive_mutex> lock(conn.mutex());
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(conn.handle(), "select * from a1", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::vector<QByteArray> row;
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    row.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                     sqlite3_column_bytes(st, c));
                kept.push_back(std::move(row));
            }
            sqlite3_finalize(st);
            auto *model = new QStandardItemModel(0, columns().size() + 1);
            for (size_t r = kept.size() - std::min(kept.size(), size_t(screen)); r < kept.size(); ++r) {
                QList<QStandardItem *> items;
                for (const QByteArray &v : kept[r])
                    items << new QStandardItem(QString::fromUtf8(v));
                model->appendRow(items);
            }
            plain.show(model, true);
        }
        const double floorMs = msSince(t);

        t.restart();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(&grid.view, &end);
        QPixmap shot = grid.view.grab();
        benchmark::DoNotOptimize(shot);
        paired.add(msSince(t), floorMs);
        if (q.RecNo() != rows - 1 || grid.view.currentIndex().row() != rows - 1)
            state.SkipWithError("not on the last row");
    }
    q.Close();
    paired.report(state);
}
BENCHMARK(BM_JumpToLastRow)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
