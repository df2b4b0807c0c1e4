#pragma once

#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

#include "foundation/async/completion.h"

namespace foundation {

// Runs fn on a pool thread and resumes on the UI thread with its result (or
// its error): for work on large values that would stall the UI. What fn
// reads must stay alive and untouched until the task ends; fn must not touch
// UI-thread state.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> offUiThread(F fn) {
  using R = std::invoke_result_t<F>;
  auto done = std::make_shared<PostedCompletion<R>>();
  QThreadPool::globalInstance()->start([done, f = std::move(fn)]() mutable {
    try {
      done->complete(f());
    } catch (...) {
      done->fail(std::current_exception());
    }
  });
  R result = co_await *done;
  co_return result;
}

}  // namespace foundation
