/*
 * Gates routes on an asynchronous signed-in check that runs on every navigation. The guard either
 * lets the navigation through, or awaits a push of the login route and then refuses the original
 * one. A copy made by openWithoutSignIn skips the check entirely when the build reports that it
 * has no sign-in.
 */
#include "corvane/app/routes/guards/authentication_guard.h"

#include "corvane/core/network/backend_setup.h"
#include "corvane/core/routing/stack_router.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "foundation/di/service_locator.h"

namespace corvane {

AuthenticationGuard::AuthenticationGuard(SignedInCheck isSignedIn, SignInAvailable signInAvailable)
    : isSignedIn_(std::move(isSignedIn)), signInAvailable_(std::move(signInAvailable)) {}

std::shared_ptr<AuthenticationGuard> AuthenticationGuard::fromLocator() {
  return std::make_shared<AuthenticationGuard>(
      []() -> QCoro::Task<bool> {
        // The locator is asked at each check rather than when the guard is built, so the
        // AuthCubit's current state is read each time.
        co_return foundation::getIt().get<AuthCubit>()->state().isAuthenticated();
      },
      &backendConfigured);
}

std::shared_ptr<AuthenticationGuard> AuthenticationGuard::openWithoutSignIn() const {
  // The copy shares both functions and differs only in the flag, so the guard it was made from
  // keeps checking as before.
  auto guard = std::make_shared<AuthenticationGuard>(isSignedIn_, signInAvailable_);
  guard->openWithoutSignIn_ = true;
  return guard;
}

QCoro::Task<void> AuthenticationGuard::onNavigation(NavigationResolver& resolver,
                                                    StackRouter& router) {
  // An empty signInAvailable_ makes this condition false, so the signed-in check runs as if the
  // build had a sign-in.
  if (openWithoutSignIn_ && signInAvailable_ && !signInAvailable_()) {
    resolver.next(true);
    co_return;
  }
  auto check = isSignedIn_();
  const bool signedIn = co_await std::move(check);
  if (signedIn) {
    resolver.next(true);
    co_return;
  }
  // The login navigation is awaited before the original one is refused. An exception from it, or
  // from the check, leaves before resolver.next is called.
  auto toLogin = router.navigate(LoginRoute());
  co_await std::move(toLogin);
  resolver.next(false);
}

}  // namespace corvane
