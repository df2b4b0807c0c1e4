/*
 * Implements ObservabilityService over the crash-report client and filters what leaves the
 * process. Every operation first resolves a reporter: the injected one, or else the current global
 * one. It returns at once when none is enabled, and catches and logs its own errors. Hint context
 * and breadcrumb data are cut to a fixed key allow-list. beforeSend also cuts request headers to a
 * header allow-list before an event is sent.
 */
#include "corvane/core/observability/sentry_observability_service.h"

#include <algorithm>

#include "foundation/log/log.h"

namespace corvane {

using foundation::Json;

namespace {

const foundation::Log kLog("crash", SentryObservabilityService::kLoggerName);

// Compared after lower-casing, so "Content-Type" matches "content-type".
constexpr std::array<std::string_view, 4> kHeaderAllowList = {"content-type", "content-length",
                                                              "accept", "user-agent"};

// Compared exactly, case included, so "userId" matches but "userid" does not.
constexpr std::array<std::string_view, 20> kContextAllowList = {
    "content_length", "content_type", "mime_type",  "file_extension", "source",
    "category",       "flags",        "item_count", "duration_ms",    "screen",
    "route",          "action",       "feature",    "operation",      "platform",
    "os_version",     "app_version",  "locale",     "email",          "userId"};

// Folds ASCII only; other bytes, including those of UTF-8 sequences, pass through unchanged.
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

bool isAllowedHeader(const std::string& name) {
  const std::string lower = lowerCase(name);
  return std::find(kHeaderAllowList.begin(), kHeaderAllowList.end(), lower) !=
         kHeaderAllowList.end();
}

}  // namespace

sdk::CrashLevel toCrashLevel(ObservabilityLevel level) {
  switch (level) {
    case ObservabilityLevel::debug:
      return sdk::CrashLevel::debug;
    case ObservabilityLevel::info:
      return sdk::CrashLevel::info;
    case ObservabilityLevel::warning:
      return sdk::CrashLevel::warning;
    case ObservabilityLevel::error:
      return sdk::CrashLevel::error;
    case ObservabilityLevel::fatal:
      return sdk::CrashLevel::fatal;
  }
  // Fallback for a value outside the enumerators.
  return sdk::CrashLevel::info;
}

SentryObservabilityService::SentryObservabilityService(std::shared_ptr<sdk::CrashReporter> client)
    : client_(std::move(client)) {}

const std::array<std::string_view, 4>& SentryObservabilityService::headerAllowList() {
  return kHeaderAllowList;
}

const std::array<std::string_view, 20>& SentryObservabilityService::contextAllowList() {
  return kContextAllowList;
}

bool SentryObservabilityService::isAllowedContextKey(std::string_view key) {
  return std::find(kContextAllowList.begin(), kContextAllowList.end(), key) !=
         kContextAllowList.end();
}

std::shared_ptr<sdk::CrashReporter> SentryObservabilityService::client() const {
  // Without an injected client, the global reporter is looked up on every call, so one set later
  // in start-up is still picked up.
  return client_ ? client_ : sdk::CrashReporter::current();
}

QCoro::Task<void> SentryObservabilityService::captureException(
    std::exception_ptr exception, std::optional<Json> hint,
    std::optional<foundation::StackTrace> stackTrace) {
  auto reporter = client();
  // client() and isEnabled run before the try, so only the reporting calls below are caught.
  if (!reporter || !reporter->isEnabled()) co_return;
  try {
    // When the hint is absent, not an object or empty, the exception is sent with no extra
    // context.
    if (!hint || !hint->is_object() || hint->empty()) {
      auto capturing = reporter->captureException(exception, std::move(stackTrace));
      co_await std::move(capturing);
      co_return;
    }
    Json kept = Json::object();
    for (const auto& [key, value] : hint->items()) {
      // For example, {"screen":"home","token":"x"} keeps only "screen" as context.
      if (isAllowedContextKey(key)) kept[key] = value;
    }
    // Captures by value, so the callback owns its copy whenever the reporter runs it.
    auto withScope = [kept](sdk::CrashScope& scope) {
      for (const auto& [key, value] : kept.items()) scope.setContext(key, value);
    };
    // Only the scope context is filtered. The full hint is still passed to the reporter as its own
    // argument.
    auto capturing = reporter->captureException(exception, std::move(stackTrace), withScope, *hint);
    co_await std::move(capturing);
  } catch (...) {
    kLog.error("Failed to capture exception in Sentry", std::current_exception());
  }
}

QCoro::Task<void> SentryObservabilityService::addBreadcrumb(std::string message,
                                                            std::optional<std::string> category,
                                                            ObservabilityLevel level) {
  auto reporter = client();
  if (!reporter || !reporter->isEnabled()) co_return;
  try {
    sdk::CrashBreadcrumb crumb;
    crumb.message = std::move(message);
    crumb.category = std::move(category);
    crumb.level = toCrashLevel(level);
    reporter->addBreadcrumb(std::move(crumb));  // stamped with the current time
  } catch (...) {
    kLog.error("Failed to add breadcrumb in Sentry", std::current_exception());
  }
}

QCoro::Task<void> SentryObservabilityService::setUser(std::string id,
                                                      std::optional<std::string> email,
                                                      std::optional<Json> /*extra*/) {
  auto reporter = client();
  if (!reporter || !reporter->isEnabled()) co_return;
  try {
    sdk::CrashUser user;
    user.id = std::move(id);
    user.email = std::move(email);
    // user is captured by reference, so this depends on configureScope running the callback before
    // it returns.
    reporter->configureScope([&user](sdk::CrashScope& scope) { scope.setUser(user); });
  } catch (...) {
    kLog.error("Failed to set user in Sentry", std::current_exception());
  }
}

QCoro::Task<void> SentryObservabilityService::clearUser() {
  auto reporter = client();
  if (!reporter || !reporter->isEnabled()) co_return;
  try {
    // Passing nullopt removes the user from the scope, so later events carry no id or e-mail.
    reporter->configureScope([](sdk::CrashScope& scope) { scope.setUser(std::nullopt); });
  } catch (...) {
    kLog.error("Failed to clear user in Sentry", std::current_exception());
  }
}

QCoro::Task<void> SentryObservabilityService::close() {
  auto reporter = client();
  if (!reporter || !reporter->isEnabled()) co_return;
  try {
    auto closing = reporter->close();
    co_await std::move(closing);
  } catch (...) {
    kLog.error("Failed to close Sentry", std::current_exception());
  }
}

// Static so it can sit in the options as a plain function pointer; it needs no instance state.
sdk::CrashEvent SentryObservabilityService::beforeSend(sdk::CrashEvent event,
                                                       const Json& /*hint*/) {
  // Headers are rebuilt from scratch. A request with no headers therefore ends up with an empty
  // map rather than none.
  if (event.request) {
    std::map<std::string, std::string> kept;
    if (event.request->headers) {
      for (const auto& [name, value] : *event.request->headers) {
        if (isAllowedHeader(name)) kept[name] = value;
      }
    }
    event.request->headers = std::move(kept);
  }
  for (auto& crumb : event.breadcrumbs) {
    // A breadcrumb with no data is left as it is. Data that is not an object becomes an empty
    // object.
    if (!crumb.data) continue;
    Json kept = Json::object();
    if (crumb.data->is_object()) {
      for (const auto& [key, value] : crumb.data->items()) {
        // For example, {"route":"/a","body":"..."} becomes {"route":"/a"}.
        if (isAllowedContextKey(key)) kept[key] = value;
      }
    }
    crumb.data = std::move(kept);
  }
  return event;
}

}  // namespace corvane
