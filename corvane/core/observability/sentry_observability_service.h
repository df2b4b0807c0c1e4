#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "corvane/core/observability/observability_service.h"
#include "sdk/crash_reporter/crash_event.h"
#include "sdk/crash_reporter/crash_reporter.h"

namespace corvane {

// Reports to the crash-report service through its client. Only hint entries on the context
// allow-list become contexts of the report; the whole hint goes to the before-send hook only.
class SentryObservabilityService : public ObservabilityService {
 public:
  static constexpr const char* kLoggerName = "SentryObservabilityService";

  // Without a client, each call uses the process-wide one at that moment.
  explicit SentryObservabilityService(std::shared_ptr<sdk::CrashReporter> client = nullptr);

  QCoro::Task<void> captureException(std::exception_ptr exception,
                                     std::optional<foundation::Json> hint,
                                     std::optional<foundation::StackTrace> stackTrace) override;
  QCoro::Task<void> addBreadcrumb(std::string message, std::optional<std::string> category,
                                  ObservabilityLevel level) override;
  QCoro::Task<void> setUser(std::string id, std::optional<std::string> email,
                            std::optional<foundation::Json> extra) override;
  QCoro::Task<void> clearUser() override;
  QCoro::Task<void> close() override;

  // The crash-report client's before-send hook: request headers and breadcrumb data are cut
  // down to their allow-lists; nothing else changes and no event is dropped.
  static sdk::CrashEvent beforeSend(sdk::CrashEvent event, const foundation::Json& hint);

  static const std::array<std::string_view, 4>& headerAllowList();
  static const std::array<std::string_view, 20>& contextAllowList();
  static bool isAllowedContextKey(std::string_view key);

 private:
  std::shared_ptr<sdk::CrashReporter> client() const;

  std::shared_ptr<sdk::CrashReporter> client_;
};

// The service's level of the same rank.
sdk::CrashLevel toCrashLevel(ObservabilityLevel level);

}  // namespace corvane
