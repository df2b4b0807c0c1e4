/*
 * Runs the PKCE sign-in and keeps the resulting session current. signInWithOAuth stores a verifier
 * in pending_ and opens the authorize page; handleLink takes the callback, exchange trades its
 * code for a session, and adopt stores it and announces it on states_ and to the token listener. A
 * periodic tick calls refreshSession near expiry. A refused refresh drops the session; other
 * failures back off through nextRefreshUs_. session_, pending_ and refreshing_ are shared by these
 * coroutines across their awaits, so each re-checks them after resuming.
 */
#include "sdk/backend/auth_client.h"

#include <QUrlQuery>
#include <algorithm>

#include "foundation/async/detach.h"
#include "foundation/log/log.h"
#include "foundation/text/redacted_link.h"
#include "sdk/backend/backend_errors.h"
#include "sdk/backend/pkce.h"

namespace sdk::backend {

using foundation::Json;

namespace {

const foundation::Log kLog("backend", "AuthClient");

// Whole seconds since the epoch, the unit that Session::expiresAt is compared in throughout this
// file.
std::int64_t nowSeconds(const foundation::Clock& clock) { return clock.now().secondsSinceEpoch(); }

// Query and fragment both: providers put failures in either.
std::map<std::string, std::string> callbackParameters(const QUrl& url) {
  // emplace keeps the first value of a key, and the query is read before the fragment, so for a
  // key found in both the query's value wins.
  std::map<std::string, std::string> out;
  for (const QString& part : {url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)}) {
    QUrlQuery query(part);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
      out.emplace(key.toStdString(), value.toStdString());
  }
  return out;
}

// Whether the server refused the refresh token itself (as opposed to being unreachable).
bool refusesRefreshToken(int status) { return status == 400 || status == 401 || status == 403; }

}  // namespace

AuthClient::AuthClient(bool enabled, BackendEndpoint endpoint, std::shared_ptr<BackendHttp> http,
                       std::shared_ptr<SessionStorage> storage, UrlOpener openUrl,
                       std::shared_ptr<foundation::Clock> clock)
    : enabled_(enabled),
      endpoint_(std::move(endpoint)),
      http_(std::move(http)),
      storage_(std::move(storage)),
      openUrl_(std::move(openUrl)),
      clock_(std::move(clock)) {}

AuthClient::~AuthClient() { ticker_.cancel(); }

std::string AuthClient::bearer() const {
  // Signed out, requests carry the publishable key as their bearer instead of a user token.
  return session_ ? session_->accessToken : endpoint_.publishableKey;
}

QCoro::Task<void> AuthClient::initialize(foundation::Stream<std::string> links) {
  std::optional<Session> restored;
  if (enabled_ && storage_) {
    try {
      auto read = storage_->accessToken();
      const std::optional<std::string> stored = co_await std::move(read);
      // A missing or empty stored value leaves restored empty; a parse failure is caught below,
      // and the client also starts signed out.
      if (stored && !stored->empty())
        restored = Session::fromJson(Json::parse(*stored), nowSeconds(*clock_));
    } catch (...) {
      kLog.warning("The stored session could not be read: " +
                   foundation::errorText(std::current_exception()));
    }
  }
  // The initial state is emitted whether or not anything was restored and even when disabled, so
  // listeners receive a first state either way.
  session_ = restored;
  states_.add(AuthState{AuthChangeEvent::initialSession, restored});
  if (!enabled_) co_return;
  std::weak_ptr<AuthClient> weak = weak_from_this();
  // Both callbacks hold only a weak pointer, so after the client is destroyed they do nothing
  // instead of keeping it alive.
  links_ = links.listen([weak](const std::string& link) {
    if (auto self = weak.lock())
      foundation::detach(self->handleLink(link), "Sign-in callback", "AuthClient");
  });
  ticker_ = clock_->periodic(kRefreshTick, [weak]() {
    if (auto self = weak.lock()) self->tick();
  });
  // Never awaited: start-up goes on while offline.
  if (session_ && session_->expiresAt - nowSeconds(*clock_) <= 0)
    foundation::detach(refreshSession(), "Refreshing the restored session", "AuthClient");
}

void AuthClient::tick() {
  if (!session_ || refreshing_) return;
  // nextRefreshUs_ is set only by a failed refresh; until that moment passes, ticks are skipped
  // even when expiry is close.
  if (clock_->now().microsecondsSinceEpoch() < nextRefreshUs_) return;
  const auto margin = std::chrono::duration_cast<std::chrono::seconds>(kRefreshMargin).count();
  // Example: with the 30 s margin, 25 s left until expiry passes this check and a refresh starts;
  // 31 s left waits for a later tick.
  if (session_->expiresAt - nowSeconds(*clock_) > margin) return;
  foundation::detach(refreshSession(), "Refreshing the session", "AuthClient");
}

