// Filling the template tree from 5,000 rows up to six levels deep: the time
// from FillTree to the finished, expanded view, and how long the interface
// thread's event loop stalls meanwhile, measured two ways: the longest gap
// between the ticks of a 1 ms timer (which also counts the scheduler's own
// delays: the same gap is measured with no fill running, for comparison),
// and the longest single event the loop handled (the nodes being built, a
// repaint). Run under QT_QPA_PLATFORM=offscreen.
#include "core/Schema.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "platform/data/TFDConnection.h"
#include "resources/Resources.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

static const int kRows = 5000;
static const int kMaxDepth = 6;

// Rows 1..5000, each below an earlier row or the root, at most six levels
// deep; returns the deepest level made.
static int makeTree(TFDConnection &conn)
{
    conn.StartTransaction();
    conn.ExecSQL("delete from kuaidname");
    std::vector<int> depth(kRows + 1, 0);
    quint32 seed = 12345;
    int deepest = 0;
    for (int id = 1; id <= kRows; ++id) {
        seed = seed * 1103515245u + 12345u;
        int pid = int((seed >> 8) % quint32(id));
        while (pid > 0 && depth[pid] >= kMaxDepth)
            pid /= 2;
        depth[id] = depth[pid] + 1;
        deepest = std::max(deepest, depth[id]);
        conn.ExecSQL("insert into kuaidname (Id,PID,CAPTION) values(:1,:2,:3)",
                     {id, pid, QStringLiteral("模板%1").arg(id)});
    }
    conn.Commit();
    return deepest;
}

// Times every event the loop delivers.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    qint64 longestEvent = 0;
    bool notify(QObject *receiver, QEvent *event) override
    {
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, event);
        longestEvent = std::max(longestEvent, t.nsecsElapsed());
        return done;
    }
};

// The longest gap between ticks of a 1 ms timer: how long the event loop
// was kept from turning.
struct GapMeter {
    QTimer beat;
    QElapsedTimer tick;
    qint64 longest = 0;
    GapMeter()
    {
        beat.setInterval(1);
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [this] {
            longest = std::max(longest, tick.nsecsElapsed());
            tick.restart();
        });
        beat.start();
        tick.start();
    }
    qint64 stop()
    {
        longest = std::max(longest, tick.nsecsElapsed());
        beat.stop();
        return longest;
    }
};

// The longest gap while the loop runs for the given time with nothing else
// to do.
static qint64 idleGap(int ms)
{
    QElapsedTimer clock;
    GapMeter gaps;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return gaps.stop();
}

static int countNodes(QTreeWidget &view)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(&view); *it; ++it)
        ++n;
    return n;
}

static void BM_FillTree5000(benchmark::State &state)
{
    QTemporaryDir dir;
    TFDConnection conn;
    TestDatabase::use(conn, dir.filePath("Zelqon.db"), "840729");
    Schema::create(conn);
    const int deepest = makeTree(conn);

    QTreeWidget view;
    view.resize(300, 700);
    view.show();
    TTreeUtils helper(&view, &conn, "kuaidname", "ID", "PID", "Caption", "快递");

    auto *app = static_cast<TimedApplication *>(QCoreApplication::instance());
    double worstStall = 0, sumStall = 0, worstEvent = 0, sumEvent = 0, worstIdle = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        QCoreApplication::processEvents();
        app->longestEvent = 0;
        GapMeter gaps;
        clock.start();
        helper.FillTree();
        while (TTreeFill::isFilling(&view))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = clock.nsecsElapsed() / 1e9;
        const qint64 longestGap = gaps.stop();
        state.SetIterationTime(seconds);

        const double stallMs = longestGap / 1e6;
        worstStall = std::max(worstStall, stallMs);
        sumStall += stallMs;
        const double eventMs = app->longestEvent / 1e6;
        worstEvent = std::max(worstEvent, eventMs);
        sumEvent += eventMs;
        if (countNodes(view) != kRows + 1)
            state.SkipWithError("wrong node count");
        // Let the finished thread object release itself.
        while (TTreeFill::running() > 0)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        state.PauseTiming();
        worstIdle = std::max(worstIdle, idleGap(int(seconds * 1000)) / 1e6);
        state.ResumeTiming();
    }
    state.counters["nodes"] = countNodes(view);
    state.counters["depth"] = deepest;
    state.counters["stall_max_ms"] = worstStall;
    state.counters["stall_mean_ms"] = sumStall / double(state.iterations());
    state.counters["idle_gap_max_ms"] = worstIdle;
    state.counters["event_max_ms"] = worstEvent;
    state.counters["event_mean_ms"] = sumEvent / double(state.iterations());
}
BENCHMARK(BM_FillTree5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TimedApplication app(argc, argv);
    initResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
