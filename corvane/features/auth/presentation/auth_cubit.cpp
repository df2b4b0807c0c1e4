/*
 * Drives the authentication state from three sources: the repository's auth-state stream, a
 * one-off status check at start-up, and explicit sign-in and sign-out calls. Each asynchronous
 * path takes an alive token first and checks it after its await, and every emit goes through
 * emitIfOpen, so results that land after close are dropped. Failures become error wrappers in the
 * state and are reported with an operation tag.
 */
#include "corvane/features/auth/presentation/auth_cubit.h"

#include "corvane/core/observability/observability.h"
#include "corvane/features/auth/data/models/user_model.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog = foundation::Log::unnamed("auth");

ErrorDetails message(std::string text) { return ErrorDetails(std::move(text)); }

}  // namespace

AuthCubit::AuthCubit(std::shared_ptr<AuthRepository> repository)
    : HydratedCubit("AuthCubit", AuthState{}), repository_(std::move(repository)) {
  // Restoring comes first so that the subscription and the status check build their copyWith calls
  // on the restored user.
  hydrate();
  initializeAuthState();
}

AuthCubit::~AuthCubit() = default;

void AuthCubit::emitIfOpen(AuthState next) {
  // Work that ends after close has no one left to tell.
  if (!isClosed()) emit(std::move(next));
}

void AuthCubit::initializeAuthState() {
  // Cancelling first keeps a repeated call from leaving two listeners on the stream.
  authSubscription_.cancel();
  authSubscription_ = repository_->authStateChanges().listen(
      [this](const User& user) { onAuthStateChanged(user); },
      [this](std::exception_ptr e) {
        kLog.info("Auth state change error: " + foundation::errorText(e));
        // A stream error marks the current user wrapper as failed instead of replacing the user.
        emitIfOpen(
            state().copyWith({.user = state().user.toError(message("Authentication state error: " +
                                                                   foundation::errorText(e)))}));
      });
  foundation::detach(checkAuthStatus(), "AuthCubit.checkAuthStatus", "AuthCubit");
}

QCoro::Task<void> AuthCubit::checkAuthStatus() {
  auto alive = aliveToken();
  std::exception_ptr error;
  try {
    auto ask = repository_->getCurrentUser();
    User user = co_await std::move(ask);
    // If the cubit went away during the await, the expired token ends the coroutine without an
    // emit.
    if (alive.expired()) co_return;
    if (!user.isAnonymous()) {
      emitIfOpen(state().copyWith({.user = state().user.toSuccess(user)}));
    } else {
      // Anonymous becomes an initial state, not success, so isAuthenticated stays false.
      emitIfOpen(state().copyWith({.user = wrapInitial(User::anonymous())}));
    }
  } catch (...) {
    // The error is kept and handled after the try, so the same alive check guards failure as
    // guards success.
    error = std::current_exception();
  }
  if (!error || alive.expired()) co_return;
  emitIfOpen(state().copyWith(
      {.user = state().user.toError(message("Failed to check authentication status"))}));
  Observability::report(error, std::nullopt, foundation::Json{{"operation", "check_auth_status"}});
}

void AuthCubit::onAuthStateChanged(const User& user) {
  if (!user.isAnonymous()) {
    emitIfOpen(state().copyWith({.user = state().user.toSuccess(user)}));
    foundation::detach(Observability::setUser(user.id, user.email), "Observability.setUser");
    Observability::note("User authenticated", "auth");
  } else {
    emitIfOpen(state().copyWith({.user = wrapInitial<User>()}));
    foundation::detach(Observability::clearUser(), "Observability.clearUser");
    Observability::note("User signed out", "auth");
  }
}

