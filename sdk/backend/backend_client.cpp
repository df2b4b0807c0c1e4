/*
 * Builds the backend's three clients over one HTTP layer and endpoint, and decides once, from the
 * options, whether they are enabled. AuthClient owns the session. RestClient and RealtimeClient
 * read its token through a bearer callback, and new tokens are pushed to the realtime client
 * through the access-token listener. initialize prepares the session storage and then lets
 * AuthClient restore the session and follow incoming links. A process-wide pointer holds the
 * client that start-up registers with setInstance.
 */
#include "sdk/backend/backend_client.h"

#include "build_settings.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "sdk/backend/backend_errors.h"
#include "sdk/backend/table_watch.h"
#include "sdk/transport/http_transport.h"

namespace sdk::backend {

namespace {

const foundation::Log kLog("backend", "BackendClient");

std::shared_ptr<BackendClient>& processClient() {
  // A function-local static, created at first call; setInstance replaces its value.
  static std::shared_ptr<BackendClient> client;
  return client;
}

bool checkOptions(const BackendOptions& options) {
  if (options.url.empty() || options.publishableKey.empty()) {
    kLog.info("The backend is off: the project URL or publishable key is not set");
    return false;
  }
  if (!isAcceptableServiceUrl(QUrl(QString::fromStdString(options.url)))) {
    kLog.warning("The backend is off: the project URL is not an HTTPS address");
    return false;
  }
  if (!options.realtimeUrl.empty()) {
    const QUrl realtime(QString::fromStdString(options.realtimeUrl));
    const bool secure = realtime.scheme() == QLatin1String("wss");
    // The realtime address is checked by turning wss into https and ws into http and applying the
    // project URL's test; any other scheme fails.
    QUrl asHttp = realtime;
    asHttp.setScheme(secure ? "https" : "http");
    if ((!secure && realtime.scheme() != QLatin1String("ws")) || !isAcceptableServiceUrl(asHttp)) {
      kLog.warning("The backend is off: the realtime address is not a wss address");
      return false;
    }
  }
  return true;
}

}  // namespace

BackendOptions BackendOptions::fromBuildSettings() {
  BackendOptions options;
  options.url = build_settings::kBackendUrl;
  options.publishableKey = build_settings::kBackendPublishableKey;
  options.realtimeUrl = build_settings::kBackendRealtimeUrl;
  return options;
}

QUrl realtimeAddressFor(const std::string& projectUrl, const std::string& override,
                        const std::string& publishableKey) {
  QUrl address;
  if (!override.empty()) {
    address = QUrl(QString::fromStdString(override));
  } else {
    const QUrl project(QString::fromStdString(projectUrl));
    // Any project scheme but http yields wss; the port is copied as is, so an unset port stays
    // unset.
    address.setScheme(project.scheme() == QLatin1String("http") ? "ws" : "wss");
    address.setHost(project.host());
    address.setPort(project.port());
    address.setPath("/realtime/v1/websocket");
  }
  // Replaces any query the override carried.
  address.setQuery(
      QString::fromStdString("apikey=" + encodeComponent(publishableKey) + "&vsn=1.0.0"),
      QUrl::StrictMode);
  return address;
}

BackendClient::BackendClient(BackendOptions options) : options_(std::move(options)) {
  // Computed before the clock default is filled in. A disabled client still builds every
  // sub-client, passing them enabled_ or an empty realtime address.
  enabled_ = checkOptions(options_);
  if (!options_.clock) options_.clock = foundation::systemClock();
  BackendEndpoint endpoint{QUrl(QString::fromStdString(options_.url)), options_.publishableKey};
  http_ = std::make_shared<BackendHttp>(options_.requestTimeout);
  auth_ = std::make_shared<AuthClient>(enabled_, endpoint, http_, options_.sessionStorage,
                                       options_.openUrl, options_.clock);
  std::weak_ptr<AuthClient> auth = auth_;
  // The weak pointer leaves AuthClient's lifetime to this client; once it is gone the callback
  // falls back to the publishable key.
  auto bearer = [auth, key = options_.publishableKey]() {
    auto client = auth.lock();
    return client ? client->bearer() : key;
  };
  rest_ = std::make_shared<RestClient>(enabled_, endpoint, http_, bearer);
  if (enabled_)
    realtimeAddress_ =
        realtimeAddressFor(options_.url, options_.realtimeUrl, options_.publishableKey);
  realtime_ = std::make_shared<RealtimeClient>(realtimeAddress_, bearer, options_.clock);
  std::weak_ptr<RealtimeClient> realtime = realtime_;
  // Each token adopted by AuthClient reaches the realtime client while that client still exists.
  auth_->setAccessTokenListener([realtime](const std::string& token) {
    if (auto client = realtime.lock()) client->setAuth(token);
  });
}

BackendClient::~BackendClient() = default;

QCoro::Task<void> BackendClient::initialize() {
  // Storage is prepared before AuthClient reads the session from it.
  if (enabled_ && options_.sessionStorage) {
    auto init = options_.sessionStorage->initialize();
    co_await std::move(init);
  }
  auto restoring = auth_->initialize(options_.incomingLinks);
  co_await std::move(restoring);
}

foundation::Stream<Rows> BackendClient::watch(std::string table, std::string column,
                                              foundation::Json value, std::string primaryKey) {
  if (!enabled_) {
    return foundation::Stream<Rows>::error(std::make_exception_ptr(BackendDisabledException()));
  }
  return watchTable(rest_, realtime_, std::move(table), std::move(column), std::move(value),
                    std::move(primaryKey));
}

std::shared_ptr<BackendClient> BackendClient::instance() {
  auto client = processClient();
  // Throws until setInstance has stored a non-null client.
  if (!client) throw foundation::StateError("The backend client is not initialised");
  return client;
}

void BackendClient::setInstance(std::shared_ptr<BackendClient> client) {
  processClient() = std::move(client);
}

}  // namespace sdk::backend
