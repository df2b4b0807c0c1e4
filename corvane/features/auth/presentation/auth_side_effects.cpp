/*
 * Reacts to sign-in state changes with three effects: the window's always-on-top flag, the
 * feedback service's user metadata, and a reset of AuthCubit when nobody is signed in.
 */
#include "corvane/features/auth/presentation/auth_side_effects.h"

#include "corvane/core/services/window_controller/window_controller_safe.h"
#include "foundation/async/detach.h"

namespace corvane {

namespace {

// Holds the controller for as long as the deferred call runs.
QCoro::Task<void> setAfterFrame(std::shared_ptr<WindowController> window, bool alwaysOnTop) {
  // The shared_ptr parameter lives in the coroutine frame, so the controller stays alive until
  // this finishes even if the caller's copy is gone.
  auto set = corvane::setSafeAlwaysOnTop(*window, alwaysOnTop);
  co_await std::move(set);
}

}  // namespace

AuthSideEffects::AuthSideEffects(std::shared_ptr<WindowController> window,
                                 std::shared_ptr<FeedbackService> feedback)
    : window_(std::move(window)), feedback_(std::move(feedback)) {}

bool AuthSideEffects::listenWhen(const AuthState& previous, const AuthState& next) {
  return previous.isAuthenticating() != next.isAuthenticating() ||
         previous.isAuthenticated() != next.isAuthenticated();
}

QCoro::Task<void> AuthSideEffects::listener(AuthCubit& cubit, AuthState state) {
  if (state.user.isLoading()) {
    // Loading returns early, so the window stays off top until a non-loading state arrives.
    setSafeAlwaysOnTop(false);
    co_return;
  }
  const bool authenticated = state.isAuthenticated();
  if (authenticated && state.user.value()) {
    const User& user = *state.user.value();
    auto set = feedback_->setMetadata(foundation::Json{
        {"userId", user.id}, {"userEmail", user.email ? foundation::Json(*user.email) : nullptr}});
    co_await std::move(set);
  }
  if (!authenticated) {
    // clearState emits a state that is neither loading nor signed in, so listenWhen finds no
    // change from this one and the listener does not run again.
    cubit.clearState();
    auto clear = feedback_->clearMetadata();
    co_await std::move(clear);
  }
  setSafeAlwaysOnTop(true);
}

void AuthSideEffects::setSafeAlwaysOnTop(bool alwaysOnTop) {
  foundation::detach(setAfterFrame(window_, alwaysOnTop), "AuthSideEffects.setSafeAlwaysOnTop");
}

}  // namespace corvane
