/*
 * Tests the backend client's authentication against a fake backend: PKCE values, the OAuth
 * authorize address, the one-time code exchange, restoring and refreshing a stored session,
 * sign-out, and the off state. TestBackend bundles the fake server, the browser addresses the
 * client opened, incoming deep links, session storage and a fake clock; start() builds the client,
 * which then reacts to links added with backend.links.add. Recorder subscribes to
 * onAuthStateChange and keeps each state and error text. Tests wait either with flushEvents or
 * with FakeBackend::waitFor, which polls a condition, and drive refresh timing by advancing the
 * fake clock.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "foundation/log/log.h"
#include "sdk/backend/backend_errors.h"
#include "sdk/backend/pkce.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/test_backend.h"
#include "tests/support/task_outcome.h"

using namespace sdk::backend;
using foundation::Json;
using test_support::FakeBackend;
using test_support::TestBackend;

namespace {

// The user the fake server signs in or stores; its id is compared with the stored session's user.
const FakeBackend::User kAda{"user-ada", "ada@example.com", Json{{"full_name", "Ada L"}}};

// Collects, from one subscription, every auth state and every error text for later assertions.
struct Recorder {
  std::vector<AuthState> states;
  std::vector<std::string> errors;
  foundation::Subscription subscription;
  explicit Recorder(AuthClient& auth) {
    subscription = auth.onAuthStateChange().listen(
        [this](const AuthState& s) { states.push_back(s); },
        [this](std::exception_ptr e) { errors.push_back(foundation::errorText(e)); });
  }
};

// Starts an OAuth sign-in, then tells the fake server to accept this code for the challenge just
// sent, then delivers the callback link. The challenge is only known once signInWithOAuth has run,
// so the expectation must be set between the two steps. Returns whether a session appeared.
bool signIn(TestBackend& backend, const std::string& code = "code-1") {
  auto& auth = backend.client->auth();
  // A false result means the sign-in never started, as when the browser does not open.
  if (!foundation::runUntilDone(auth.signInWithOAuth("github", "tarvolt://auth-callback")))
    return false;
  backend.server.expectSignIn(code, backend.lastChallenge(), kAda);
  backend.links.add("tarvolt://auth-callback?code=" + code);
  return FakeBackend::waitFor([&]() { return auth.currentSession().has_value(); });
}

}  // namespace

// printf %s <verifier> | openssl dgst -sha256 -binary | base64 | tr '+/' '-_' | tr -d =
TEST(Pkce, ChallengeIsTheBase64UrlSha256OfTheVerifier) {
  // One fixed verifier with its precomputed challenge pins the exact hashing and encoding output.
  EXPECT_EQ(Pkce::challenge("dBjftJeZ4CVP-mJ92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "ngF5GsXcbwljx6u133FFr3Xht9xooA_DuaX_3QwODtc");
  // Two fresh verifiers must differ, be 64 characters long, and use only letters, digits, dash and
  // underscore.
  const std::string a = Pkce::newVerifier(), b = Pkce::newVerifier();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
}

TEST(AuthClient, SignInOpensTheAuthorizeAddressAndExchangesTheCallbackOnce) {
  TestBackend backend;
  auto& client = backend.start();
  Recorder recorder(client.auth());
  // On a fresh start the subscriber gets one initialSession state with no session.
  foundation::flushEvents();
  ASSERT_EQ(recorder.states.size(), 1u);
  EXPECT_EQ(recorder.states[0].event, AuthChangeEvent::initialSession);
  EXPECT_FALSE(recorder.states[0].session);

  ASSERT_TRUE(signIn(backend));
  const QUrl authorize = backend.opened.at(0);
  EXPECT_EQ(authorize.path(), "/auth/v1/authorize");
  const std::string query = authorize.query(QUrl::FullyEncoded).toStdString();
  // Everything before the challenge is fixed, with the redirect address percent-encoded in the
  // fully encoded form.
  EXPECT_EQ(query.substr(0, query.find("&code_challenge=")),
            "provider=github&redirect_to=tarvolt%3A%2F%2Fauth-callback&flow_type=pkce");
  EXPECT_NE(query.find("&code_challenge_method=s256"), std::string::npos);

  const auto exchanges = backend.server.requestsTo("/auth/v1/token");
  ASSERT_EQ(exchanges.size(), 1u);
  // The verifier posted at exchange time must hash to the challenge sent in the authorize address,
  // tying the two steps together.
  EXPECT_EQ(Pkce::challenge(exchanges[0].json()["code_verifier"]), backend.lastChallenge());
  ASSERT_TRUE(backend.storage->stored);
  const Json stored = Json::parse(*backend.storage->stored);
  EXPECT_EQ(stored["access_token"], "access-1");
  EXPECT_EQ(stored["refresh_token"], "refresh-1");
  EXPECT_EQ(stored["user"]["id"], "user-ada");
  // The stored session must carry every key listed, including the provider tokens.
  for (const char* key : {"access_token", "expires_in", "expires_at", "refresh_token", "token_type",
                          "provider_token", "provider_refresh_token", "user"})
    EXPECT_TRUE(stored.contains(key)) << key;
  // The signedIn event reaches the subscriber only after pending events are run.
  foundation::flushEvents();
  ASSERT_EQ(recorder.states.size(), 2u);
  EXPECT_EQ(recorder.states[1].event, AuthChangeEvent::signedIn);

  // The same callback again, now that no sign-in is pending: ignored, not exchanged.
  foundation::CapturingLogSink log;
  // The same link again, after the sign-in has finished: no second exchange is made, and the log
  // names the callback address but not the code.
  backend.links.add("tarvolt://auth-callback?code=code-1");
  foundation::flushEvents();
  EXPECT_EQ(backend.server.requestsTo("/auth/v1/token").size(), 1u);
  EXPECT_TRUE(
      log.contains("Ignored a sign-in callback with no sign-in pending: "
                   "tarvolt://auth-callback"));
  EXPECT_FALSE(log.contains("code-1"));
  EXPECT_TRUE(recorder.errors.empty());
  // The streamed front() is evaluated only if the expectation fails, that is, only when the list
  // is not empty.
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

// For each bad callback the subscriber gets an error with the given text and no sign-in stays
// pending. A subscriber added afterwards gets one state and no error, so failures are not
// replayed.
TEST(AuthClient, FailedCallbacksAreErrorEventsAndNeverReplayed) {
  struct Case {
    const char* name;
    std::string link;
    std::string error;
  };
  // The refusal text uses error_description when there is one and otherwise the error value; an
  // unknown code fails at the server's exchange with its 400 message.
  const std::vector<Case> cases = {
      {"error in the query", "tarvolt://auth-callback?error=access_denied&error_description=Denied",
       "The sign-in was refused: Denied"},
      {"error in the fragment", "tarvolt://auth-callback#error=server_error&error_code=500",
       "The sign-in was refused: server_error"},
      {"unknown code", "tarvolt://auth-callback?code=other",
       "The sign-in code exchange failed: HTTP 400: invalid flow state"},
      {"no code", "tarvolt://auth-callback", "The sign-in callback carries no code"},
  };
  for (const Case& c : cases) {
    // A fresh backend per case, so no pending sign-in or error carries over between cases.
    TestBackend backend;
    auto& client = backend.start();
    Recorder recorder(client.auth());
    ASSERT_TRUE(foundation::runUntilDone(
        client.auth().signInWithOAuth("github", "tarvolt://auth-callback")));
    backend.links.add(c.link);
    ASSERT_TRUE(FakeBackend::waitFor([&]() { return !recorder.errors.empty(); })) << c.name;
    EXPECT_NE(recorder.errors[0].find(c.error), std::string::npos) << c.name << recorder.errors[0];
    EXPECT_FALSE(client.auth().hasPendingSignIn()) << c.name;
    Recorder late(client.auth());
    foundation::flushEvents();
    EXPECT_TRUE(late.errors.empty()) << c.name;
    // One state only: the current state, with the earlier error not replayed.
    EXPECT_EQ(late.states.size(), 1u) << c.name;
  }
}

// When the browser does not open, signInWithOAuth resolves to false and leaves nothing pending for
// a later callback.
TEST(AuthClient, ABrowserThatDoesNotOpenLeavesNoSignInPending) {
  TestBackend backend;
  backend.browserOpens = false;
  auto& client = backend.start();
  EXPECT_FALSE(
      foundation::runUntilDone(client.auth().signInWithOAuth("github", "tarvolt://auth-callback")));
  EXPECT_FALSE(client.auth().hasPendingSignIn());
}

TEST(AuthClient, RestoresAStoredSessionAndRefreshesAnExpiredOneInTheBackground) {
  TestBackend backend;
  backend.server.setExpiresIn(-5);  // already expired when stored
  // The stored tokens expired five seconds before the client starts; tokens issued afterwards last
  // an hour.
  backend.storeSession(kAda);
  backend.server.setExpiresIn(3600);
  auto& client = backend.start();
  ASSERT_TRUE(client.auth().currentSession());
  // The restored session is usable at once, before the background refresh replaces its tokens.
  EXPECT_EQ(client.auth().currentSession()->accessToken, "access-1") << "kept until refreshed";
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return client.auth().currentSession()->accessToken == "access-2"; }));
  EXPECT_EQ(Json::parse(*backend.storage->stored)["access_token"], "access-2");
  EXPECT_EQ(Json::parse(*backend.storage->stored)["user"]["id"], "user-ada");
  // The refresh posts only the stored refresh token.
  EXPECT_EQ(backend.server.requestsTo("/auth/v1/token")[0].json(),
            (Json{{"refresh_token", "refresh-1"}}));
  EXPECT_TRUE(backend.server.problems().empty());
}

// A refresh refused with 400, 401 or 403 clears the session and the storage and emits signedOut.
// Statuses 0, 429, 500 and 503 keep the session and storage, report "The session refresh failed",
// and retry after a back-off.
TEST(AuthClient, ARefusedRefreshSignsOutAndANetworkFailureKeepsTheSessionAndRetries) {
  for (const int status : {400, 401, 403}) {
    TestBackend backend;
    backend.server.setExpiresIn(-5);
    backend.storeSession(kAda);
    backend.server.failNext("POST", "/auth/v1/token", status, {{"msg", "refused"}});
    auto& client = backend.start();
    Recorder recorder(client.auth());
    ASSERT_TRUE(FakeBackend::waitFor([&]() { return !client.auth().currentSession(); })) << status;
    EXPECT_FALSE(backend.storage->stored) << status;
    // Two states: the first given on subscribing, then signedOut.
    ASSERT_TRUE(FakeBackend::waitFor([&]() { return recorder.states.size() == 2; }));
    EXPECT_EQ(recorder.states[1].event, AuthChangeEvent::signedOut);
  }
  for (const int status : {0, 429, 500, 503}) {
    TestBackend backend;
    backend.server.setExpiresIn(-5);
    backend.storeSession(kAda);
    backend.server.setExpiresIn(3600);
    backend.server.failNext("POST", "/auth/v1/token", status, {{"msg", "busy"}});
    auto& client = backend.start();
    Recorder recorder(client.auth());
    ASSERT_TRUE(FakeBackend::waitFor([&]() { return !recorder.errors.empty(); })) << status;
    EXPECT_NE(recorder.errors[0].find("The session refresh failed"), std::string::npos);
    EXPECT_EQ(client.auth().currentSession()->accessToken, "access-1") << status;
    EXPECT_TRUE(backend.storage->stored) << status;
    // The next tick is before the back-off ends; the one after retries.
    backend.clock->advance(AuthClient::kRefreshTick);
    foundation::flushEvents();
    // After the first tick nothing is retried yet: status 0 shows kSendsOfABrokenRequest token
    // requests, the other statuses exactly one.
    const std::size_t sent = status == 0 ? FakeBackend::kSendsOfABrokenRequest : 1;
    EXPECT_EQ(backend.server.requestsTo("/auth/v1/token").size(), sent) << status;
    // The second tick is past the back-off, so the retry runs and the server, no longer failing,
    // issues access-2.
    backend.clock->advance(AuthClient::kRefreshTick);
    ASSERT_TRUE(FakeBackend::waitFor([&]() {
      return client.auth().currentSession()->accessToken == "access-2";
    })) << status;
  }
}

// With a 100-second lifetime, at 60 s there are 40 s left and no refresh is sent; at 70 s there
// are 30 s left and the refresh runs.
TEST(AuthClient, RefreshesAboutThirtySecondsBeforeExpiry) {
  TestBackend backend;
  backend.server.setExpiresIn(100);
  backend.storeSession(kAda);
  auto& client = backend.start();
  backend.clock->advance(std::chrono::seconds(60));
  foundation::flushEvents();
  EXPECT_TRUE(backend.server.requestsTo("/auth/v1/token").empty()) << "40 s left";
  backend.clock->advance(std::chrono::seconds(10));
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return client.auth().currentSession()->accessToken == "access-2"; }));
}

// signOut always drops the session and the storage and emits signedOut, whatever the server
// answers. Only 500 and status 0 make the task fail; 401, 403 and 404 count as done.
TEST(AuthClient, SignOutDropsTheSessionFirstAndReportsOnlyRealServerFailures) {
  struct Case {
    int status;
    bool throws;
  };
  for (const Case c : {Case{204, false}, Case{401, false}, Case{403, false}, Case{404, false},
                       Case{500, true}, Case{0, true}}) {
    TestBackend backend;
    backend.storeSession(kAda);
    // For 204 nothing is injected and the fake's own answer stands.
    if (c.status != 204) backend.server.failNext("POST", "/auth/v1/logout", c.status);
    auto& client = backend.start();
    Recorder recorder(client.auth());
    // errorOf runs the task and yields its error text, or nothing when it succeeds.
    const auto error = test_support::errorOf(client.auth().signOut());
    EXPECT_EQ(error.has_value(), c.throws) << c.status;
    if (error) {
      // The error text must not reveal the access token.
      EXPECT_EQ(error->find("access-1"), std::string::npos);
    }
    EXPECT_FALSE(client.auth().currentSession()) << c.status;
    EXPECT_FALSE(backend.storage->stored) << c.status;
    foundation::flushEvents();
    ASSERT_EQ(recorder.states.size(), 2u);
    EXPECT_EQ(recorder.states[1].event, AuthChangeEvent::signedOut);
    const auto logout = backend.server.requestsTo("/auth/v1/logout");
    ASSERT_EQ(logout.size(), c.status == 0 ? FakeBackend::kSendsOfABrokenRequest : 1u);
    // The logout call carries the session's access token, although the session is already dropped
    // locally.
    EXPECT_EQ(logout[0].header("authorization"), "Bearer access-1");
    EXPECT_TRUE(backend.server.problems().empty());
  }
}

// With no session storage, sign-in and sign-out still work and emit their events, but nothing is
// written.
TEST(AuthClient, WithoutASessionStorageASessionLastsForTheRunOnly) {
  TestBackend backend;
  auto options = backend.options();
  options.sessionStorage = nullptr;
  // Built directly instead of with start(), so the null storage option takes effect; the fake
  // storage is then only checked for staying empty.
  backend.client = std::make_shared<BackendClient>(options);
  foundation::runUntilDone(backend.client->initialize());
  auto& auth = backend.client->auth();
  Recorder recorder(auth);

  ASSERT_TRUE(signIn(backend));
  EXPECT_FALSE(backend.storage->stored);
  const auto error = test_support::errorOf(auth.signOut());
  EXPECT_FALSE(error) << *error;
  EXPECT_FALSE(auth.currentSession());
  foundation::flushEvents();
  // Three states: the one given on subscribing, signedIn, then signedOut.
  ASSERT_EQ(recorder.states.size(), 3u);
  EXPECT_EQ(recorder.states[1].event, AuthChangeEvent::signedIn);
  EXPECT_EQ(recorder.states[2].event, AuthChangeEvent::signedOut);
}

// Without a publishable key the client is off: it logs so once, opens no browser, fails REST calls
// and sends no request.
TEST(BackendClient, WithoutUrlOrKeyItIsOffSaysSoOnceAndSendsNothing) {
  foundation::CapturingLogSink log;
  TestBackend backend;
  auto options = backend.options();
  options.publishableKey.clear();
  BackendClient client(options);
  foundation::runUntilDone(client.initialize());
  EXPECT_FALSE(client.isEnabled());
  EXPECT_EQ(log.matching("The backend is off").size(), 1u);
  EXPECT_FALSE(
      foundation::runUntilDone(client.auth().signInWithOAuth("github", "tarvolt://auth-callback")));
  EXPECT_TRUE(backend.opened.empty());
  EXPECT_TRUE(test_support::errorOf(client.rest().select("user_settings", {})).has_value());
  // signOut completes without error and without a request.
  foundation::runUntilDone(client.auth().signOut());
  EXPECT_TRUE(backend.server.requests().empty());

  auto plain = backend.options();
  // A plain HTTP address to a host other than loopback also leaves the client off.
  plain.url = "http://backend.example.com";
  EXPECT_FALSE(BackendClient(plain).isEnabled()) << "plain HTTP only to loopback";
}
