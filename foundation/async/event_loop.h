#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "foundation/export.h"

namespace foundation {

// Queues fn to run on the UI thread's event loop, after what is already queued; any thread may.
TARVOLT_ENGINE_EXPORT void post(std::function<void()> fn);

// Runs the event loop until nothing queued is left (bounded, for tests and
// shutdown); timers that are not yet due do not fire.
TARVOLT_ENGINE_EXPORT void flushEvents();

namespace detail {
// Catches inside the awaited task: the underlying wait only ends its loop on
// success, so an error would otherwise leave the caller waiting for ever.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> capture(QCoro::Task<T> task) {
  try {
    T value = co_await std::move(task);
    co_return std::make_pair(std::optional<T>(std::move(value)), std::exception_ptr());
  } catch (...) {
    co_return std::make_pair(std::optional<T>(), std::current_exception());
  }
}
struct TARVOLT_ENGINE_EXPORT Failure {
  std::exception_ptr error;
};
TARVOLT_ENGINE_EXPORT QCoro::Task<Failure> captureVoid(QCoro::Task<void> task);
}  // namespace detail

// Runs the event loop until the task completes and returns its result
// (rethrowing its error).
template <typename T>
T runUntilDone(QCoro::Task<T>&& task) {
  auto wrapped = detail::capture(std::move(task));
  auto result = QCoro::waitFor(std::move(wrapped));
  if (result.second) std::rethrow_exception(result.second);
  return std::move(*result.first);
}
inline void runUntilDone(QCoro::Task<void>&& task) {
  auto wrapped = detail::captureVoid(std::move(task));
  if (auto failure = QCoro::waitFor(std::move(wrapped)); failure.error)
    std::rethrow_exception(failure.error);
}

// Runs the event loop until pred() holds or the wall-clock limit passes;
// returns whether pred() held. For code that waits on real threads or processes.
// No default limit: what suits a caller depends on it (tests take the generous
// one of tests/support/wait.h).
TARVOLT_ENGINE_EXPORT bool runUntil(const std::function<bool()>& pred, int timeoutMs);

// Completes on a later turn of the event loop.
TARVOLT_ENGINE_EXPORT QCoro::Task<void> yieldToEventLoop();

}  // namespace foundation
