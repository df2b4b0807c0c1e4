/*
 * Builds the crash reporter's release tag and its fixed options from the build settings.
 */
#include "corvane/core/observability/crash_report_options.h"

#include "build_settings.h"
#include "corvane/core/observability/sentry_observability_service.h"

namespace corvane {

std::string crashReportRelease(const std::optional<std::string>& version,
                               const std::optional<std::string>& buildNumber) {
  // If either part is missing, the tag is "unknown". Otherwise "1.4.0" and "37" give "1.4.0+37".
  if (!version || !buildNumber) return "unknown";
  return *version + "+" + *buildNumber;
}

sdk::CrashReporterOptions crashReportOptions(std::string release) {
  sdk::CrashReporterOptions options;
  options.dsn = build_settings::kCrashReportDsn;
  options.environment = "production";
  options.release = std::move(release);
  // Every event passes through beforeSend, which cuts request headers and breadcrumb data down to
  // allow-lists.
  options.beforeSend = &SentryObservabilityService::beforeSend;
  options.tracesSampleRate = 0.1;
  options.debug = false;
  options.enableWindowMetricBreadcrumbs = false;
  options.sendDefaultPii = true;
  options.maxBreadcrumbs = 50;
  // 1024 × 1024 = 1,048,576 bytes.
  options.maxAttachmentSize = 1024 * 1024;
  return options;
}

}  // namespace corvane