QCoro::Task<bool> AuthClient::signInWithOAuth(std::string provider, std::string redirectTo) {
  if (!enabled_) {
    kLog.info("Sign-in is not possible: the backend is off");
    co_return false;
  }
  // A new verifier per call; a second call replaces the pending one, so the next callback is
  // exchanged with the latest verifier.
  const std::string verifier = Pkce::newVerifier();
  const std::string query =
      "provider=" + encodeComponent(provider) + "&redirect_to=" + encodeComponent(redirectTo) +
      "&flow_type=pkce&code_challenge=" + Pkce::challenge(verifier) + "&code_challenge_method=s256";
  // Set before the browser opens, so a callback arriving while openUrl_ is still awaited is
  // accepted.
  pending_ = Pending{verifier};
  bool opened = false;
  try {
    auto open = openUrl_(endpoint_.at("/auth/v1/authorize", query));
    opened = co_await std::move(open);
  } catch (...) {
    // A throwing or failing opener leaves no sign-in pending, so a later stray callback is
    // ignored.
    pending_.reset();
    throw;
  }
  if (!opened) pending_.reset();
  co_return opened;
}

QCoro::Task<void> AuthClient::handleLink(std::string link) {
  const QUrl url(QString::fromStdString(link));
  if (url.scheme() != QLatin1String("tarvolt") || url.host() != QLatin1String(kCallbackHost))
    co_return;
  if (!pending_) {
    kLog.info("Ignored a sign-in callback with no sign-in pending: " +
              foundation::redactedLink(link));
    co_return;
  }
  // Taken at once: a callback is exchanged once, with this sign-in's verifier.
  const std::string verifier = std::move(pending_->verifier);
  pending_.reset();
  const auto parameters = callbackParameters(url);
  auto value = [&parameters](const char* key) {
    auto it = parameters.find(key);
    return it == parameters.end() ? std::string() : it->second;
  };
  // A provider error wins over any code in the same link; its description is preferred for the
  // message, with the bare error value as fallback.
  if (!value("error").empty() || !value("error_code").empty()) {
    const std::string description = value("error_description");
    fail("The sign-in was refused: " + (description.empty() ? value("error") : description));
    co_return;
  }
  if (value("code").empty()) {
    fail("The sign-in callback carries no code");
    co_return;
  }
  auto exchanging = exchange(value("code"), verifier);
  co_await std::move(exchanging);
}

QCoro::Task<void> AuthClient::exchange(std::string code, std::string verifier) {
  // The code goes with the verifier whose challenge was sent at sign-in; the request carries the
  // publishable key, not a user token.
  const Json body = {{"auth_code", code}, {"code_verifier", verifier}};
  auto post = http_->post(endpoint_.at("/auth/v1/token", "grant_type=pkce"),
                          endpoint_.headers(endpoint_.publishableKey),
                          QByteArray::fromStdString(body.dump()));
  const BackendReply reply = co_await std::move(post);
  if (!reply.ok()) {
    fail("The sign-in code exchange failed: " + reply.describe());
    co_return;
  }
  std::optional<Session> session;
  try {
    // A reply that is ok but is not a valid session is reported like a failed exchange, and the
    // current session stays as it was.
    session = Session::fromJson(reply.json(), nowSeconds(*clock_));
  } catch (...) {
    fail("The sign-in code exchange gave no session: " +
         foundation::errorText(std::current_exception()));
    co_return;
  }
  auto adopting = adopt(std::move(*session), AuthChangeEvent::signedIn);
  co_await std::move(adopting);
}

QCoro::Task<void> AuthClient::adopt(Session session, AuthChangeEvent event) {
  // Set before storing, so bearer() and currentSession() give the new token while persistence is
  // awaited.
  session_ = session;
  // A new session clears the backoff, so the tick may refresh it as soon as it nears expiry.
  refreshFailures_ = 0;
  nextRefreshUs_ = 0;
  // Without a storage the session lasts as long as the process.
  if (storage_) {
    try {
      auto persist = storage_->persistSession(session.toJson().dump());
      co_await std::move(persist);
    } catch (...) {
      kLog.warning("The session could not be stored: " +
                   foundation::errorText(std::current_exception()));
    }
  }
  // Signed out while storing: the older state stands.
  if (!session_ || session_->accessToken != session.accessToken) co_return;
  // A storage failure is only logged, so the event and the token listener still fire for a session
  // that will not survive a restart.
  states_.add(AuthState{event, session});
  if (tokenListener_) tokenListener_(session.accessToken);
}

