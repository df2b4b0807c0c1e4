#include "foundation/async/detach.h"

#include <mutex>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace foundation {

namespace {
std::mutex handlerMutex;
UncaughtErrorHandler& handlerSlot() {
  static UncaughtErrorHandler* handler = new UncaughtErrorHandler();
  return *handler;
}
}  // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  std::lock_guard lock(handlerMutex);
  handlerSlot() = std::move(handler);
}

void reportUncaughtError(std::exception_ptr error, const std::string& what,
                         const std::string& loggerName) {
  const StackTrace trace = stackTraceOf(error);
  Log(loggerName).error(what.empty() ? "Uncaught error" : what + " failed", error, trace);
  UncaughtErrorHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = handlerSlot();
  }
  if (handler) handler(error, trace);
}

namespace detail {
QCoro::Task<void> runDetached(QCoro::Task<void> task, std::string what, std::string loggerName) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportUncaughtError(std::current_exception(), what, loggerName);
  }
}
}  // namespace detail

}  // namespace foundation
