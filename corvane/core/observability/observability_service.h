/*
 * The interface that Observability forwards to, using whichever instance was given to
 * Observability::setService.
 */
#pragma once

#include <exception>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/observability/observability_level.h"
#include "foundation/errors/stack_trace.h"
#include "foundation/json/json.h"

namespace corvane {

// Where caught errors, breadcrumbs and the current user are reported. No
// operation fails towards its caller.
class ObservabilityService {
 public:
  virtual ~ObservabilityService() = default;
  virtual QCoro::Task<void> captureException(std::exception_ptr exception,
                                             std::optional<foundation::Json> hint,
                                             std::optional<foundation::StackTrace> stackTrace) = 0;
  virtual QCoro::Task<void> addBreadcrumb(std::string message, std::optional<std::string> category,
                                          ObservabilityLevel level) = 0;
  // extra is optional further user data, and the facade always leaves it empty.
  virtual QCoro::Task<void> setUser(std::string id, std::optional<std::string> email,
                                    std::optional<foundation::Json> extra) = 0;
  virtual QCoro::Task<void> clearUser() = 0;
  // Observability never calls this, so the owner of the service must call it at shutdown.
  virtual QCoro::Task<void> close() = 0;
};

}  // namespace corvane
