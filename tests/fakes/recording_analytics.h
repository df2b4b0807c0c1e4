#pragma once

#include <string>
#include <utility>
#include <vector>

#include "corvane/core/analytics/analytics_service.h"

namespace test_fakes {

// Keeps every event with its parameters.
class RecordingAnalytics : public corvane::AnalyticsService {
 public:
  std::vector<std::pair<std::string, std::optional<foundation::Json>>> events;
  QCoro::Task<void> track(std::string name, std::optional<foundation::Json> parameters) override {
    events.emplace_back(std::move(name), std::move(parameters));
    co_return;
  }
};

}  // namespace test_fakes
