/*
 * Sends analytics events to a measurement endpoint in batches. logEvent checks each event against
 * the service's name and parameter rules, drops bad ones with a warning and queues the rest. The
 * queue is flushed at once when it reaches kMaxBatch, or else when a clock timer started by the
 * first queued event fires after flushDelay. flush posts the queue as JSON batches tagged with an
 * installation id. A client without its options, an acceptable endpoint or a transport stays
 * disabled and logs nothing.
 */
#include "sdk/analytics/analytics_client.h"

#include <QUrlQuery>
#include <QUuid>
#include <array>
#include <string_view>

#include "build_settings.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace sdk {

using foundation::Json;

namespace {

const foundation::Log kLog("analytics", "AnalyticsClient");

// Compared case-sensitively at the start of a name, so "ga_session" is rejected but "GA_session"
// passes.
constexpr std::array<std::string_view, 3> kReservedPrefixes = {"firebase_", "google_", "ga_"};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameChar(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The service's rule for event and parameter names.
std::optional<std::string> nameViolation(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > AnalyticsClient::kMaxNameLength) return "the name is longer than 40 characters";
  if (!isAsciiLetter(name.front())) return "the name does not start with a letter";
  for (char c : name) {
    if (!isNameChar(c)) return "the name holds characters other than letters, digits and \"_\"";
  }
  for (auto prefix : kReservedPrefixes) {
    if (std::string_view(name).substr(0, prefix.size()) == prefix) {
      return "the name starts with the reserved prefix \"" + std::string(prefix) + "\"";
    }
  }
  return std::nullopt;
}

// Characters, not bytes: continuation bytes of UTF-8 are not counted.
std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx): "é" is two bytes, 0xC3 0xA9,
    // and counts once.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string dump(const Json& json) {
  // Invalid UTF-8 in a value is replaced rather than thrown on, so a bad string cannot stop a
  // flush.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

AnalyticsClientOptions AnalyticsClientOptions::fromBuildSettings() {
  AnalyticsClientOptions options;
  options.endpoint = build_settings::kAnalyticsEndpoint;
  options.appId = build_settings::kAnalyticsAppId;
  options.apiSecret = build_settings::kAnalyticsApiSecret;
  return options;
}

AnalyticsClient::AnalyticsClient(AnalyticsClientOptions options,
                                 std::shared_ptr<HttpTransport> transport,
                                 std::shared_ptr<foundation::Clock> clock)
    : options_(std::move(options)), transport_(std::move(transport)), clock_(std::move(clock)) {
  if (options_.endpoint.empty() || options_.appId.empty() || options_.apiSecret.empty()) {
    kLog.info("Analytics is off: the endpoint, app id or API secret is not set");
    return;
  }
  if (!isAcceptableServiceUrl(QUrl(QString::fromStdString(options_.endpoint)))) {
    kLog.warning("Analytics is off: the endpoint is not an HTTPS address");
    return;
  }
  // Enabled only when all three options are set, the endpoint is accepted and a transport was
  // given.
  enabled_ = transport_ != nullptr;
}

AnalyticsClient::~AnalyticsClient() { flushTimer_.cancel(); }

std::optional<std::string> AnalyticsClient::violation(const std::string& name,
                                                      const Json& parameters) {
  if (auto why = nameViolation(name)) return why;
  if (parameters.is_null()) return std::nullopt;
  if (!parameters.is_object()) return "the parameters are not a map";
  if (parameters.size() > kMaxParameters) return "more than 25 parameters";
  for (const auto& [key, value] : parameters.items()) {
    if (auto why = nameViolation(key)) return "parameter \"" + key + "\": " + *why;
    if (value.is_string()) {
      if (characterCount(value.get<std::string>()) > kMaxTextValueLength) {
        return "parameter \"" + key + "\": the text is longer than 100 characters";
      }
    } else if (!value.is_number()) {
      return "parameter \"" + key + "\": the value is neither text nor a number";
    }
  }
  return std::nullopt;
}

