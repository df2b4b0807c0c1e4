#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"

namespace test_support {

// Runs the task; the text of its error, or nothing when it succeeded.
template <typename T>
std::optional<std::string> errorOf(QCoro::Task<T>&& task) {
  try {
    foundation::runUntilDone(std::move(task));
  } catch (...) {
    return foundation::errorText(std::current_exception());
  }
  return std::nullopt;
}

}  // namespace test_support
