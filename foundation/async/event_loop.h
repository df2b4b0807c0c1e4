#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace foundation {

// Queues fn to run on the UI thread's event loop, after what is already queued.
void post(std::function<void()> fn);

// Runs the event loop until nothing queued is left (bounded, for tests and
// shutdown); timers that are not yet due do not fire.
void flushEvents();

namespace detail {
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
};
// QCoro::waitFor never returns for a task that throws: the error is caught
// here and rethrown once the loop has ended.
template <typename T>
QCoro::Task<Outcome<T>> captureOutcome(QCoro::Task<T> task) {
  Outcome<T> outcome;
  try {
    T value = co_await std::move(task);
    outcome.value.emplace(std::move(value));
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}
struct VoidOutcome {
  std::exception_ptr error;
};
inline QCoro::Task<VoidOutcome> captureError(QCoro::Task<void> task) {
  VoidOutcome outcome;
  try {
    co_await std::move(task);
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}
}  // namespace detail

// Runs the event loop until the task completes and returns its result
// (rethrowing its error).
template <typename T>
T runUntilDone(QCoro::Task<T>&& task) {
  detail::Outcome<T> outcome = QCoro::waitFor(detail::captureOutcome(std::move(task)));
  if (outcome.error) std::rethrow_exception(outcome.error);
  return std::move(*outcome.value);
}
inline void runUntilDone(QCoro::Task<void>&& task) {
  detail::VoidOutcome outcome = QCoro::waitFor(detail::captureError(std::move(task)));
  if (outcome.error) std::rethrow_exception(outcome.error);
}

// Runs the event loop until pred() holds or the wall-clock limit passes;
// returns whether pred() held. For code that waits on real threads or processes.
bool runUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Completes on a later turn of the event loop.
QCoro::Task<void> yieldToEventLoop();

}  // namespace foundation
