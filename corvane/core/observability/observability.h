#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/observability/observability_level.h"
#include "corvane/core/observability/observability_service.h"
#include "foundation/errors/stack_trace.h"
#include "foundation/json/json.h"

namespace corvane {

// The process-wide crash-reporting facade. Until start-up gives it its
// service every call completes at once and does nothing.
class Observability {
 public:
  static void setService(std::shared_ptr<ObservabilityService> service);
  static std::shared_ptr<ObservabilityService> service();

  static QCoro::Task<void> captureException(
      std::exception_ptr exception, std::optional<foundation::StackTrace> stackTrace = std::nullopt,
      std::optional<foundation::Json> hint = std::nullopt);
  static QCoro::Task<void> breadcrumb(std::string message,
                                      std::optional<std::string> category = std::nullopt,
                                      ObservabilityLevel level = ObservabilityLevel::info);
  static QCoro::Task<void> setUser(std::string id, std::optional<std::string> email);
  static QCoro::Task<void> clearUser();

  // Fire-and-forget forms for callers that do not wait for the report.
  static void report(std::exception_ptr exception,
                     std::optional<foundation::StackTrace> stackTrace = std::nullopt,
                     std::optional<foundation::Json> hint = std::nullopt);
  static void note(std::string message, std::optional<std::string> category = std::nullopt,
                   ObservabilityLevel level = ObservabilityLevel::info);
};

}  // namespace corvane
