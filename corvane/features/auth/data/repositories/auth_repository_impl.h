#pragma once

#include <memory>

#include "corvane/core/domain/auth_repository.h"
#include "corvane/features/auth/data/datasources/auth_data_source.h"

namespace corvane {

// AuthRepository over the data source: no user model becomes the anonymous user.
class AuthRepositoryImpl : public AuthRepository {
 public:
  explicit AuthRepositoryImpl(std::shared_ptr<AuthDataSource> dataSource)
      : dataSource_(std::move(dataSource)) {}

  foundation::Stream<User> authStateChanges() override;
  QCoro::Task<User> getCurrentUser() override;
  QCoro::Task<User> signInWithGitHub() override;
  QCoro::Task<void> signOut() override;

 private:
  std::shared_ptr<AuthDataSource> dataSource_;
};

}  // namespace corvane
