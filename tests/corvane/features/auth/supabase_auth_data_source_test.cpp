/*
 * Tests SupabaseAuthDataSource through AuthRepositoryImpl against the test backend: a callback
 * link that completes the GitHub sign-in, a browser that fails to open, a client with no backend,
 * the 120-second wait, error and forged callbacks, sign-out under server and storage failures, and
 * refreshed sessions. SignIn::start() builds a fresh data source and repository on the backend's
 * client. Tests that first store a session call start() again so the new data source picks it up.
 * Results are read from the secure storage map, the capturing log, the observability reports, the
 * server's request record, and the users delivered to authStateChanges listeners after
 * flushEvents().
 */
#include "corvane/features/auth/data/datasources/supabase_auth_data_source.h"

#include <gtest/gtest.h>

#include "corvane/core/errors/exceptions.h"
#include "corvane/features/auth/data/repositories/auth_repository_impl.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/memory_secure_storage.h"
#include "tests/fakes/recording_observability_service.h"
#include "tests/fakes/test_backend.h"
#include "tests/support/task_outcome.h"

using namespace corvane;
using foundation::Json;
using test_support::FakeBackend;

namespace {

// The full_name metadata is what the repository turns into the user's displayName.
const FakeBackend::User kAda{"user-ada", "ada@example.com", Json{{"full_name", "Ada L"}}};

class SignIn : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  // Called again by some tests after backend.storeSession, so the new data source starts with the
  // stored session.
  void start() {
    backend.start();
    dataSource = std::make_shared<SupabaseAuthDataSource>(backend.client, secure, backend.clock);
    repository = std::make_shared<AuthRepositoryImpl>(dataSource);
  }

  // Starts the sign-in and runs until it waits for the callback.
  QCoro::Task<User> begin() {
    auto task = repository->signInWithGitHub();
    // Waits until the data source is waiting for a callback and the browser has been opened; the
    // task is returned unfinished for the test to answer or time out.
    FakeBackend::waitFor([&]() { return dataSource->isWaiting() && !backend.opened.empty(); });
    return task;
  }

  test_fakes::ScopedObservability observability;
  foundation::CapturingLogSink log;
  test_support::TestBackend backend;
  std::shared_ptr<test_support::MemorySecureStorage> secure =
      std::make_shared<test_support::MemorySecureStorage>();
  std::shared_ptr<SupabaseAuthDataSource> dataSource;
  std::shared_ptr<AuthRepositoryImpl> repository;
};

}  // namespace

TEST_F(SignIn, TheCallbackSignsInStoresTheIdentityAndReachesLateListeners) {
  auto task = begin();
  ASSERT_TRUE(dataSource->isWaiting());
  // The server accepts the code only together with the challenge sent when the browser was opened.
  backend.server.expectSignIn("code-9", backend.lastChallenge(), kAda);
  backend.links.add("tarvolt://auth-callback?code=code-9");
  const User user = foundation::runUntilDone(std::move(task));
  EXPECT_EQ(user.id, "user-ada");
  EXPECT_EQ(user.displayName, "Ada L");
  EXPECT_FALSE(dataSource->isWaiting());
  // Lets queued listener and storage work run before the stored records are checked.
  foundation::flushEvents();
  EXPECT_EQ(
      secure->values,
      (std::map<std::string, std::string>{
          {"auth_token", "access-1"}, {"user_id", "user-ada"}, {"user_email", "ada@example.com"}}));
  EXPECT_TRUE(log.contains("Auth state changed, user signed in"));
  // The log is searched for the e-mail, the code and the access token, none of which may appear.
  EXPECT_FALSE(log.contains("ada@example.com")) << "no log line carries the user's e-mail";
  EXPECT_FALSE(log.contains("code-9"));
  EXPECT_FALSE(log.contains("access-1"));

  std::vector<User> seen;
  // A listener added after the sign-in still receives the current user once.
  auto late = repository->authStateChanges().listen([&](const User& u) { seen.push_back(u); });
  foundation::flushEvents();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, "user-ada");
  EXPECT_EQ(foundation::runUntilDone(repository->getCurrentUser()).id, "user-ada");
  EXPECT_TRUE(backend.server.problems().empty());
}

