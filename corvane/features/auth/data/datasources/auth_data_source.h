#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "corvane/features/auth/data/models/user_model.h"
#include "foundation/stream/stream.h"

namespace corvane {

// The sign-in over the backend's authentication, in UserModels (nothing = nobody signed in).
// UI thread only.
class AuthDataSource {
 public:
  virtual ~AuthDataSource() = default;
  virtual foundation::Stream<std::optional<UserModel>> authStateChanges() = 0;
  virtual QCoro::Task<std::optional<UserModel>> getCurrentUser() = 0;
  // Fails with AuthenticationException when the local session could not be dropped.
  virtual QCoro::Task<void> signOut() = 0;
  // The user who signed in, or nothing when refused, cancelled or timed out; fails with
  // AuthenticationException, or SignInUnavailableException without a backend.
  virtual QCoro::Task<std::optional<UserModel>> signInWithGitHub() = 0;
};

}  // namespace corvane
