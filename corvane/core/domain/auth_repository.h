#pragma once

#include <qcoro/qcorotask.h>

#include "corvane/core/domain/user.h"
#include "foundation/stream/stream.h"

namespace corvane {

// Who is signed in; never an absent user (the anonymous user stands for none).
// UI thread only.
class AuthRepository {
 public:
  virtual ~AuthRepository() = default;

  // One value per change of the signed-in user; a new listener gets the
  // latest value first.
  virtual foundation::Stream<User> authStateChanges() = 0;
  virtual QCoro::Task<User> getCurrentUser() = 0;
  // The user who signed in, or the anonymous user when refused, cancelled or
  // timed out. Fails with AuthenticationException, or with
  // SignInUnavailableException in a build without a backend.
  virtual QCoro::Task<User> signInWithGitHub() = 0;
  // Fails with AuthenticationException.
  virtual QCoro::Task<void> signOut() = 0;
};

}  // namespace corvane
