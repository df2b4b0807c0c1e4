#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"
#include "foundation/errors/stack_trace.h"
#include "foundation/json/json.h"
#include "sdk/crash_reporter/crash_event.h"
#include "sdk/crash_reporter/crash_reporter_options.h"
#include "sdk/crash_reporter/crash_scope.h"
#include "sdk/crash_reporter/dsn.h"
#include "sdk/transport/http_transport.h"

namespace sdk {

using ScopeCallback = std::function<void(CrashScope&)>;

// Our client of the crash-report service: a scope (user, contexts, the latest breadcrumbs), error
// capture into envelopes POSTed to the DSN's ingest address, and the path for errors nothing
// caught. Without a usable DSN it is off and every call returns at once. Made with make_shared.
// UI thread, except the uncaught-error path, which any thread may take (scope under a lock).
class CrashReporter : public std::enable_shared_from_this<CrashReporter> {
 public:
  static constexpr const char* kClientName = "tarvolt.crash_reporter";
  static constexpr const char* kClientVersion = "1.0.0";

  CrashReporter(CrashReporterOptions options, std::shared_ptr<HttpTransport> transport,
                std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  // Set up with a usable DSN and not closed.
  bool isEnabled() const;
  const CrashReporterOptions& options() const { return options_; }

  // Reports a caught error. `withScope` adjusts this event's copy of the scope; `hint` reaches the
  // before-send hook only and never leaves the process. Gives the event id, or nothing when the
  // client is off or the service did not take the report.
  QCoro::Task<std::string> captureException(
      std::exception_ptr error, std::optional<foundation::StackTrace> stackTrace = std::nullopt,
      ScopeCallback withScope = {}, foundation::Json hint = foundation::Json::object());
  void addBreadcrumb(CrashBreadcrumb crumb);
  void configureScope(const ScopeCallback& change);
  CrashScope scope() const;

  // Reports an error that nothing caught, at once and blocking (on any thread), waiting at most
  // the shutdown time-out, so that it arrives even when the process ends right after.
  bool captureUncaught(std::exception_ptr error, const foundation::StackTrace& stackTrace);

  // Stops taking reports and waits, at most the shutdown time-out, for those on their way.
  QCoro::Task<void> close();

  // Sets up the process-wide client, routes errors that nothing caught (detached tasks,
  // std::terminate) to it, then runs the application; an error escaping the runner is
  // reported the same way and ends there.
  static QCoro::Task<void> init(CrashReporterOptions options,
                                std::function<QCoro::Task<void>()> appRunner,
                                std::shared_ptr<HttpTransport> transport = nullptr);
  // The process-wide client; nothing before init.
  static std::shared_ptr<CrashReporter> current();
  // Only for tests: forgets the process-wide client and removes its error hooks.
  static void resetForTesting();

 private:
  CrashEvent makeEvent(const std::exception_ptr& error, const foundation::StackTrace& stackTrace,
                       CrashLevel level, const ScopeCallback& withScope) const;
  CrashEvent beforeSend(CrashEvent event, const foundation::Json& hint) const;
  HttpRequest envelopeRequest(const CrashEvent& event) const;

  CrashReporterOptions options_;
  std::optional<Dsn> dsn_;
  std::shared_ptr<HttpTransport> transport_;
  std::shared_ptr<foundation::Clock> clock_;
  // The uncaught-error path may read the scope from another thread.
  mutable std::mutex scopeMutex_;
  CrashScope scope_;
  std::atomic<bool> closed_{false};
  int inFlight_ = 0;
};

}  // namespace sdk
