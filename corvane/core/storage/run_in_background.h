#pragma once

#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include <qcoro/qcorotask.h>

#include "corvane/core/storage/completion.h"
#include "foundation/async/event_loop.h"

namespace corvane {

namespace detail {
template <typename T>
struct BackgroundResult {
  std::optional<T> value;
  std::exception_ptr error;
};
}  // namespace detail

// Runs work on a short-lived pool thread and resumes on the UI thread with
// its result (or its error). work must not touch UI-thread state.
template <typename T>
QCoro::Task<T> runInBackground(std::function<T()> work) {
  auto completion = std::make_shared<Completion<detail::BackgroundResult<T>>>();
  QThreadPool::globalInstance()->start([work = std::move(work), completion]() {
    detail::BackgroundResult<T> result;
    try {
      result.value.emplace(work());
    } catch (...) {
      result.error = std::current_exception();
    }
    foundation::post([completion, result = std::move(result)]() mutable {
      completion->complete(std::move(result));
    });
  });
  typename Completion<detail::BackgroundResult<T>>::Awaiter awaiter{completion};
  detail::BackgroundResult<T> result = co_await awaiter;
  if (result.error) std::rethrow_exception(result.error);
  co_return std::move(*result.value);
}

}  // namespace corvane
