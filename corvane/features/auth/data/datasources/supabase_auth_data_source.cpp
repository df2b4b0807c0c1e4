/*
 * Signs in over the backend client and keeps identity records in secure storage. signInWithGitHub
 * opens the OAuth flow, then waits through the waiting_ subscription for a signed-in state, a
 * stream error or a timeout, whichever settles first. Once the attempt ends it cancels that
 * subscription and the pending sign-in. A successful sign-in stores the token and user in detached
 * tasks, and signOut clears those keys even when it fails.
 */
#include "corvane/features/auth/data/datasources/supabase_auth_data_source.h"

#include "corvane/core/errors/exceptions.h"
#include "corvane/core/observability/observability.h"
#include "foundation/async/completion.h"
#include "foundation/async/detach.h"
#include "foundation/log/log.h"
#include "sdk/backend/backend_errors.h"

namespace corvane {

using foundation::Json;
using sdk::backend::AuthState;

namespace {

// This layer's lines carry no logger name.
const foundation::Log kLog = foundation::Log::unnamed("auth");

// No session, or a session without a user, both mean nobody is signed in.
std::optional<UserModel> modelOf(const std::optional<sdk::backend::Session>& session) {
  if (!session || !session->user) return std::nullopt;
  return UserModel::fromSupabaseUser(*session->user);
}

// How the wait for the session ended.
struct Outcome {
  std::optional<UserModel> user;
  std::exception_ptr error;
  // Set only by the timer; with no user and no error it marks a timed-out wait.
  bool timedOut = false;
};

// Built only to be reported on a timeout; it is not thrown.
class SignInTimeout : public foundation::Exception {
 public:
  SignInTimeout()
      : Exception("GitHub OAuth sign-in timed out",
                  "TimeoutException -> GitHub OAuth sign-in timed out") {}
};

}  // namespace

SupabaseAuthDataSource::SupabaseAuthDataSource(std::shared_ptr<sdk::backend::BackendClient> client,
                                               std::shared_ptr<SecureStorageService> storage,
                                               std::shared_ptr<foundation::Clock> clock)
    : client_(std::move(client)), storage_(std::move(storage)), clock_(std::move(clock)) {}

foundation::Stream<std::optional<UserModel>> SupabaseAuthDataSource::authStateChanges() {
  return client_->auth()
      .onAuthStateChange()
      .map([](const AuthState& state) { return modelOf(state.session); })
      .distinct([](const std::optional<UserModel>& a, const std::optional<UserModel>& b) {
        // Two values are equal when both are empty or both hold the same id, so further state
        // changes for the same signed-in user emit nothing.
        return a.has_value() == b.has_value() && (!a || a->id == b->id);
      });
}

QCoro::Task<std::optional<UserModel>> SupabaseAuthDataSource::getCurrentUser() {
  try {
    co_return modelOf(client_->auth().currentSession());
  } catch (...) {
    auto e = std::current_exception();
    // A failure is reported and logged and then reads as nobody signed in.
    Observability::report(e, foundation::stackTraceOf(e), Json{{"operation", "getCurrentUser"}});
    kLog.error("Error getting current user: " + foundation::errorText(e), e,
               foundation::stackTraceOf(e));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<UserModel>> SupabaseAuthDataSource::signInWithGitHub() {
  // Checked before any waiting starts, so there is nothing to cancel on this path.
  if (!client_->isEnabled()) throw SignInUnavailableException();
  std::optional<UserModel> result;
  std::exception_ptr failure;
  try {
    auto run = runSignIn();
    result = co_await std::move(run);
  } catch (...) {
    failure = std::current_exception();
  }
  // Every way out: the wait ends, and a callback arriving later is no longer accepted.
  waiting_.cancel();
  client_->auth().cancelPendingSignIn();
  if (failure) {
    Observability::report(failure, foundation::stackTraceOf(failure),
                          Json{{"operation", "github_oauth"}});
    // Every failure, including an AuthenticationException from the stream, is wrapped again with
    // its text in a new AuthenticationException.
    throw AuthenticationException("An unexpected error occurred: " +
                                  foundation::errorText(failure));
  }
  co_return result;
}

QCoro::Task<std::optional<UserModel>> SupabaseAuthDataSource::runSignIn() {
  kLog.info(std::string("Starting GitHub OAuth with redirect: ") + kRedirect);
  // Posted: resumed from the event loop, not from inside the stream or timer that settles it.
  auto completion = std::make_shared<foundation::PostedCompletion<Outcome>>();
  auto settle = [completion](Outcome outcome) { completion->complete(std::move(outcome)); };
  waiting_ = client_->auth().onAuthStateChange().listen(
      [settle, completion](const AuthState& state) {
        // States without a session are skipped, so a sign-out does not end the wait; events after
        // the outcome has settled are skipped too.
        if (!state.session || completion->isDone()) return;
        // Without the user's e-mail: no log line carries it.
        kLog.info("Auth state changed, user signed in");
        try {
          settle(Outcome{modelOf(state.session), nullptr, false});
        } catch (...) {
          // If building the model throws, that becomes the outcome's error and is rethrown after
          // the wait.
          settle(Outcome{std::nullopt, std::current_exception(), false});
        }
      },
      [settle, completion](std::exception_ptr e) {
        if (completion->isDone()) return;
        settle(Outcome{std::nullopt,
                       std::make_exception_ptr(AuthenticationException("Auth state change error: " +
                                                                       foundation::errorText(e))),
                       false});
      });
  auto open = client_->auth().signInWithOAuth("github", kRedirect);
  const bool opened = co_await std::move(open);
  // The OAuth step was refused or cancelled: there is no wait and no timer, and the caller gets no
  // user.
  if (!opened) {
    kLog.info("GitHub OAuth failed or was cancelled by user.");
    co_return std::nullopt;
  }
  kLog.info("OAuth flow initiated, waiting for auth state change...");
  // The timeout starts only once the flow is open, so the kSignInWait of 120 seconds counts from
  // then.
  foundation::TimerHandle timer = clock_->singleShot(kSignInWait, [settle]() {
    settle(Outcome{std::nullopt, nullptr, true});
  });
  Outcome outcome = co_await *completion;
  // Cancelled as soon as any outcome arrives, so it cannot fire later.
  timer.cancel();
  if (outcome.error) std::rethrow_exception(outcome.error);
  // A timeout is reported but not thrown; its user is empty, so the branch below returns nothing.
  if (outcome.timedOut) {
    kLog.info("Sign in timed out waiting for auth state change.");
    Observability::report(std::make_exception_ptr(SignInTimeout()), std::nullopt,
                          Json{{"operation", "github_oauth_timeout"}});
  }
  if (!outcome.user) {
    kLog.info("No user model received after auth flow.");
    co_return std::nullopt;
  }
  // The token and user come from the client's current session, not from the event that ended the
  // wait.
  const auto& session = client_->auth().currentSession();
  if (session && !session->accessToken.empty())
    foundation::detach(storage_->write("auth_token", session->accessToken), "Storing the token");
  foundation::detach(storeUserData(session ? session->user : std::nullopt), "Storing the user");
  co_return outcome.user;
}

QCoro::Task<void> SupabaseAuthDataSource::storeUserData(
    std::optional<sdk::backend::BackendUser> user) {
  if (!user) {
    kLog.info("No user data to store in secure storage");
    co_return;
  }
  try {
    // user_id is written first; if that fails, the e-mail is skipped and the error is only logged.
    auto id = storage_->write("user_id", user->id);
    co_await std::move(id);
    if (user->email) {
      auto email = storage_->write("user_email", *user->email);
      co_await std::move(email);
    }
    kLog.info("User data stored in secure storage");
  } catch (...) {
    kLog.info("Error storing user data: " + foundation::errorText(std::current_exception()));
  }
}

QCoro::Task<void> SupabaseAuthDataSource::signOut() {
  std::exception_ptr localFailure;
  try {
    auto signingOut = client_->auth().signOut();
    co_await std::move(signingOut);
  } catch (const sdk::backend::LogoutRequestException&) {
    // The local sign-out stands; only the server was not told.
    auto e = std::current_exception();
    Observability::report(e, foundation::stackTraceOf(e), Json{{"operation", "signout"}});
    kLog.warning("The server did not confirm the sign-out: " + foundation::errorText(e));
  } catch (...) {
    // Any other failure is kept and rethrown only after local data is cleared.
    localFailure = std::current_exception();
  }
  // In every case: no token or identity may stay behind a signed-out user.
  clearLocalData();
  if (localFailure) {
    Observability::report(localFailure, foundation::stackTraceOf(localFailure),
                          Json{{"operation", "signout"}});
    throw AuthenticationException("An error occurred during sign out: " +
                                  foundation::errorText(localFailure));
  }
}

void SupabaseAuthDataSource::clearLocalData() {
  // Each removal runs detached, so this returns without waiting for any of them.
  for (const char* key : {"auth_token", "user_id", "user_email", "user"})
    foundation::detach(storage_->remove(key), std::string("Removing ") + key);
  kLog.info("Local user data cleared.");
}

}  // namespace corvane
