/*
 * A fuller recording observability service with its own scope guard. Captures keep the error text,
 * the hint and whether a trace was passed. Breadcrumbs keep their message, category and level, and
 * setUser and clearUser track the current user and count clears. The query helpers only read these
 * lists for assertions, and the guard's arrow operator reaches the service directly.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/observability/observability.h"
#include "foundation/errors/exception.h"

namespace test_fakes {

// Keeps what is reported. Tests install it with Observability::setService (or
// ScopedObservability below).
class RecordingObservabilityService : public corvane::ObservabilityService {
 public:
  struct Capture {
    std::string error;
    std::optional<foundation::Json> hint;
    bool hasStackTrace;
  };
  struct Crumb {
    std::string message;
    std::optional<std::string> category;
    corvane::ObservabilityLevel level;
  };

  std::vector<Capture> captures;
  std::vector<Crumb> breadcrumbs;
  std::optional<std::string> userId;
  std::optional<std::string> userEmail;
  int userClears = 0;

  // The hints of the captures, in order.
  std::vector<foundation::Json> hints() const {
    std::vector<foundation::Json> out;
    // A capture without a hint appears as JSON null, so the result has one entry per capture.
    for (const auto& c : captures) out.push_back(c.hint.value_or(nullptr));
    return out;
  }
  // The captures whose hint has this "operation".
  std::vector<Capture> withOperation(const std::string& operation) const {
    std::vector<Capture> out;
    for (const auto& c : captures)
      if (c.hint && c.hint->is_object() && c.hint->value("operation", "") == operation)
        out.push_back(c);
    return out;
  }
  bool reported(const std::string& operation) const { return !withOperation(operation).empty(); }
  std::vector<std::string> breadcrumbMessages() const {
    std::vector<std::string> out;
    for (const auto& b : breadcrumbs) out.push_back(b.message);
    return out;
  }
  bool hasBreadcrumb(const std::string& message) const {
    for (const auto& b : breadcrumbs)
      if (b.message == message) return true;
    return false;
  }

  QCoro::Task<void> captureException(std::exception_ptr exception,
                                     std::optional<foundation::Json> hint,
                                     std::optional<foundation::StackTrace> stackTrace) override {
    captures.push_back({foundation::errorText(exception), std::move(hint), stackTrace.has_value()});
    co_return;
  }
  QCoro::Task<void> addBreadcrumb(std::string message, std::optional<std::string> category,
                                  corvane::ObservabilityLevel level) override {
    breadcrumbs.push_back({std::move(message), std::move(category), level});
    co_return;
  }
  QCoro::Task<void> setUser(std::string id, std::optional<std::string> email,
                            std::optional<foundation::Json>) override {
    // Both fields are replaced, so an omitted email clears an earlier one; the third argument is
    // dropped.
    userId = std::move(id);
    userEmail = std::move(email);
    co_return;
  }
  QCoro::Task<void> clearUser() override {
    userId.reset();
    userEmail.reset();
    ++userClears;
    co_return;
  }
  QCoro::Task<void> close() override { co_return; }
};

// Installs a RecordingObservabilityService for the scope.
struct ScopedObservability {
  std::shared_ptr<RecordingObservabilityService> service =
      std::make_shared<RecordingObservabilityService>();
  ScopedObservability() { corvane::Observability::setService(service); }
  // Resets the global service to null on exit, not to whatever was installed before.
  ~ScopedObservability() { corvane::Observability::setService(nullptr); }
  RecordingObservabilityService* operator->() const { return service.get(); }
};

}  // namespace test_fakes
