#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

namespace foundation {

// Queues fn to run on the UI thread's event loop, after what is already queued.
void post(std::function<void()> fn);

// Runs the event loop until nothing queued is left (bounded, for tests and
// shutdown); timers that are not yet due do not fire.
void flushEvents();

// Runs the event loop until the task completes and returns its result
// (rethrowing its error).
template <typename T>
T runUntilDone(QCoro::Task<T>&& task) {
  return QCoro::waitFor(std::move(task));
}
inline void runUntilDone(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

// Runs the event loop until pred() holds or the wall-clock limit passes;
// returns whether pred() held. For code that waits on real threads or processes.
bool runUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Completes on a later turn of the event loop.
QCoro::Task<void> yieldToEventLoop();

}  // namespace foundation
