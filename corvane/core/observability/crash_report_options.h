#pragma once

#include <optional>
#include <string>

#include "sdk/crash_reporter/crash_reporter_options.h"

namespace corvane {

// "<version>+<build number>", or "unknown" when the package information could not be read.
std::string crashReportRelease(const std::optional<std::string>& version,
                               const std::optional<std::string>& buildNumber);

// The crash-report client's set-up for this application: the build's DSN, environment
// "production", the given release, SentryObservabilityService::beforeSend, traces sample rate
// 0.1, debug output and window-metric breadcrumbs off, default personal information on,
// 50 breadcrumbs, 1 MiB attachments.
sdk::CrashReporterOptions crashReportOptions(std::string release);

}  // namespace corvane
