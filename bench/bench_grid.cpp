// Opening a print list of 100,000 rows and showing its first screenful in
// a bound grid. Run under QT_QPA_PLATFORM=offscreen.
#include "platform/ui/TDBGridLink.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static const int kRows = 100000;

static QStringList columns()
{
    return {"收件人姓名", "收件人邮编", "收件人单位", "收件人地区", "收件人手机", "收件人电话",
            "收件人地址", "寄件人姓名", "寄件人邮编", "寄件人单位", "寄件人地区", "寄件人手机",
            "寄件人电话", "寄件人地址"};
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
        const QString n = QString::number(r);
        conn.ExecSQL(insert, {"张三" + n, "100000", "示例商贸有限公司", "北京", "1380000" + n,
                              "010-1234" + n, "北京市东城区示例路" + n + "号", "李四", "051000",
                              "发货公司", "河北", "13900000000", "0311-888", "石家庄市长安区示例街1号"});
    }
    conn.Commit();
}

// The list database, made once for every benchmark of the run; 'conn' is
// left closed on it.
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
    conn.Close();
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
};

static void BM_OpenListAndFirstScreen(benchmark::State &state)
{
    TFDConnection conn;
    useList(conn);
    TFDQuery q;
    q.setConnection(&conn);
    Grid grid(q);
    for (auto _ : state) {
        q.Close();
        q.SQL.setText("select * from a1");
        q.Open();
        grid.link.model()->setColumnWidth(0, 0);
        for (int c = 1; c < q.FieldCount(); ++c)
            grid.link.model()->setColumnWidth(c, 90);
        QPixmap shot = grid.view.grab();
        benchmark::DoNotOptimize(shot);
        if (q.RecordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = q.RecordCount();
}
BENCHMARK(BM_OpenListAndFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first open of the list on a freshly opened connection: every page
// is read from the file and decrypted (the key derivation of the login is
// not counted).
static void BM_OpenListCold(benchmark::State &state)
{
    TFDConnection conn;
    useList(conn);
    TFDQuery q;
    q.setConnection(&conn);
    Grid grid(q);
    for (auto _ : state) {
        state.PauseTiming();
        conn.Close();
        conn.Open();
        state.ResumeTiming();
        q.Open("select * from a1");
        QPixmap shot = grid.view.grab();
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_OpenListCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same open without the grid, to see where the time goes.
static void BM_OpenListOnly(benchmark::State &state)
{
    TFDConnection conn;
    useList(conn);
    TFDQuery q;
    q.setConnection(&conn);
    for (auto _ : state) {
        q.Close();
        q.Open("select * from a1");
    }
}
BENCHMARK(BM_OpenListOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