void AnalyticsClient::logEvent(std::string name, std::optional<Json> parameters) {
  if (!enabled_) return;
  Json params = parameters ? std::move(*parameters) : Json::object();
  if (auto why = violation(name, params)) {
    kLog.warning("Analytics event \"" + name + "\" dropped: " + *why);
    return;
  }
  if (params.is_null()) params = Json::object();
  queue_.push_back(Event{std::move(name), std::move(params)});
  if (queue_.size() >= kMaxBatch) {
    flushTimer_.cancel();
    foundation::detach(flush(), "Analytics flush", "AnalyticsClient");
  } else if (!flushTimer_.isActive()) {
    std::weak_ptr<AnalyticsClient> weak = weak_from_this();
    // A weak reference, so a pending timer does not keep the client alive; weak_from_this needs
    // the client to be owned by a shared_ptr.
    flushTimer_ = clock_->singleShot(options_.flushDelay, [weak]() {
      if (auto self = weak.lock())
        foundation::detach(self->flush(), "Analytics flush", "AnalyticsClient");
    });
  }
}

QCoro::Task<std::string> AnalyticsClient::instanceId() {
  if (instanceIdSource_) {
    try {
      auto reading = instanceIdSource_();
      std::string id = co_await std::move(reading);
      if (!id.empty()) co_return id;
    } catch (...) {
      kLog.error("Analytics could not read the installation id", std::current_exception());
    }
  }
  // Still counted, as one installation for this run.
  if (fallbackInstanceId_.empty()) {
    fallbackInstanceId_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  }
  // A copy: the coroutine library moves from an lvalue named in co_return.
  std::string id = fallbackInstanceId_;
  co_return id;
}

// The endpoint's own query items are kept and the app id and secret are added to them.
QUrl AnalyticsClient::batchUrl() const {
  QUrl url(QString::fromStdString(options_.endpoint));
  QUrlQuery query(url);
  query.addQueryItem("firebase_app_id", QString::fromStdString(options_.appId));
  query.addQueryItem("api_secret", QString::fromStdString(options_.apiSecret));
  url.setQuery(query);
  return url;
}

QCoro::Task<void> AnalyticsClient::flush() {
  if (!enabled_ || queue_.empty()) co_return;
  // Keeps the client alive across the awaits below.
  auto self = shared_from_this();
  flushTimer_.cancel();
  auto reading = instanceId();
  const std::string id = co_await std::move(reading);
  // Each pass takes at most kMaxBatch events from the front of queue_; e.g. two and a half
  // batches' worth goes out as two full posts and one of the remainder.
  while (!queue_.empty()) {
    Json events = Json::array();
    while (!queue_.empty() && events.size() < kMaxBatch) {
      events.push_back(Json{{"name", queue_.front().name}, {"params", queue_.front().parameters}});
      queue_.pop_front();
    }
    const std::size_t count = events.size();
    HttpRequest request;
    request.url = batchUrl();
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QByteArray::fromStdString(
        dump(Json{{"app_instance_id", id}, {"events", std::move(events)}}));
    HttpResponse response;
    try {
      auto sending = transport_->post(std::move(request));
      response = co_await std::move(sending);
    } catch (...) {
      response.error = foundation::errorText(std::current_exception());
    }
    if (!response.ok()) {
      // An undelivered batch is only logged and not queued again, so its events are lost.
      kLog.warning("Analytics batch of " + std::to_string(count) +
                   " events was not delivered: " + response.describe());
    }
  }
}

std::shared_ptr<AnalyticsClient> AnalyticsClient::instance() {
  // The heap-held pointer is never freed, so the shared client is never destroyed at program exit.
  static auto* client = new std::shared_ptr<AnalyticsClient>(std::make_shared<AnalyticsClient>(
      AnalyticsClientOptions::fromBuildSettings(), defaultHttpTransport()));
  return *client;
}

}  // namespace sdk
