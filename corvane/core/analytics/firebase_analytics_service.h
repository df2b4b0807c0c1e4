#pragma once

#include <memory>
#include <string>

#include "corvane/core/analytics/analytics_service.h"
#include "sdk/analytics/analytics_client.h"

namespace corvane {

// Cleans the event name and hands the event to the analytics client without waiting. Events
// outside the system's catalogue, and parameters an event does not list, never leave.
class FirebaseAnalyticsService : public AnalyticsService {
 public:
  static constexpr const char* kLoggerName = "FirebaseAnalyticsService";

  explicit FirebaseAnalyticsService(std::shared_ptr<sdk::AnalyticsClient> client);

  QCoro::Task<void> track(std::string name,
                          std::optional<foundation::Json> parameters = std::nullopt) override;

  // Lower case; anything but a-z, 0-9 and "_" becomes "_"; runs of "_" become one; one leading
  // and one trailing "_" go; a leading digit gets "event_"; at most 40 characters.
  static std::string sanitizeEventName(const std::string& name);

 private:
  void handOver(const std::string& name, const std::optional<foundation::Json>& parameters);

  std::shared_ptr<sdk::AnalyticsClient> client_;
};

}  // namespace corvane
