#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/async/clock.h"
#include "foundation/stream/stream_controller.h"
#include "sdk/backend/backend_config.h"
#include "sdk/backend/session.h"
#include "sdk/backend/session_storage.h"

namespace sdk::backend {

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed };

struct AuthState {
  AuthChangeEvent event = AuthChangeEvent::initialSession;
  std::optional<Session> session;
};

// Opens an address in the external browser; whether it could.
using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;

// The backend's authentication with PKCE: the sign-in through the browser and the callback
// link, the session, its refresh and its stored copy. UI thread only. Made with make_shared.
class AuthClient : public std::enable_shared_from_this<AuthClient> {
 public:
  static constexpr const char* kCallbackHost = "auth-callback";
  // How long before expiry a session is refreshed, and how often that is checked.
  static constexpr auto kRefreshMargin = std::chrono::seconds(30);
  static constexpr auto kRefreshTick = std::chrono::seconds(10);
  static constexpr auto kMaxRetryDelay = std::chrono::minutes(5);

  // enabled = false: the signed-out state only; nothing is sent.
  AuthClient(bool enabled, BackendEndpoint endpoint, std::shared_ptr<BackendHttp> http,
             std::shared_ptr<SessionStorage> storage, UrlOpener openUrl,
             std::shared_ptr<foundation::Clock> clock);
  ~AuthClient();
  AuthClient(const AuthClient&) = delete;
  AuthClient& operator=(const AuthClient&) = delete;

  // Reads the stored session and emits "initialSession" (with it or none); an expired one is
  // refreshed in the background. From then on links of `links` are read for the callback.
  QCoro::Task<void> initialize(foundation::Stream<std::string> links);

  // Replays the latest state to each new listener; errors (failed callbacks, refreshes) reach
  // only the listeners of that moment.
  foundation::Stream<AuthState> onAuthStateChange() const { return states_.stream(); }
  const std::optional<Session>& currentSession() const { return session_; }
  // The session's access token, or the publishable key when signed out.
  std::string bearer() const;

  // Opens the provider's sign-in page; whether the browser could be opened. The callback that
  // comes back is accepted once, and only while this sign-in is pending.
  QCoro::Task<bool> signInWithOAuth(std::string provider, std::string redirectTo);
  bool hasPendingSignIn() const { return pending_.has_value(); }
  void cancelPendingSignIn() { pending_.reset(); }
  // A link that came to the application: the sign-in callback is exchanged, others ignored.
  QCoro::Task<void> handleLink(std::string link);

  // Drops the session and its stored copy, emits "signedOut", then asks the server to end it.
  // A failed server request throws LogoutRequestException after the local sign-out.
  QCoro::Task<void> signOut();

  // One refresh attempt now (the tick calls it when due).
  QCoro::Task<void> refreshSession();

  // Told each new access token (sign-in and refresh).
  void setAccessTokenListener(std::function<void(const std::string&)> listener) {
    tokenListener_ = std::move(listener);
  }

 private:
  struct Pending {
    std::string verifier;
  };
  QCoro::Task<void> exchange(std::string code, std::string verifier);
  QCoro::Task<void> adopt(Session session, AuthChangeEvent event);
  QCoro::Task<void> dropSession();
  void tick();
  void fail(const std::string& message);

  bool enabled_;
  BackendEndpoint endpoint_;
  std::shared_ptr<BackendHttp> http_;
  std::shared_ptr<SessionStorage> storage_;
  UrlOpener openUrl_;
  std::shared_ptr<foundation::Clock> clock_;
  foundation::ReplayStreamController<AuthState> states_;
  std::optional<Session> session_;
  std::optional<Pending> pending_;
  std::function<void(const std::string&)> tokenListener_;
  foundation::Subscription links_;
  foundation::TimerHandle ticker_;
  bool refreshing_ = false;
  int refreshFailures_ = 0;
  std::int64_t nextRefreshUs_ = 0;
};

}  // namespace sdk::backend
