#include "foundation/async/detach.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <mutex>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace foundation {

namespace {
std::mutex handlerMutex;
int running = 0;  // UI thread only, as detach is
// Counts the task for as long as its frame lives, so a frame destroyed
// before its end is not counted for ever.
struct Running {
  Running() { ++running; }
  ~Running() { --running; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
};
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
  Log("errors", loggerName).error(what.empty() ? "Uncaught error" : what + " failed", error, trace);
  UncaughtErrorHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = handlerSlot();
  }
  if (handler) handler(error, trace);
}

namespace detail {
QCoro::Task<void> runDetached(QCoro::Task<void> task, std::string what, std::string loggerName) {
  const Running counted;
  try {
    co_await std::move(task);
  } catch (...) {
    reportUncaughtError(std::current_exception(), what, loggerName);
  }
}
}  // namespace detail

int detachedRunning() { return running; }

bool settleDetached(std::chrono::milliseconds limit) {
  if (QCoreApplication::instance() == nullptr) return running == 0;
  QElapsedTimer timer;
  timer.start();
  while (running > 0 && timer.elapsed() < limit.count()) {
    // Runs what is queued and sleeps until a worker posts more, at most until the next check.
    QEventLoop wait;
    QTimer::singleShot(10, &wait, &QEventLoop::quit);
    wait.exec();
  }
  return running == 0;
}

}  // namespace foundation
