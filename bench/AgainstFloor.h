#pragma once

#include "PairedTimes.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <functional>

// Handles events until none is left (a grid's deferred layout comes on
// a timer after the events that asked for it), at most a few rounds.
inline void settle()
{
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 10 && d->processEvents(QEventLoop::AllEvents); ++i) {
    }
}

// Runs 'floor' and 'command' once per iteration, and 'prepare' untimed
// before the command when given; the events either side left behind are
// handled untimed before the other starts. The command's time is the
// iteration's (manual) time, and the counters are the medians of both sides
// and of the ratio pair by pair.
inline void timeAgainstFloor(benchmark::State &state, const std::function<void()> &floor,
                             const std::function<void()> &command, const std::function<void()> &prepare = nullptr)
{
    PairedTimes paired;
    for (auto _ : state) {
        settle();
        QElapsedTimer t;
        t.start();
        floor();
        const double f = t.nsecsElapsed() / 1e6;
        settle();
        if (prepare)
            prepare();
        t.restart();
        command();
        const double c = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(c / 1e3);
        paired.add(c, f);
    }
    paired.report(state);
}
