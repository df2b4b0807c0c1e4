#pragma once

#include <optional>
#include <string>
#include <variant>

#include "corvane/core/domain/user.h"
#include "corvane/core/errors/value_wrapper.h"

namespace corvane {

// The progress of an operation that gives no value.
using Progress = ValueWrapper<std::monostate>;

// What AuthCubit holds. Immutable; compared by value.
struct AuthState {
  std::optional<bool> logoutRequest;
  Progress logoutResult;
  ValueWrapper<User> user;

  struct Changes {
    std::optional<std::optional<bool>> logoutRequest{};
    std::optional<Progress> logoutResult{};
    std::optional<ValueWrapper<User>> user{};
  };
  AuthState copyWith(Changes changes) const;

  // Signed in: a user who is not the anonymous one, confirmed (success).
  // Every evaluation writes one log line.
  bool isAuthenticated() const;
  bool isAuthenticating() const { return user.isLoading(); }
  bool hasError() const { return user.isError(); }
  std::optional<std::string> errorMessage() const;

  // What clearState sets: nobody signed in, nothing pending.
  static AuthState signedOut();

  bool operator==(const AuthState&) const = default;
};

}  // namespace corvane
