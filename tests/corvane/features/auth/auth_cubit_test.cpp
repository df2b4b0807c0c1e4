/*
 * Tests AuthCubit against a fake sign-in repository, window controller and feedback service and a
 * recording observability service, with state persisted to in-memory hydrated storage under
 * 'AuthCubit'. mountSideEffects stands in for the shell: it feeds each pair of consecutive states
 * to AuthSideEffects::listenWhen and runs the listener when that answers true. settle then runs
 * one frame so those listeners can proceed. The tests cover a restored user that counts as signed
 * in only once the current-user check confirms it. They also cover sign-in and sign-out with their
 * window, feedback and observability calls, error states from the stream and from the check, and
 * stored state that cannot be read.
 */
#include <gtest/gtest.h>

#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/auth/presentation/auth_side_effects.h"
#include "engine/frame/frame.h"
#include "foundation/async/clock.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_window_controller.h"
#include "tests/fakes/recording_observability_service.h"
#include "tests/support/frames.h"

using namespace corvane;
using foundation::DateTime;
using foundation::Json;
using foundation::runUntilDone;

namespace {

// A user with every field set except phone and last sign-in, matching kOctocatJson.
User octocat() {
  User u;
  u.id = "u-1";
  u.email = "octo@example.com";
  u.displayName = "Octo Cat";
  u.metadata = Json{{"full_name", "Octo Cat"}};
  u.createdAt = DateTime::utc(2024, 5, 6, 7, 8, 9);
  return u;
}

// The JSON of octocat() by the user model's rules: seven keys in order, nulls
// for what is absent, times as held.
const char* kOctocatJson =
    R"({"id":"u-1","email":"octo@example.com","display_name":"Octo Cat","phone":null,)"
    R"("user_metadata":{"full_name":"Octo Cat"},"created_at":"2024-05-06T07:08:09.000Z",)"
    R"("last_sign_in_at":null})";

// Records the metadata it was last given and how often it was cleared; show does nothing.
class FakeFeedbackService : public FeedbackService {
 public:
  std::optional<Json> metadata;
  int clears = 0;
  QCoro::Task<void> show(QWidget*) override { co_return; }
  QCoro::Task<void> setMetadata(Json m) override {
    metadata = std::move(m);
    co_return;
  }
  QCoro::Task<void> clearMetadata() override {
    metadata.reset();
    ++clears;
    co_return;
  }
};

// A sign-in layer whose current-user check answers only when the clock says.
class SlowCheckRepository : public test_fakes::FakeAuthRepository {
 public:
  explicit SlowCheckRepository(std::shared_ptr<foundation::FakeClock> clock)
      : clock_(std::move(clock)) {}
  // Waits one second of fake time before answering, so the check stays pending until a test
  // advances the clock.
  QCoro::Task<User> getCurrentUser() override {
    auto wait = clock_->delay(std::chrono::seconds(1));
    co_await std::move(wait);
    // current is read only after the wait, so a value set in between is the one returned.
    User user = current;
    co_return user;
  }

 private:
  std::shared_ptr<foundation::FakeClock> clock_;
};

class AuthCubitTest : public ::testing::Test {
 protected:
  // Installed before make() so each cubit restores from and writes to this storage.
  void SetUp() override { foundation::setHydratedStorage(storage); }
  void TearDown() override {
    // The cubit is closed and queued events are flushed while the storage is still installed; only
    // then is the storage removed.
    if (cubit) cubit->close();
    foundation::flushEvents();
    foundation::setHydratedStorage(nullptr);
  }
  // Builds the cubit over whatever repository holds at that moment, so a test that swaps
  // repository does so before calling this.
  AuthCubit& make() {
    cubit = std::make_unique<AuthCubit>(repository);
    return *cubit;
  }
  // What the shell's listener does with each pair of states; frames end as they would.
  void mountSideEffects() {
    // The first comparison is against the state at mount time, not against a default state.
    previous = cubit->state();
    sideEffectsSub = cubit->stream().listen([this](const AuthState& next) {
      const AuthState before = previous;
      previous = next;
      // The listener coroutine is detached, so it finishes on later events or frames rather than
      // inside this callback.
      if (AuthSideEffects::listenWhen(before, next))
        foundation::detach(sideEffects.listener(*cubit, next), "AuthSideEffects");
    });
  }
  // Runs one frame, letting queued events and detached side effects proceed.
  void settle() { test_support::settleFrames(1); }

