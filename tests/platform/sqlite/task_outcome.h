#pragma once

#include <exception>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"

namespace test_support {

// runUntilDone never returns for a task that fails (QCoro's waitFor keeps the
// error inside), so failing tasks are awaited through this instead.
struct CaughtError {
  std::exception_ptr error;
};

template <typename T>
QCoro::Task<CaughtError> catchError(QCoro::Task<T> task) {
  CaughtError out;
  try {
    co_await std::move(task);
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

// Runs the task; the text of its error, or nothing when it succeeded.
template <typename T>
std::optional<std::string> errorOf(QCoro::Task<T>&& task) {
  auto caught = foundation::runUntilDone(catchError(std::move(task)));
  if (!caught.error) return std::nullopt;
  return foundation::errorText(caught.error);
}

}  // namespace test_support
