/*
 * Filters events before they reach the analytics client. track runs handOver inside a catch-all,
 * so any exception is logged and the task still completes. handOver cleans the name, drops names
 * missing from the catalogue with a warning, and keeps only the parameters the event lists.
 */
#include "corvane/core/analytics/firebase_analytics_service.h"

#include <algorithm>

#include "corvane/core/analytics/analytics_events.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

using foundation::Json;

namespace {
const foundation::Log kLog("analytics", FirebaseAnalyticsService::kLoggerName);
constexpr std::size_t kMaxNameLength = 40;
}  // namespace

FirebaseAnalyticsService::FirebaseAnalyticsService(std::shared_ptr<sdk::AnalyticsClient> client)
    : client_(std::move(client)) {}

std::string FirebaseAnalyticsService::sanitizeEventName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    // Only ASCII upper-case letters are lowered; bytes above 127 fail every test below and become
    // "_".
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    const char next = keep ? static_cast<char>(c) : '_';
    // Skipping "_" after "_" collapses runs, so at most one leading or trailing "_" remains for
    // the trims below.
    if (next == '_' && !out.empty() && out.back() == '_') continue;
    out.push_back(next);
  }
  if (!out.empty() && out.front() == '_') out.erase(out.begin());
  if (!out.empty() && out.back() == '_') out.pop_back();
  // Example: "3D Copy!" becomes "3d_copy_", loses its trailing "_" to give "3d_copy", then gets
  // the prefix to give "event_3d_copy".
  if (!out.empty() && out.front() >= '0' && out.front() <= '9') out = "event_" + out;
  if (out.size() > kMaxNameLength) out.resize(kMaxNameLength);
  return out;
}

void FirebaseAnalyticsService::handOver(const std::string& name,
                                        const std::optional<Json>& parameters) {
  const std::string cleaned = sanitizeEventName(name);
  const auto* event = analytics_events::find(cleaned);
  if (event == nullptr) {
    kLog.warning("Analytics event \"" + cleaned + "\" is not one the system sends; dropped");
    return;
  }
  Json kept = Json::object();
  // Parameters that are not a JSON object are ignored. An event left with no kept keys is sent
  // with no parameters at all rather than an empty object.
  if (parameters && parameters->is_object()) {
    for (const auto& [key, value] : parameters->items()) {
      const bool listed = std::find(event->parameters.begin(), event->parameters.end(), key) !=
                          event->parameters.end();
      if (listed) kept[key] = value;
    }
  }
  client_->logEvent(cleaned, kept.empty() ? std::nullopt : std::optional<Json>(std::move(kept)));
}

QCoro::Task<void> FirebaseAnalyticsService::track(std::string name,
                                                  std::optional<Json> parameters) {
  // Catching everything keeps the service's promise of never failing towards the caller; the error
  // text goes to the log instead.
  try {
    handOver(name, parameters);
  } catch (...) {
    const auto error = std::current_exception();
    kLog.error("Analytics error tracking event \"" + name + "\": " + foundation::errorText(error),
               error);
  }
  co_return;
}

}  // namespace corvane
