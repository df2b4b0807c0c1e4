/*
 * A recording observability service plus a scope guard that installs it. captureException keeps
 * each error as text, with its hint and only whether a stack trace came along. addBreadcrumb keeps
 * just the message, and the user and close calls do nothing. Tests filter the reports by the
 * hint's "operation" field.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "corvane/core/observability/observability.h"
#include "corvane/core/observability/observability_service.h"

namespace test_support {

// Records each captured error with its hint; installed as Observability's service while it
// lives.
class RecordingObservability : public corvane::ObservabilityService {
 public:
  struct Report {
    std::string error;
    std::optional<foundation::Json> hint;
    bool withStackTrace = false;
  };
  std::vector<Report> reports;
  std::vector<std::string> breadcrumbs;

  QCoro::Task<void> captureException(std::exception_ptr e, std::optional<foundation::Json> hint,
                                     std::optional<foundation::StackTrace> trace) override {
    // The error is kept as errorText's string, not as the exception itself.
    reports.push_back(Report{foundation::errorText(e), std::move(hint), trace.has_value()});
    co_return;
  }
  QCoro::Task<void> addBreadcrumb(std::string message, std::optional<std::string>,
                                  corvane::ObservabilityLevel) override {
    breadcrumbs.push_back(std::move(message));
    co_return;
  }
  QCoro::Task<void> setUser(std::string, std::optional<std::string>,
                            std::optional<foundation::Json>) override {
    co_return;
  }
  QCoro::Task<void> clearUser() override { co_return; }
  QCoro::Task<void> close() override { co_return; }

  // The reports whose hint has this "operation".
  std::vector<Report> withOperation(const std::string& operation) const {
    std::vector<Report> out;
    for (const auto& r : reports)
      if (r.hint && r.hint->value("operation", "") == operation) out.push_back(r);
    return out;
  }
};

// Installs a RecordingObservability for the scope.
struct ScopedObservability {
  std::shared_ptr<RecordingObservability> service = std::make_shared<RecordingObservability>();
  ScopedObservability() { corvane::Observability::setService(service); }
  // Resets the global service to null rather than to any earlier one, so after a nested scope ends
  // none is installed.
  ~ScopedObservability() { corvane::Observability::setService(nullptr); }
};

}  // namespace test_support
