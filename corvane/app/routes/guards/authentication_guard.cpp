#include "corvane/app/routes/guards/authentication_guard.h"

#include "corvane/app/routes/stack_router.h"
#include "corvane/features/auth/domain/repositories/auth_repository.h"
#include "foundation/di/service_locator.h"

namespace corvane {

namespace {
QCoro::Task<bool> repositorySignedIn(std::shared_ptr<AuthRepository> repository) {
  auto current = repository->getCurrentUser();
  const User user = co_await std::move(current);
  co_return !user.isAnonymous();
}
}  // namespace

AuthenticationGuard::AuthenticationGuard(SignedInCheck isSignedIn)
    : isSignedIn_(std::move(isSignedIn)) {}

std::shared_ptr<AuthenticationGuard> AuthenticationGuard::fromRepository(
    std::shared_ptr<AuthRepository> repository) {
  return std::make_shared<AuthenticationGuard>(
      [repository] { return repositorySignedIn(repository); });
}

std::shared_ptr<AuthenticationGuard> AuthenticationGuard::fromLocator() {
  return std::make_shared<AuthenticationGuard>(
      [] { return repositorySignedIn(foundation::getIt().get<AuthRepository>()); });
}

QCoro::Task<void> AuthenticationGuard::onNavigation(NavigationResolver& resolver,
                                                    StackRouter& router) {
  auto check = isSignedIn_();
  const bool signedIn = co_await std::move(check);
  if (signedIn) {
    resolver.next(true);
    co_return;
  }
  auto toLogin = router.navigate(LoginRoute());
  co_await std::move(toLogin);
  resolver.next(false);
}

}  // namespace corvane
