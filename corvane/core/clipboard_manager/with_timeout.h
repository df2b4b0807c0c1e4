#pragma once

#include <exception>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"
#include "foundation/async/completion.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"

namespace corvane {

// A wait that gave up; the text follows the usual "after <h:mm:ss.micro>" form.
class TimeoutException : public foundation::Exception {
 public:
  explicit TimeoutException(foundation::Duration limit);
};

namespace detail {

template <typename T>
QCoro::Task<void> settleWith(std::shared_ptr<foundation::PostedCompletion<T>> done,
                             QCoro::Task<T> task) {
  try {
    T value = co_await std::move(task);
    done->complete(std::move(value));
  } catch (...) {
    done->fail(std::current_exception());
  }
}

}  // namespace detail

// The task's result, or TimeoutException when it takes longer than the
// limit; a late result is dropped (the task still runs to its end).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, foundation::Duration limit,
                           std::shared_ptr<foundation::Clock> clock) {
  // The first of the result and the timer settles it; the later one is dropped.
  auto done = std::make_shared<foundation::PostedCompletion<T>>();
  foundation::TimerHandle timer = clock->singleShot(
      limit, [done, limit]() { done->fail(std::make_exception_ptr(TimeoutException(limit))); });
  foundation::detach(detail::settleWith(done, std::move(task)), "Awaiting with a time-out");
  try {
    T value = co_await *done;
    timer.cancel();
    co_return value;
  } catch (...) {
    timer.cancel();
    throw;
  }
}

}  // namespace corvane
