#pragma once

#include "views/TreeFillThrd.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Waiting, with the event loop running, for the template trees' fills.
// For tests that link the core library.

// Until no fill of any view is still reading; false if one still is after
// 'ms' milliseconds.
inline bool waitTreeFillIdle(int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (TTreeFill::running() > 0 && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return TTreeFill::running() == 0;
}

// Until this view's nodes are built (at most 'ms' milliseconds), then until
// no fill is still reading.
inline bool waitTreeFilled(const QTreeWidget *view, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (TTreeFill::isFilling(view) && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !TTreeFill::isFilling(view) && waitTreeFillIdle();
}
