/*
 * Derives the sign-in flags the UI reads from an AuthState, and builds changed copies of it.
 */
#include "corvane/features/auth/presentation/auth_state.h"

#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog = foundation::Log::unnamed("auth");

}  // namespace

AuthState AuthState::copyWith(Changes c) const {
  // Each outer optional means "change this". For logoutRequest, that lets a change set the field
  // back to none, because the inner value may itself be nullopt.
  return AuthState{c.logoutRequest ? *c.logoutRequest : logoutRequest,
                   c.logoutResult ? std::move(*c.logoutResult) : logoutResult,
                   c.user ? std::move(*c.user) : user};
}

bool AuthState::isAuthenticated() const {
  const auto& value = user.value();
  // Without the user's e-mail: no log line carries it.
  kLog.info(std::string("user.hasData: ") + (value ? "true" : "false") + ", user.isSuccess: " +
            (user.isSuccess() ? "true" : "false") + ", userId: " + (value ? value->id : "null"));
  // A restored user is wrapped as initial, fails the success test and so is not signed in.
  return value && user.isSuccess() && !value->isAnonymous();
}

std::optional<std::string> AuthState::errorMessage() const {
  if (!user.error()) return std::nullopt;
  return user.error()->message();
}

AuthState AuthState::signedOut() {
  return AuthState{std::nullopt, Progress(), wrapInitial(User::anonymous())};
}

}  // namespace corvane
