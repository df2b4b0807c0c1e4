#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/json/json.h"

namespace corvane {

// Takes product-analytics events; never fails towards the caller.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual QCoro::Task<void> track(std::string name,
                                  std::optional<foundation::Json> parameters = std::nullopt) = 0;
};

}  // namespace corvane