TEST_F(SignIn, ABrowserThatCannotOpenGivesTheAnonymousUserAtOnce) {
  backend.browserOpens = false;
  const User user = foundation::runUntilDone(repository->signInWithGitHub());
  EXPECT_TRUE(user.isAnonymous());
  EXPECT_TRUE(log.contains("GitHub OAuth failed or was cancelled by user."));
  // Failing to open the browser returns at once: only the session refresh timer is pending, and no
  // callback wait was started.
  EXPECT_EQ(backend.clock->pendingTimers(), 1) << "only the refresh tick, no 120 s wait";
  EXPECT_FALSE(dataSource->isWaiting());
}

TEST_F(SignIn, WithoutABackendSignInIsUnavailableAndNothingIsOpened) {
  // A client built from default options has no backend, so sign-in fails with
  // SignInUnavailableException before anything is opened.
  auto off = std::make_shared<sdk::backend::BackendClient>(sdk::backend::BackendOptions{});
  AuthRepositoryImpl offline(std::make_shared<SupabaseAuthDataSource>(off, secure, backend.clock));
  const auto error = test_support::errorOf(offline.signInWithGitHub());
  ASSERT_TRUE(error);
  EXPECT_EQ(*error,
            "SignInUnavailableException -> Sign-in is not available in this build of Tarvolt");
  // No github_oauth report is made, since an unavailable sign-in is not counted as a failure.
  EXPECT_TRUE(observability.service->withOperation("github_oauth").empty()) << "not a failure";
}

TEST_F(SignIn, NoCallbackWithin120SecondsGivesNoUserAndEndsTheWait) {
  auto task = begin();
  // At 119 seconds the wait continues; one more second reaches 120 and ends it with an anonymous
  // user.
  backend.clock->advance(std::chrono::seconds(119));
  EXPECT_TRUE(dataSource->isWaiting());
  backend.clock->advance(std::chrono::seconds(1));
  const User user = foundation::runUntilDone(std::move(task));
  EXPECT_TRUE(user.isAnonymous());
  EXPECT_FALSE(dataSource->isWaiting()) << "the subscription is cancelled";
  const auto reports = observability.service->withOperation("github_oauth_timeout");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].error.find("GitHub OAuth sign-in timed out"), std::string::npos);
  // The timeout report carries the message but no stack trace.
  EXPECT_FALSE(reports[0].hasStackTrace);
  EXPECT_TRUE(log.contains("Sign in timed out waiting for auth state change."));
  // A callback that comes after the wait ended is not exchanged.
  backend.server.expectSignIn("late", backend.lastChallenge(), kAda);
  backend.links.add("tarvolt://auth-callback?code=late");
  foundation::flushEvents();
  // No request reaches the token endpoint, so the late code is never exchanged.
  EXPECT_TRUE(backend.server.requestsTo("/auth/v1/token").empty());
}

TEST_F(SignIn, AnErrorCallbackFailsTheWaitAtOnce) {
  auto task = begin();
  backend.links.add("tarvolt://auth-callback?error=access_denied&error_description=Denied");
  // The error callback fails the task with nested exceptions, from the backend's refusal up
  // through the repository's wrapper.
  const auto error = test_support::errorOf(std::move(task));
  ASSERT_TRUE(error);
  EXPECT_EQ(*error,
            "AuthenticationException -> An unexpected error occurred: AuthenticationException -> "
            "Auth state change error: BackendException -> The sign-in was refused: Denied");
  EXPECT_EQ(observability.service->withOperation("github_oauth").size(), 1u);
  EXPECT_FALSE(dataSource->isWaiting());
  // The only pending timer left is the refresh tick; the callback wait timer was cancelled.
  EXPECT_EQ(backend.clock->pendingTimers(), 1) << "the 120 s timer is gone";
}

