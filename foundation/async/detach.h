#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/errors/stack_trace.h"
#include "foundation/export.h"

namespace foundation {

// Receives errors that nothing awaited: detached tasks, stream listeners
// without an error callback. The crash reporter installs one.
using UncaughtErrorHandler = std::function<void(std::exception_ptr, const StackTrace&)>;
TARVOLT_ENGINE_EXPORT void setUncaughtErrorHandler(UncaughtErrorHandler handler);
// Logs the error under the logger name (or the default) and passes it to the handler.
TARVOLT_ENGINE_EXPORT void reportUncaughtError(std::exception_ptr error, const std::string& what,
                                               const std::string& loggerName = {});

namespace detail {
TARVOLT_ENGINE_EXPORT QCoro::Task<void> runDetached(QCoro::Task<void> task, std::string what,
                                                    std::string loggerName);
template <typename T>
QCoro::Task<void> discardResult(QCoro::Task<T> task) {
  co_await std::move(task);
}
}  // namespace detail

// Starts a task without waiting for it. Its error, if any, is logged under
// loggerName with "what" and handed to the uncaught-error handler. UI thread.
inline void detach(QCoro::Task<void>&& task, std::string what, std::string loggerName = {}) {
  detail::runDetached(std::move(task), std::move(what), std::move(loggerName));
}
template <typename T>
void detach(QCoro::Task<T>&& task, std::string what, std::string loggerName = {}) {
  detail::runDetached(detail::discardResult(std::move(task)), std::move(what),
                      std::move(loggerName));
}

// Detached tasks started and not yet ended. UI thread.
TARVOLT_ENGINE_EXPORT int detachedRunning();

// For the end of the process, once the event loop has ended and the windows
// are gone: keeps running what is queued (results posted back by worker
// threads, replies of channels whose far end has gone) until every detached
// task has ended or the limit has passed. Left alone, the application object
// would drop that queue and each task waiting on it would never end.
// Returns whether all ended. UI thread.
TARVOLT_ENGINE_EXPORT bool settleDetached(std::chrono::milliseconds limit);

}  // namespace foundation
