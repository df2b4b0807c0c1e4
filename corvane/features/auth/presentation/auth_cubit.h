#pragma once

#include <memory>

#include "corvane/core/domain/auth_repository.h"
#include "corvane/features/auth/presentation/auth_state.h"
#include "foundation/bloc/hydrated_cubit.h"

namespace corvane {

// Who is signed in, the GitHub sign-in and the sign-out with its confirmation.
// Persisted under "AuthCubit" (the user only; a restored user counts as
// signed in only once the backend confirms it). UI thread only.
class AuthCubit : public foundation::HydratedCubit<AuthState> {
 public:
  explicit AuthCubit(std::shared_ptr<AuthRepository> repository);
  ~AuthCubit() override;

  QCoro::Task<void> checkAuthStatus();
  QCoro::Task<void> signInWithGitHub();
  QCoro::Task<void> requestLogout();
  QCoro::Task<void> cancelLogout();
  QCoro::Task<void> signOut();
  void clearState();
  void close() override;

  std::optional<AuthState> fromJson(const foundation::Json& json) override;
  std::optional<foundation::Json> toJson(const AuthState& state) override;

 private:
  void initializeAuthState();
  void onAuthStateChanged(const User& user);
  void emitIfOpen(AuthState next);

  std::shared_ptr<AuthRepository> repository_;
  foundation::Subscription authSubscription_;
};

}  // namespace corvane
