/*
 * Out-of-line helpers: resume a coroutine from a posted event-loop task, and tell whether an
 * application object exists.
 */
#include "foundation/async/completion.h"

#include <QCoreApplication>

#include "foundation/async/event_loop.h"

namespace foundation::detail {

void resumePosted(std::coroutine_handle<> h) {
  post([h]() { h.resume(); });
}

bool hasUiLoop() { return QCoreApplication::instance() != nullptr; }

}  // namespace foundation::detail
