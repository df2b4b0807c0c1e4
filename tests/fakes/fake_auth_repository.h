#pragma once

#include <functional>
#include <optional>
#include <string>

#include "corvane/core/domain/auth_repository.h"
#include "corvane/core/errors/exceptions.h"
#include "foundation/stream/stream_controller.h"

namespace test_fakes {

// A scripted sign-in: `setUser` moves the auth stream; the calls answer what
// the fields say.
class FakeAuthRepository : public corvane::AuthRepository {
 public:
  FakeAuthRepository() : users_(corvane::User::anonymous()) {}

  corvane::User current = corvane::User::anonymous();
  // When set, signInWithGitHub answers this user (and moves the stream).
  std::optional<corvane::User> signInResult;
  std::optional<std::string> signInError;
  bool signInUnavailable = false;  // as a build without a backend answers
  std::optional<std::string> signOutError;
  // Runs inside signInWithGitHub before it answers (to observe the "waiting" state).
  std::function<QCoro::Task<void>()> duringSignIn;
  int signInCalls = 0;
  int signOutCalls = 0;

  void setUser(const corvane::User& user) {
    current = user;
    users_.add(user);
  }
  void addError(std::exception_ptr e) { users_.addError(e); }

  foundation::Stream<corvane::User> authStateChanges() override { return users_.stream(); }
  QCoro::Task<corvane::User> getCurrentUser() override {
    // A copy: QCoro 0.8 moves from an lvalue named in co_return.
    corvane::User user = current;
    co_return user;
  }
  QCoro::Task<corvane::User> signInWithGitHub() override {
    ++signInCalls;
    if (duringSignIn) {
      auto wait = duringSignIn();
      co_await std::move(wait);
    }
    if (signInUnavailable) throw corvane::SignInUnavailableException();
    if (signInError) throw corvane::AuthenticationException(*signInError);
    if (!signInResult) co_return corvane::User::anonymous();
    corvane::User user = *signInResult;
    setUser(user);
    co_return user;
  }
  QCoro::Task<void> signOut() override {
    ++signOutCalls;
    if (signOutError) throw corvane::AuthenticationException(*signOutError);
    setUser(corvane::User::anonymous());
    co_return;
  }

 private:
  foundation::ReplayStreamController<corvane::User> users_;
};

}  // namespace test_fakes
