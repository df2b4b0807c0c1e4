/*
 * Holds one ObservabilityService behind a mutex and forwards calls to it. Each awaitable method
 * first takes a copy of the shared pointer, so a concurrent setService cannot destroy the service
 * mid-call. Each returns at once when no service is set. report and note start the same coroutines
 * detached, for callers that do not await.
 */
#include "corvane/core/observability/observability.h"

#include <mutex>

#include "foundation/async/detach.h"

namespace corvane {

namespace {
std::mutex slotMutex;
// Heap-allocated and never freed. The pointer therefore stays valid through static destruction at
// exit, and late calls still find a slot.
std::shared_ptr<ObservabilityService>& slot() {
  static auto* s = new std::shared_ptr<ObservabilityService>();
  return *s;
}
}  // namespace

std::string observabilityLevelName(ObservabilityLevel level) {
  switch (level) {
    case ObservabilityLevel::debug:
      return "debug";
    case ObservabilityLevel::info:
      return "info";
    case ObservabilityLevel::warning:
      return "warning";
    case ObservabilityLevel::error:
      return "error";
    case ObservabilityLevel::fatal:
      return "fatal";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer. It falls
  // back to "info".
  return "info";
}

std::string toString(ObservabilityLevel level) {
  // For example, warning gives "ObservabilityLevel.warning".
  return "ObservabilityLevel." + observabilityLevelName(level);
}

void Observability::setService(std::shared_ptr<ObservabilityService> service) {
  std::lock_guard lock(slotMutex);
  slot() = std::move(service);
}

std::shared_ptr<ObservabilityService> Observability::service() {
  std::lock_guard lock(slotMutex);
  // Returns a copy, so the caller holds its own reference after the lock is released.
  return slot();
}

QCoro::Task<void> Observability::captureException(std::exception_ptr exception,
                                                  std::optional<foundation::StackTrace> stackTrace,
                                                  std::optional<foundation::Json> hint) {
  auto s = service();
  if (!s) co_return;
  // The service interface takes the hint before the stack trace, the reverse of this facade's
  // parameter order.
  auto task = s->captureException(exception, std::move(hint), std::move(stackTrace));
  co_await std::move(task);
}

QCoro::Task<void> Observability::breadcrumb(std::string message,
                                            std::optional<std::string> category,
                                            ObservabilityLevel level) {
  auto s = service();
  if (!s) co_return;
  auto task = s->addBreadcrumb(std::move(message), std::move(category), level);
  co_await std::move(task);
}

QCoro::Task<void> Observability::setUser(std::string id, std::optional<std::string> email) {
  auto s = service();
  if (!s) co_return;
  // The facade never passes extra user data.
  auto task = s->setUser(std::move(id), std::move(email), std::nullopt);
  co_await std::move(task);
}

QCoro::Task<void> Observability::clearUser() {
  auto s = service();
  if (!s) co_return;
  auto task = s->clearUser();
  co_await std::move(task);
}

void Observability::report(std::exception_ptr exception,
                           std::optional<foundation::StackTrace> stackTrace,
                           std::optional<foundation::Json> hint) {
  // Detached, so the caller learns of neither completion nor failure. The text labels the task for
  // detach.
  foundation::detach(captureException(exception, std::move(stackTrace), std::move(hint)),
                     "Observability.captureException");
}

void Observability::note(std::string message, std::optional<std::string> category,
                         ObservabilityLevel level) {
  foundation::detach(breadcrumb(std::move(message), std::move(category), level),
                     "Observability.breadcrumb");
}

}  // namespace corvane