QCoro::Task<void> AuthClient::refreshSession() {
  // refreshing_ keeps one request in flight; a call made meanwhile returns at once.
  if (!session_ || refreshing_ || !enabled_) co_return;
  refreshing_ = true;
  // Copied so the reply can be matched, after the await, to the session it was asked for.
  const std::string refreshToken = session_->refreshToken;
  const Json body = {{"refresh_token", refreshToken}};
  auto post = http_->post(endpoint_.at("/auth/v1/token", "grant_type=refresh_token"),
                          endpoint_.headers(endpoint_.publishableKey),
                          QByteArray::fromStdString(body.dump()));
  const BackendReply reply = co_await std::move(post);
  // Cleared before any branch below, so none of them leaves the flag set.
  refreshing_ = false;
  // Signed out or signed in anew meanwhile: this answer is stale.
  if (!session_ || session_->refreshToken != refreshToken) co_return;
  if (reply.ok()) {
    try {
      Session next = Session::fromJson(reply.json(), nowSeconds(*clock_));
      // A refresh reply without a user keeps the previous one.
      if (!next.user) next.user = session_->user;
      auto adopting = adopt(std::move(next), AuthChangeEvent::tokenRefreshed);
      co_await std::move(adopting);
      co_return;
    } catch (...) {
      // Treated as a failed attempt below.
    }
  } else if (refusesRefreshToken(reply.status)) {
    // Only these statuses count as a refusal of the token itself; the session is then dropped and
    // signedOut emitted.
    kLog.warning("The session was refused on refresh (" + reply.describe() + "); signed out");
    try {
      auto dropping = dropSession();
      co_await std::move(dropping);
    } catch (...) {
      // dropSession has already emitted signedOut; only its storage error is reported here as an
      // error event.
      fail("The stored session could not be removed: " +
           foundation::errorText(std::current_exception()));
    }
    co_return;
  }
  // Unreachable, 429 or 5xx: the session is kept and the next attempt waits longer.
  ++refreshFailures_;
  // The delay doubles per consecutive failure from the 10 s tick: 1 failure gives 20 s, 2 give 40
  // s, 5 give 320 s, capped to 300 s. The exponent stops at 10, which keeps the shift small.
  const auto delay = std::min<std::chrono::microseconds>(
      std::chrono::duration_cast<std::chrono::microseconds>(kRefreshTick) *
          (1LL << std::min(refreshFailures_, 10)),
      kMaxRetryDelay);
  nextRefreshUs_ = clock_->now().microsecondsSinceEpoch() + delay.count();
  fail("The session refresh failed: " + reply.describe());
}

QCoro::Task<void> AuthClient::dropSession() {
  // Cleared before the storage await, so an adopt or refresh resuming meanwhile finds no session
  // and stops.
  session_.reset();
  std::exception_ptr storageError;
  if (storage_) {
    try {
      auto remove = storage_->removePersistedSession();
      co_await std::move(remove);
    } catch (...) {
      storageError = std::current_exception();
    }
  }
  // signedOut is emitted even when removal failed; the error is rethrown only afterwards.
  states_.add(AuthState{AuthChangeEvent::signedOut, std::nullopt});
  if (storageError) std::rethrow_exception(storageError);
}

QCoro::Task<void> AuthClient::signOut() {
  pending_.reset();
  // Captured before dropSession clears session_, since the logout request must carry the token of
  // the session being ended.
  const std::string accessToken = session_ ? session_->accessToken : std::string();
  // Disabled, neither the stored copy nor the server is touched; only the local state changes.
  if (!enabled_) {
    session_.reset();
    states_.add(AuthState{AuthChangeEvent::signedOut, std::nullopt});
    co_return;
  }
  auto dropping = dropSession();
  co_await std::move(dropping);
  // Without a session there is nothing to end on the server.
  if (accessToken.empty()) co_return;
  auto post = http_->post(endpoint_.at("/auth/v1/logout", "scope=local"),
                          endpoint_.headers(accessToken), QByteArray());
  const BackendReply reply = co_await std::move(post);
  // The session is already unknown or expired there: nothing to end.
  if (reply.ok() || reply.status == 401 || reply.status == 403 || reply.status == 404) co_return;
  // Thrown after the local sign-out, so callers have already seen signedOut.
  throw LogoutRequestException("The sign-out request failed: " + reply.describe(), reply.status);
}

void AuthClient::fail(const std::string& message) {
  // Each failure is both logged and added as a BackendException error to states_.
  kLog.warning(message);
  states_.addError(std::make_exception_ptr(BackendException(message)));
}

}  // namespace sdk::backend
