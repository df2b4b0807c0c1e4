#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"

namespace corvane {

// A wait that gave up; the text follows the usual "after <h:mm:ss.micro>" form.
class TimeoutException : public foundation::Exception {
 public:
  explicit TimeoutException(foundation::Duration limit);
};

namespace detail {

template <typename T>
struct TimeoutRace {
  std::optional<T> value;
  std::exception_ptr error;
  bool settled = false;
  std::coroutine_handle<> waiter;

  void settle() {
    settled = true;
    if (auto h = std::exchange(waiter, {})) foundation::post([h]() { h.resume(); });
  }
};

template <typename T>
struct TimeoutRaceAwaiter {
  std::shared_ptr<TimeoutRace<T>> race;
  bool await_ready() const noexcept { return race->settled; }
  void await_suspend(std::coroutine_handle<> h) { race->waiter = h; }
  void await_resume() const noexcept {}
};

template <typename T>
QCoro::Task<void> settleWith(std::shared_ptr<TimeoutRace<T>> race, QCoro::Task<T> task) {
  try {
    T value = co_await std::move(task);
    if (!race->settled) {
      race->value.emplace(std::move(value));
      race->settle();
    }
  } catch (...) {
    if (!race->settled) {
      race->error = std::current_exception();
      race->settle();
    }
  }
}

}  // namespace detail

// The task's result, or TimeoutException when it takes longer than the
// limit; a late result is dropped (the task still runs to its end).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, foundation::Duration limit,
                           std::shared_ptr<foundation::Clock> clock) {
  auto race = std::make_shared<detail::TimeoutRace<T>>();
  foundation::TimerHandle timer = clock->singleShot(limit, [race, limit]() {
    if (race->settled) return;
    race->error = std::make_exception_ptr(TimeoutException(limit));
    race->settle();
  });
  foundation::detach(detail::settleWith(race, std::move(task)), "Awaiting with a time-out");
  detail::TimeoutRaceAwaiter<T> awaiter{race};
  co_await awaiter;
  timer.cancel();
  if (race->error) std::rethrow_exception(race->error);
  co_return std::move(*race->value);
}

}  // namespace corvane
