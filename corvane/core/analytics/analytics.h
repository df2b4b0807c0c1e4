#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/analytics/analytics_service.h"
#include "foundation/json/json.h"

namespace corvane {

// The process-wide analytics facade: events raised before the root view gives
// it its service are dropped.
class Analytics {
 public:
  static void setService(std::shared_ptr<AnalyticsService> service);
  static std::shared_ptr<AnalyticsService> service();
  static QCoro::Task<void> track(std::string name,
                                 std::optional<foundation::Json> parameters = std::nullopt);
  // Fire-and-forget, as callers raise events without waiting.
  static void log(std::string name, std::optional<foundation::Json> parameters = std::nullopt);
};

}  // namespace corvane