  std::shared_ptr<foundation::InMemoryHydratedStorage> storage =
      std::make_shared<foundation::InMemoryHydratedStorage>();
  std::shared_ptr<test_fakes::FakeAuthRepository> repository =
      std::make_shared<test_fakes::FakeAuthRepository>();
  test_fakes::ScopedObservability observability;
  std::shared_ptr<FakeWindowController> window = std::make_shared<FakeWindowController>();
  std::shared_ptr<FakeFeedbackService> feedback = std::make_shared<FakeFeedbackService>();
  // window and feedback are declared above this member because it is built from them, and members
  // are initialised in declaration order.
  AuthSideEffects sideEffects{window, feedback};
  // Replaced by each make(); TearDown closes the last one.
  std::unique_ptr<AuthCubit> cubit;
  // The state the side-effect listener saw last, paired with each new one.
  AuthState previous;
  foundation::Subscription sideEffectsSub;
  // Captures log lines for the whole test, from fixture construction onward.
  foundation::CapturingLogSink log;
};

}  // namespace

TEST_F(AuthCubitTest, ARestoredUserCountsAsSignedInOnlyOnceConfirmed) {
  // A stored user exists before the cubit is built, and the check answers only after one second of
  // fake time.
  runUntilDone(storage->write("AuthCubit", Json{{"user", Json::parse(kOctocatJson)}}));
  auto clock = std::make_shared<foundation::FakeClock>();
  auto slow = std::make_shared<SlowCheckRepository>(clock);
  slow->current = octocat();
  // Swapped in before make(), which reads repository.
  repository = slow;
  make();
  mountSideEffects();
  // Restored, before the check or the stream has answered.
  EXPECT_EQ(cubit->state().user, wrapInitial(octocat()));
  EXPECT_FALSE(cubit->state().isAuthenticated());
  EXPECT_TRUE(log.contains("user.hasData: true, user.isSuccess: false, userId: u-1"));

  // flushEvents delivers the stream's anonymous user, which must not mark anyone signed in.
  foundation::flushEvents();
  EXPECT_FALSE(cubit->state().isAuthenticated())
      << "the stream's anonymous user is no confirmation";
  // Advancing the clock lets the check answer with the same user, and one frame later it is a
  // success.
  clock->advance(std::chrono::seconds(1));
  settle();
  EXPECT_TRUE(cubit->state().user.isSuccess());
  EXPECT_TRUE(cubit->state().isAuthenticated());
  // The side effects pass only the id and e-mail to the feedback service.
  EXPECT_EQ(feedback->metadata, (Json{{"userId", "u-1"}, {"userEmail", "octo@example.com"}}));
  EXPECT_FALSE(log.contains("octo@example.com")) << "no log line carries the user's e-mail";
}

TEST_F(AuthCubitTest, WithoutASessionNobodyIsEverSignedIn) {
  make();
  EXPECT_FALSE(cubit->state().isAuthenticated());
  foundation::flushEvents();
  EXPECT_TRUE(cubit->state().user.isInitial());
  EXPECT_FALSE(cubit->state().isAuthenticated());
  EXPECT_GE(observability->userClears, 1) << "the crash reporter's user is cleared";
  EXPECT_TRUE(observability->hasBreadcrumb("User signed out"));
  // With nobody signed in, the persisted state holds a null user.
  EXPECT_EQ(*storage->read("AuthCubit"), (Json{{"user", nullptr}}));
}

TEST_F(AuthCubitTest, SignInLiftsAlwaysOnTopAndPutsItBackOnSuccess) {
  make();
  mountSideEffects();
  settle();
  // Drops the window calls made while mounting, so only those of the sign-in are compared.
  window->calls.clear();
  std::optional<AuthState> during;
  repository->signInResult = octocat();
  // Runs while sign-in is pending: it records the state and runs a frame so the side effects react
  // to the authenticating state before sign-in completes.
  repository->duringSignIn = [&]() -> QCoro::Task<void> {
    during = cubit->state();
    settle();
    co_return;
  };
  runUntilDone(cubit->signInWithGitHub());
  settle();
  ASSERT_TRUE(during);
  EXPECT_TRUE(during->isAuthenticating());
  EXPECT_EQ(cubit->state().user, wrapSuccess(octocat()));
  // Always-on-top is lowered during sign-in and restored after success.
  EXPECT_EQ(window->calls, (std::vector<std::string>{"notAlwaysOnTop", "alwaysOnTop"}));
  EXPECT_EQ(feedback->metadata, (Json{{"userId", "u-1"}, {"userEmail", "octo@example.com"}}));
  EXPECT_TRUE(observability->hasBreadcrumb("Initiating GitHub sign-in"));
  EXPECT_TRUE(observability->hasBreadcrumb("GitHub sign-in successful"));
  // Compared first as parsed JSON, then as text so that the key order of the user model is checked
  // too.
  EXPECT_EQ(Json::parse(storage->read("AuthCubit")->at("user").dump()), Json::parse(kOctocatJson));
  EXPECT_EQ(storage->read("AuthCubit")->at("user").dump(), kOctocatJson) << "keys in order";
}

