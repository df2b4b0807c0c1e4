#pragma once

#include <functional>
#include <memory>

#include "corvane/core/routing/route_config.h"

namespace corvane {

// Keeps a signed-out user away from the pages that need an account: the
// navigation is refused and the login page shown instead. Errors of the
// check or of the navigation end that navigation. UI thread only.
class AuthenticationGuard : public RouteGuard {
 public:
  using SignedInCheck = std::function<QCoro::Task<bool>()>;

  explicit AuthenticationGuard(SignedInCheck isSignedIn);
  // Signed in = the locator's AuthCubit holds an authenticated user, asked at each check.
  static std::shared_ptr<AuthenticationGuard> fromLocator();

  QCoro::Task<void> onNavigation(NavigationResolver& resolver, StackRouter& router) override;

 private:
  SignedInCheck isSignedIn_;
};

}  // namespace corvane
