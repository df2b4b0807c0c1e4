#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"
#include "foundation/stream/stream.h"
#include "sdk/backend/auth_client.h"
#include "sdk/backend/realtime_client.h"
#include "sdk/backend/rest_client.h"
#include "sdk/backend/session_storage.h"

namespace sdk::backend {

struct BackendOptions {
  std::string url;             // the project URL; empty = off
  std::string publishableKey;  // empty = off; never logged
  // The realtime websocket address without its query; derived from `url` when empty.
  std::string realtimeUrl;
  // Authentication: always the PKCE flow, the session kept here.
  std::shared_ptr<SessionStorage> sessionStorage;
  UrlOpener openUrl;
  // Links that reach the application after start (the sign-in callback among them).
  foundation::Stream<std::string> incomingLinks;
  std::shared_ptr<foundation::Clock> clock = foundation::systemClock();
  std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);

  // url, key and realtime address from the build settings.
  static BackendOptions fromBuildSettings();
};

// Our client of the backend: authentication, REST tables and realtime, sharing one session.
// Without a project URL and key (or with a URL that is neither HTTPS nor loopback) it is off,
// says so once, keeps the user signed out and sends nothing. UI thread only.
class BackendClient {
 public:
  explicit BackendClient(BackendOptions options);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  bool isEnabled() const { return enabled_; }
  // Restores the stored session (refreshing it in the background) and follows the links.
  QCoro::Task<void> initialize();

  AuthClient& auth() { return *auth_; }
  RestClient& rest() { return *rest_; }
  RealtimeClient& realtime() { return *realtime_; }
  // The rows of `table` whose `column` equals `value`, kept current (see watchTable); off: one
  // BackendDisabledException error event.
  foundation::Stream<Rows> watch(std::string table, std::string column, foundation::Json value,
                                 std::string primaryKey);

  // The websocket address with its apikey and vsn (for tests; holds the key).
  const QUrl& realtimeAddress() const { return realtimeAddress_; }

  // The process-wide client that start-up made; throws foundation::StateError before.
  static std::shared_ptr<BackendClient> instance();
  static void setInstance(std::shared_ptr<BackendClient> client);

 private:
  BackendOptions options_;
  bool enabled_ = false;
  QUrl realtimeAddress_;
  std::shared_ptr<BackendHttp> http_;
  std::shared_ptr<AuthClient> auth_;
  std::shared_ptr<RestClient> rest_;
  std::shared_ptr<RealtimeClient> realtime_;
};

// "wss://<host>/realtime/v1/websocket" (ws for http) from the project URL, or the override;
// with "apikey=<key>&vsn=1.0.0".
QUrl realtimeAddressFor(const std::string& projectUrl, const std::string& override,
                        const std::string& publishableKey);

}  // namespace sdk::backend
