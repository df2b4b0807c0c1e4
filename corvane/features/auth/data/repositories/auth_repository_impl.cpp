/*
 * Adapts the data source's optional user models to domain Users, mapping an absent model to
 * User::anonymous(). The stream and both user-returning calls therefore yield a User even when
 * nobody is signed in.
 */
#include "corvane/features/auth/data/repositories/auth_repository_impl.h"

namespace corvane {

namespace {
User toUser(const std::optional<UserModel>& model) {
  return model ? model->toEntity() : User::anonymous();
}
}  // namespace

foundation::Stream<User> AuthRepositoryImpl::authStateChanges() {
  return dataSource_->authStateChanges().map(&toUser);
}

QCoro::Task<User> AuthRepositoryImpl::getCurrentUser() {
  auto current = dataSource_->getCurrentUser();
  co_return toUser(co_await std::move(current));
}

QCoro::Task<User> AuthRepositoryImpl::signInWithGitHub() {
  auto signIn = dataSource_->signInWithGitHub();
  co_return toUser(co_await std::move(signIn));
}

QCoro::Task<void> AuthRepositoryImpl::signOut() {
  auto signOut = dataSource_->signOut();
  co_await std::move(signOut);
}

}  // namespace corvane
