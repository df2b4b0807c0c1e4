#include "foundation/async/completion.h"

#include <QCoreApplication>
#include <QThread>

#include "foundation/async/event_loop.h"

namespace foundation::detail {

void resumePosted(std::coroutine_handle<> h) {
  post([h]() { h.resume(); });
}

bool hasUiLoop() { return QCoreApplication::instance() != nullptr; }

void assertUiThread() {
  [[maybe_unused]] QCoreApplication* app = QCoreApplication::instance();
  Q_ASSERT(app == nullptr || QThread::currentThread() == app->thread());
}

}  // namespace foundation::detail