TEST_F(AuthCubitTest, ACancelledOrFailedSignInShowsItsMessageThenIsCleared) {
  struct Case {
    std::optional<std::string> error;
    std::string message;
    bool unavailable = false;
  };
  // The unavailable build, a sign-in that ends without an error, and a thrown error each give
  // their own message.
  for (const Case& c :
       {Case{std::nullopt, "Sign-in is not available in this build of Tarvolt", true},
        Case{std::nullopt, "GitHub sign in was cancelled or failed"},
        Case{"redirect refused",
             "Failed to sign in with GitHub: AuthenticationException -> redirect refused"}}) {
    make();
    mountSideEffects();
    settle();
    window->calls.clear();
    repository->signInError = c.error;
    repository->signInUnavailable = c.unavailable;
    std::vector<AuthState> seen;
    // Subscribed after mounting, so seen[1] is the state that follows the start of sign-in, the
    // failure.
    auto sub = cubit->stream().listen([&](const AuthState& s) { seen.push_back(s); });
    runUntilDone(cubit->signInWithGitHub());
    foundation::flushEvents();
    ASSERT_GE(seen.size(), 2u);
    const AuthState& failed = seen[1];
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.errorMessage(), c.message);
    // The failed state carries the anonymous user.
    EXPECT_EQ(failed.user.value(), User::anonymous());
    settle();
    // A frame later the side effects reset the state to signed out.
    EXPECT_EQ(cubit->state(), AuthState::signedOut()) << "the side effects clear it";
    EXPECT_EQ(window->calls, (std::vector<std::string>{"notAlwaysOnTop", "alwaysOnTop"}));
    EXPECT_GE(feedback->clears, 1);
    // Closed and unsubscribed so the next case's make() starts clean.
    cubit->close();
    sub.cancel();
  }
  // Only the real failure is reported; a build without sign-in is not one.
  EXPECT_EQ(observability->hints(), (std::vector<Json>{Json{{"operation", "github_signin"}}}));
  EXPECT_TRUE(observability->hasBreadcrumb("GitHub sign-in failed"));
  // The last breadcrumb is the failure's, at error level.
  EXPECT_EQ(observability->breadcrumbs.back().level, ObservabilityLevel::error);
}

TEST_F(AuthCubitTest, AWindowThatFailsDoesNotBreakTheSideEffects) {
  // Every window call fails; the side effects must still make both calls and keep those errors
  // from reaching the uncaught-error handler.
  window->fail = true;
  std::vector<std::string> uncaught;
  foundation::setUncaughtErrorHandler([&](std::exception_ptr e, const foundation::StackTrace&) {
    uncaught.push_back(foundation::errorText(e));
  });
  make();
  mountSideEffects();
  settle();
  window->calls.clear();
  repository->signInResult = octocat();
  runUntilDone(cubit->signInWithGitHub());
  settle();
  EXPECT_EQ(window->calls, (std::vector<std::string>{"notAlwaysOnTop", "alwaysOnTop"}));
  EXPECT_TRUE(cubit->state().isAuthenticated());
  EXPECT_TRUE(uncaught.empty());
  // Cleared so that later tests do not report into this vector.
  foundation::setUncaughtErrorHandler(nullptr);
}

TEST_F(AuthCubitTest, SideEffectsReactOnlyToTheTwoDerivedValues) {
  const AuthState start;
  // copyWith sets only the named field and keeps the rest of start.
  const AuthState loading = start.copyWith({.user = wrapLoading<User>()});
  const AuthState signedIn = start.copyWith({.user = wrapSuccess(octocat())});
  const AuthState asking = signedIn.copyWith({.logoutRequest = std::optional<bool>(true)});
  EXPECT_TRUE(AuthSideEffects::listenWhen(start, loading));
  EXPECT_TRUE(AuthSideEffects::listenWhen(loading, signedIn));
  EXPECT_TRUE(AuthSideEffects::listenWhen(signedIn, AuthState::signedOut()));
  // A logout request on its own does not trigger the side effects.
  EXPECT_FALSE(AuthSideEffects::listenWhen(signedIn, asking));
  // Start and signed out differ as states, yet the move between them triggers nothing.
  EXPECT_FALSE(AuthSideEffects::listenWhen(start, AuthState::signedOut()));
}