TEST_F(SignIn, AForgedCallbackWithNoSignInPendingIsIgnored) {
  std::vector<User> seen;
  auto listener = repository->authStateChanges().listen([&](const User& u) { seen.push_back(u); });
  // The server would accept the code, but with no sign-in pending the data source sends no request
  // at all.
  backend.server.expectSignIn("forged", "whatever", kAda);
  backend.links.add("tarvolt://auth-callback?code=forged");
  foundation::flushEvents();
  EXPECT_TRUE(backend.server.requests().empty());
  // The listener gets only its initial anonymous user.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].isAnonymous());
  EXPECT_TRUE(
      log.contains("Ignored a sign-in callback with no sign-in pending: "
                   "tarvolt://auth-callback"));
  EXPECT_FALSE(log.contains("forged"));
}

TEST_F(SignIn, SignOutRemovesTheRecordsWhateverTheServerAnswers) {
  // Each status runs a fresh round: new observability capture, a stored session, a rebuilt data
  // source, and a failing logout response.
  for (const int status : {401, 500}) {
    test_fakes::ScopedObservability reports;
    backend.storeSession(kAda);
    start();
    secure->values = {
        {"auth_token", "access"}, {"user_id", "user-ada"}, {"user_email", "e"}, {"user", "x"}};
    backend.server.failNext("POST", "/auth/v1/logout", status, {{"msg", "no"}});
    std::vector<User> seen;
    auto listener =
        repository->authStateChanges().listen([&](const User& u) { seen.push_back(u); });
    foundation::runUntilDone(repository->signOut());
    foundation::flushEvents();
    EXPECT_TRUE(secure->values.empty()) << status;
    EXPECT_FALSE(backend.storage->stored) << status;
    // The listener first sees the stored user, then the anonymous one after sign-out.
    ASSERT_EQ(seen.size(), 2u) << status;
    EXPECT_TRUE(seen[1].isAnonymous());
    // A 500 answer is reported under "signout"; a 401 answer is not.
    EXPECT_EQ(reports.service->withOperation("signout").size(), status == 500 ? 1u : 0u) << status;
    EXPECT_TRUE(log.contains("Local user data cleared."));
  }
}

TEST_F(SignIn, AFailureToDropTheLocalSessionFailsTheSignOutButStillClearsTheRecords) {
  backend.storeSession(kAda);
  start();
  secure->values = {{"auth_token", "access"}, {"user_id", "user-ada"}};
  // Dropping the local session throws, so sign-out fails, yet the secure storage records are still
  // removed and one report is made.
  backend.storage->failWith = std::make_exception_ptr(std::runtime_error("disk full"));
  const auto error = test_support::errorOf(repository->signOut());
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "AuthenticationException -> An error occurred during sign out: disk full");
  foundation::flushEvents();
  EXPECT_TRUE(secure->values.empty());
  EXPECT_EQ(observability.service->withOperation("signout").size(), 1u);
}

TEST_F(SignIn, TheSameUserTwiceReachesListenersOnce) {
  // The session expires in 100 seconds; after advancing 70, the wait confirms the client has
  // switched to the refreshed token "access-2".
  backend.server.setExpiresIn(100);
  backend.storeSession(kAda);
  start();
  std::vector<User> seen;
  auto listener = repository->authStateChanges().listen([&](const User& u) { seen.push_back(u); });
  backend.clock->advance(std::chrono::seconds(70));
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return backend.client->auth().currentSession()->accessToken == "access-2"; }));
  foundation::flushEvents();
  // The refreshed session belongs to the same user, so listeners are not told again; sign-out then
  // adds exactly one anonymous user.
  ASSERT_EQ(seen.size(), 1u) << "the refreshed session is the same user";
  foundation::runUntilDone(repository->signOut());
  foundation::flushEvents();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[1].isAnonymous());
}
