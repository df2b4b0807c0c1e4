/*
 * Deletes history items whose retention period has run out. cleanupExpiredItems wraps run so that
 * any failure is logged and swallowed. run looks up the current user (the anonymous id when it has
 * none), loads that user's settings, turns the retention days into a period, and asks the store
 * for candidates created before now minus that period. Each candidate is re-checked with
 * RetentionExpirationPolicy before it is deleted. A failure on one item is reported and logged,
 * and the loop goes on to the next.
 */
#include "corvane/features/clipboard/domain/retention/retention_cleanup_service.h"

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/observability/observability.h"
#include "corvane/features/clipboard/domain/retention/retention_policy.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {
const foundation::Log& log() {
  static const foundation::Log logger("clipboard", "RetentionCleanupService");
  return logger;
}
}  // namespace

RetentionCleanupServiceImpl::RetentionCleanupServiceImpl(
    std::shared_ptr<LocalClipboardRepository> store, std::shared_ptr<SettingsRepository> settings,
    std::shared_ptr<AuthRepository> auth, std::shared_ptr<foundation::Clock> clock)
    : store_(std::move(store)),
      settings_(std::move(settings)),
      auth_(std::move(auth)),
      clock_(std::move(clock)) {}

QCoro::Task<void> RetentionCleanupServiceImpl::cleanupExpiredItems() {
  try {
    auto running = run();
    co_await std::move(running);
  } catch (...) {
    auto e = std::current_exception();
    log().error("Failed to cleanup expired clipboard items", e, foundation::stackTraceOf(e));
  }
}

QCoro::Task<void> RetentionCleanupServiceImpl::run() {
  auto asking = auth_->getCurrentUser();
  const User user = co_await std::move(asking);
  // An empty id means no signed-in user, so the settings are read under the shared anonymous id.
  const std::string userId = user.id.empty() ? User::kAnonymousId : user.id;
  auto loading = settings_->load(userId);
  const UserSettings settings = co_await std::move(loading);
  const RetentionDuration retention = retentionFromDays(settings.retentionDays);
  const RetentionExpirationPolicy policy(clock_, retention);

  // The store query only filters coarsely by creation time; the policy below decides each item
  // against the same clock and period.
  const auto cutoff = clock_->now().toUtc().subtract(duration(retention));
  auto finding = store_->getPotentiallyExpiredItems(cutoff);
  const auto candidates = co_await std::move(finding);
  int deleted = 0;
  for (const auto& item : candidates) {
    // Each item gets its own try, so one failed evaluation or deletion does not stop the rest of
    // the run.
    std::exception_ptr failure;
    try {
      if (!policy.evaluate(item).expired) continue;
      auto removing = store_->deleteItem(item.id);
      co_await std::move(removing);
      Analytics::log(std::string(analytics_events::kItemAutoDeleted),
                     foundation::Json{{"reason", "retention"}});
      log().info("Deleted expired clipboard item: " + item.id);
      ++deleted;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      Observability::report(failure, foundation::stackTraceOf(failure),
                            foundation::Json{{"operation", "evaluateRetention"}});
      log().error("Failed to evaluate retention for item " + item.id + ": " +
                      foundation::errorText(failure),
                  failure, foundation::stackTraceOf(failure));
    }
  }
  // Logs only when something was removed, so runs that delete nothing stay quiet.
  if (deleted > 0) log().info("Cleanup completed: " + std::to_string(deleted) + " item(s) deleted");
}

}  // namespace corvane