QCoro::Task<void> AuthCubit::signInWithGitHub() {
  auto alive = aliveToken();
  // Loading comes first, so AuthSideEffects sees isAuthenticating turn true and drops
  // always-on-top while the sign-in runs.
  emitIfOpen(state().copyWith({.user = state().user.toLoading()}));
  Observability::note("Initiating GitHub sign-in", "auth");
  std::exception_ptr error;
  try {
    auto signIn = repository_->signInWithGitHub();
    User user = co_await std::move(signIn);
    if (alive.expired()) co_return;
    if (!user.isAnonymous()) {
      emitIfOpen(state().copyWith({.user = state().user.toSuccess(user)}));
      Observability::note("GitHub sign-in successful", "auth");
    } else {
      // An anonymous result means nobody signed in. It ends the loading state as an error that
      // carries the anonymous user.
      emitIfOpen(state().copyWith(
          {.user = wrapError(User::anonymous(), message("GitHub sign in was cancelled or "
                                                        "failed"))}));
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!error || alive.expired()) co_return;
  emitIfOpen(state().copyWith(
      {.user = wrapError(User::anonymous(), message("Failed to sign in with GitHub: " +
                                                    foundation::errorText(error)))}));
  Observability::report(error, std::nullopt, foundation::Json{{"operation", "github_signin"}});
  Observability::note("GitHub sign-in failed", "auth", ObservabilityLevel::error);
}

QCoro::Task<void> AuthCubit::requestLogout() {
  // Only the flag changes. LogoutSideEffects shows the dialog when it flips to true.
  emitIfOpen(state().copyWith({.logoutRequest = std::optional<bool>(true)}));
  co_return;
}

QCoro::Task<void> AuthCubit::cancelLogout() {
  // Flipping to false also fires the confirmation listener, which then returns without a dialog.
  emitIfOpen(state().copyWith({.logoutRequest = std::optional<bool>(false)}));
  co_return;
}

QCoro::Task<void> AuthCubit::signOut() {
  auto alive = aliveToken();
  emitIfOpen(state().copyWith({.logoutResult = state().logoutResult.toLoading()}));
  std::exception_ptr error;
  try {
    auto out = repository_->signOut();
    co_await std::move(out);
    if (alive.expired()) co_return;
    // Success fires LogoutSideEffects' result listener, which replaces the route stack.
    emitIfOpen(state().copyWith({.logoutResult = state().logoutResult.toSuccess(std::nullopt)}));
  } catch (...) {
    error = std::current_exception();
  }
  if (!error || alive.expired()) co_return;
  // The user follows through the sign-in stream, not from here.
  emitIfOpen(state().copyWith({.logoutResult = state().logoutResult.toError(message(
                                   "Failed to sign out: " + foundation::errorText(error)))}));
  Observability::report(error, foundation::stackTraceOf(error),
                        foundation::Json{{"operation", "signout"}});
}

// Resets all three fields. AuthSideEffects calls this for any non-loading state that is not signed
// in.
void AuthCubit::clearState() { emitIfOpen(AuthState::signedOut()); }

void AuthCubit::close() {
  // Cancelled before the base close, so no stream callback arrives once closing starts.
  authSubscription_.cancel();
  HydratedCubit::close();
}

std::optional<AuthState> AuthCubit::fromJson(const foundation::Json& json) {
  try {
    AuthState restored;
    if (auto it = json.find("user"); it != json.end() && !it->is_null())
      restored.user = wrapInitial(UserModel::fromJson(*it).toEntity());
    return restored;
  } catch (...) {
    kLog.info("Error deserializing auth state: " + foundation::errorText(std::current_exception()));
    // One malformed stored user makes the whole restore fail, and the error is only logged.
    return std::nullopt;
  }
}

std::optional<foundation::Json> AuthCubit::toJson(const AuthState& state) {
  try {
    const auto& user = state.user.value();
    // Only the user is written, as null when the wrapper holds none. The logout fields are never
    // persisted.
    return foundation::Json{
        {"user", user ? UserModel::fromEntity(*user).toJson() : foundation::Json(nullptr)}};
  } catch (...) {
    kLog.info("Error serializing auth state: " + foundation::errorText(std::current_exception()));
    return std::nullopt;
  }
}

}  // namespace corvane
