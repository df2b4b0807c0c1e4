/*
 * Moves work onto the UI thread's event loop and drives that loop from plain code: post queues
 * closures, flushEvents and runUntil spin the loop, and yieldToEventLoop resumes its coroutine
 * through post. captureVoid turns a void task's error into a value for runUntilDone.
 */
#include "foundation/async/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <coroutine>

namespace foundation {

void post(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  // With no application object there is no loop to queue on, so fn runs at once, on the calling
  // thread.
  if (app == nullptr) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void flushEvents() {
  if (QCoreApplication::instance() == nullptr) return;
  // Each pass runs what earlier passes queued; chains deeper than this are
  // not expected between two steps of a test.
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

bool runUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    // pred is asked once more after the limit, so a condition met during the last pass still
    // counts as success.
    if (timer.elapsed() > timeoutMs) return pred();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

namespace {
struct YieldAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    post([h]() { h.resume(); });
  }
  void await_resume() const noexcept {}
};
}  // namespace

QCoro::Task<void> yieldToEventLoop() {
  YieldAwaiter awaiter;
  co_await awaiter;
}

namespace detail {
QCoro::Task<Failure> captureVoid(QCoro::Task<void> task) {
  std::exception_ptr error;
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  co_return Failure{error};
}
}  // namespace detail

}  // namespace foundation
