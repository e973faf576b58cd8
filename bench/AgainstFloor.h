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

// What is done with the events either side leaves behind before the other
// starts: handled untimed, or left to be handled by the next side's own
// event handling (the commands that end with a drawing of their own and
// handle no events, whose left-over layout belongs to the next turn).
enum class Between { Settle, LeaveEvents };

// Runs 'floor' and 'command' once per iteration, and 'prepare' untimed
// before the command when given. The command's time is the iteration's
// (manual) time, and the counters are the medians of both sides and of the
// ratio pair by pair.
inline void timeAgainstFloor(benchmark::State &state, const std::function<void()> &floor,
                             const std::function<void()> &command, const std::function<void()> &prepare = nullptr,
                             Between between = Between::Settle)
{
    PairedTimes paired;
    for (auto _ : state) {
        if (between == Between::Settle)
            settle();
        QElapsedTimer t;
        t.start();
        floor();
        const double f = t.nsecsElapsed() / 1e6;
        if (between == Between::Settle)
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
