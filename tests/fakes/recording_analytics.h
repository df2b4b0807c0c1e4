#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/analytics/analytics_service.h"

namespace test_fakes {

// Keeps every event with its parameters (null when it had none).
class RecordingAnalytics : public corvane::AnalyticsService {
 public:
  std::vector<std::pair<std::string, foundation::Json>> events;
  QCoro::Task<void> track(std::string name, std::optional<foundation::Json> parameters) override {
    events.emplace_back(name, parameters.value_or(foundation::Json()));
    co_return;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.first);
    return out;
  }
  // "name:value" of one parameter per event, the value empty when the event has none.
  std::vector<std::string> namesWith(const std::string& parameter) const {
    std::vector<std::string> out;
    for (const auto& [name, p] : events)
      out.push_back(name + ":" + (p.is_object() ? p.value(parameter, "") : ""));
    return out;
  }
  int count(const std::string& name) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const auto& e) { return e.first == name; }));
  }
};

}  // namespace test_fakes
