/*
 * Logs errors the UI toolkit reports and forwards them, with their stack traces, straight to the
 * current crash-report client.
 */
#include "corvane/core/observability/framework_error_handler.h"

#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/crash_reporter/crash_reporter.h"

namespace corvane {

namespace {

const foundation::Log kLog = foundation::Log::unnamed("errors");

}  // namespace

void handleFrameworkError(std::exception_ptr error, const foundation::StackTrace& stackTrace) {
  // Logged before the client check, so the error is recorded even when no crash reporter exists.
  kLog.error(foundation::errorText(error), error, stackTrace);
  auto client = sdk::CrashReporter::current();
  if (!client) return;
  // Detached, so the handler returns without waiting for the report to finish.
  foundation::detach(client->captureException(error, stackTrace), "Reporting a framework error");
}

}  // namespace corvane
