/*
 * Holds the process's single AnalyticsService behind a mutex. track reads the service once per
 * call and does nothing while it is unset, and log starts track without waiting for it.
 */
#include "corvane/core/analytics/analytics.h"

#include <mutex>

#include "foundation/async/detach.h"

namespace corvane {

namespace {
std::mutex slotMutex;
std::shared_ptr<AnalyticsService>& slot() {
  // Allocated and never deleted, so the slot stays usable during static destruction.
  static auto* s = new std::shared_ptr<AnalyticsService>();
  return *s;
}
}  // namespace

void Analytics::setService(std::shared_ptr<AnalyticsService> service) {
  std::lock_guard lock(slotMutex);
  slot() = std::move(service);
}

std::shared_ptr<AnalyticsService> Analytics::service() {
  std::lock_guard lock(slotMutex);
  return slot();
}

QCoro::Task<void> Analytics::track(std::string name, std::optional<foundation::Json> parameters) {
  // The pointer is copied under the lock, so the service can be replaced while this event is still
  // being sent.
  auto s = service();
  if (!s) co_return;
  auto task = s->track(std::move(name), std::move(parameters));
  co_await std::move(task);
}

void Analytics::log(std::string name, std::optional<foundation::Json> parameters) {
  foundation::detach(track(std::move(name), std::move(parameters)), "Analytics.track");
}

}  // namespace corvane
