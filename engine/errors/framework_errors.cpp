/*
 * Keeps one process-wide handler slot: while it holds a handler, every report goes to it with the
 * error's stack trace; while it is empty, reports take the uncaught-error path.
 */
#include "engine/errors/framework_errors.h"

#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"

namespace engine {

namespace {
FrameworkErrorHandler& handlerSlot() {
  static FrameworkErrorHandler handler;
  return handler;
}
}  // namespace

// Passing an empty function empties the slot, so later reports fall back again.
void setFrameworkErrorHandler(FrameworkErrorHandler handler) { handlerSlot() = std::move(handler); }

void reportFrameworkError(std::exception_ptr error, const std::string& what,
                          const std::string& loggerName) {
  if (const auto& handler = handlerSlot()) {
    handler(error, foundation::stackTraceOf(error));
    return;
  }
  foundation::reportUncaughtError(error, what, loggerName);
}

}  // namespace engine