TEST_F(AuthCubitTest, SignOutReportsItsProgressAndLeavesTheUserToTheStream) {
  // current answers the check and setUser puts the same user on the stream, so the cubit starts
  // signed in.
  repository->current = octocat();
  repository->setUser(octocat());
  make();
  mountSideEffects();
  settle();
  ASSERT_TRUE(cubit->state().isAuthenticated());

  runUntilDone(cubit->requestLogout());
  // A second request leaves the request at true.
  runUntilDone(cubit->requestLogout());
  EXPECT_EQ(cubit->state().logoutRequest, true);
  runUntilDone(cubit->cancelLogout());
  EXPECT_EQ(cubit->state().logoutRequest, false);
  // Cancelling leaves no logout result and the user still signed in.
  EXPECT_TRUE(cubit->state().logoutResult.isInitial());
  EXPECT_TRUE(cubit->state().isAuthenticated());

  // A failing backend: the error is shown, the user stays.
  repository->signOutError = "backend down";
  runUntilDone(cubit->signOut());
  EXPECT_TRUE(cubit->state().logoutResult.isError());
  EXPECT_EQ(cubit->state().logoutResult.error()->message(),
            "Failed to sign out: AuthenticationException -> backend down");
  EXPECT_TRUE(cubit->state().isAuthenticated());
  ASSERT_EQ(observability->captures.size(), 1u);
  EXPECT_EQ(observability->captures[0].hint, (Json{{"operation", "signout"}}));
  // The failure is captured once, with its hint and a stack trace.
  EXPECT_TRUE(observability->captures[0].hasStackTrace);

  // Success: the stream brings the anonymous user and the side effects clear everything.
  repository->signOutError.reset();
  // A fresh request is made before the sign-out that succeeds.
  runUntilDone(cubit->requestLogout());
  runUntilDone(cubit->signOut());
  EXPECT_TRUE(cubit->state().logoutResult.isSuccess());
  // The frame lets the stream's anonymous user arrive and the side effects clear the state and the
  // feedback metadata.
  settle();
  EXPECT_EQ(cubit->state(), AuthState::signedOut());
  EXPECT_EQ(feedback->metadata, std::nullopt);
  // The anonymous user persists with its id and nulls for every other key.
  EXPECT_EQ(*storage->read("AuthCubit"), (Json{{"user", Json{{"id", "anonymous"},
                                                             {"email", nullptr},
                                                             {"display_name", nullptr},
                                                             {"phone", nullptr},
                                                             {"user_metadata", nullptr},
                                                             {"created_at", nullptr},
                                                             {"last_sign_in_at", nullptr}}}}));
}

TEST_F(AuthCubitTest, StreamAndCheckFailuresBecomeErrorStates) {
  make();
  foundation::flushEvents();
  // An error pushed on the user stream becomes an error state and a log line.
  repository->addError(std::make_exception_ptr(std::runtime_error("socket closed")));
  foundation::flushEvents();
  EXPECT_TRUE(cubit->state().hasError());
  EXPECT_EQ(cubit->state().errorMessage(), "Authentication state error: socket closed");
  EXPECT_TRUE(log.contains("Auth state change error: socket closed"));

  // Its check throws; the unreachable co_return makes the function a coroutine, so the exception
  // comes out through the task.
  class FailingCheck : public test_fakes::FakeAuthRepository {
    QCoro::Task<User> getCurrentUser() override {
      throw AuthenticationException("no session store");
      co_return User::anonymous();
    }
  };
  // The first cubit is closed before a new one is built on the failing repository.
  cubit->close();
  repository = std::make_shared<FailingCheck>();
  make();
  foundation::flushEvents();
  runUntilDone(cubit->checkAuthStatus());
  // The message is generic and does not include the exception text.
  EXPECT_EQ(cubit->state().errorMessage(), "Failed to check authentication status");
  EXPECT_EQ(observability->hints().back(), (Json{{"operation", "check_auth_status"}}));
}

TEST_F(AuthCubitTest, AStoredStateThatCannotBeReadGivesTheStartState) {
  // A user without an id, a user given as a string, and a malformed created_at each fail to
  // deserialize.
  for (const Json& bad : {Json{{"user", Json{{"email", "a@b.c"}}}}, Json{{"user", "u-1"}},
                          Json{{"user", Json{{"id", "u-1"}, {"created_at", "yesterday"}}}}}) {
    runUntilDone(storage->write("AuthCubit", bad));
    // This repository's clock is never advanced, so its check never answers and cannot change the
    // restored state.
    AuthCubit restored(
        std::make_shared<SlowCheckRepository>(std::make_shared<foundation::FakeClock>()));
    EXPECT_EQ(restored.state(), AuthState{}) << bad.dump();
    restored.close();
  }
  // One deserialization error is logged for each bad entry.
  EXPECT_EQ(log.matching("Error deserializing auth state: ").size(), 3u);
}
