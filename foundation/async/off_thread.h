#pragma once

#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

#include "foundation/async/event_loop.h"

namespace foundation {

namespace detail {
template <typename R>
struct OffThreadState {
  std::optional<R> value;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
};

template <typename R, typename F>
struct OffThreadAwaiter {
  std::shared_ptr<OffThreadState<R>> state;
  F fn;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    state->waiter = h;
    QThreadPool::globalInstance()->start([s = state, f = std::move(fn)]() mutable {
      try {
        s->value.emplace(f());
      } catch (...) {
        s->error = std::current_exception();
      }
      post([s] { s->waiter.resume(); });
    });
  }
  R await_resume() {
    if (state->error) std::rethrow_exception(state->error);
    return std::move(*state->value);
  }
};
}  // namespace detail

// Runs fn on a pool thread and resumes on the UI thread with its result (or
// its error): for work on large values that would stall the UI. What fn
// reads must stay alive and untouched until the task ends.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> offUiThread(F fn) {
  using R = std::invoke_result_t<F>;
  detail::OffThreadAwaiter<R, F> awaiter{std::make_shared<detail::OffThreadState<R>>(),
                                         std::move(fn)};
  R result = co_await awaiter;
  co_return result;
}

}  // namespace foundation
