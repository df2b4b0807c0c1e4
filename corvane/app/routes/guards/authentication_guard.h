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
  // Whether this build has a sign-in at all.
  using SignInAvailable = std::function<bool()>;

  // Without signInAvailable the build is taken to have a sign-in.
  explicit AuthenticationGuard(SignedInCheck isSignedIn, SignInAvailable signInAvailable = {});
  // Signed in = the locator's AuthCubit holds an authenticated user, asked at each check; a
  // sign-in is available when the locator's backend client is on.
  static std::shared_ptr<AuthenticationGuard> fromLocator();

  // The same guard for a page that a build without sign-in opens to the signed-out user: there
  // no one can ever sign in, and what the page undoes would be one way.
  std::shared_ptr<AuthenticationGuard> openWithoutSignIn() const;

  QCoro::Task<void> onNavigation(NavigationResolver& resolver, StackRouter& router) override;

 private:
  SignedInCheck isSignedIn_;
  SignInAvailable signInAvailable_;
  bool openWithoutSignIn_ = false;
};

}  // namespace corvane
