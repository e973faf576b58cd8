#pragma once

#include <QObject>
#include <functional>

// Runs a handler; an exception that escapes it is shown the way the
// platform's default error handler shows it, and goes no further.
namespace Guard {

void run(const std::function<void()> &handler);

// The message an escaping exception shows.
QString messageOf(std::exception_ptr e);

// connect() for event handlers: the handler is a member without arguments
// and always runs inside run().
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connect(Sender *sender, Signal signal, Receiver *receiver,
                                void (Receiver::*handler)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, handler] { run([&] { (receiver->*handler)(); }); });
}

} // namespace Guard
