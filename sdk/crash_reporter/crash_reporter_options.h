#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/json/json.h"
#include "sdk/crash_reporter/crash_event.h"

namespace sdk {

// Sees every event before it is sent, with the hint given at capture (which stays in the
// process); returns the event to send. It runs on the UI thread, and on the failing thread for
// an error nothing caught.
using BeforeSendHook = std::function<CrashEvent(CrashEvent event, const foundation::Json& hint)>;

// The client's set-up. Values the client does not act on (sampling, debug output, window-metric
// breadcrumbs, attachment size) are kept as given.
struct CrashReporterOptions {
  std::string dsn;  // empty: the client is off
  std::string environment = "production";
  std::string release = "unknown";
  BeforeSendHook beforeSend;
  std::optional<double> tracesSampleRate;
  bool debug = false;
  bool enableWindowMetricBreadcrumbs = true;
  bool sendDefaultPii = false;
  std::size_t maxBreadcrumbs = 100;
  std::int64_t maxAttachmentSize = 20 * 1024 * 1024;
  // How long close and the report of an error that ends the process may wait.
  std::chrono::milliseconds shutdownTimeout{2000};
};

}  // namespace sdk
