#pragma once

#include <optional>
#include <string>

#include "corvane/core/domain/user.h"
#include "foundation/errors/exception.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"
#include "sdk/backend/session.h"

namespace corvane {

// The signed-in user's JSON form ("id", "email", "display_name", "phone", "user_metadata",
// "created_at", "last_sign_in_at"); also the "user" of the persisted sign-in state.
struct UserModel {
  std::string id;
  std::optional<std::string> email;
  std::optional<std::string> displayName;
  std::optional<std::string> phone;
  std::optional<foundation::Json> metadata;
  std::optional<foundation::DateTime> createdAt;
  std::optional<foundation::DateTime> lastSignInAt;

  // All seven keys in order; absent values as null; times as held.
  foundation::Json toJson() const;
  // Throws UserModelFormatError for a missing or non-text id or a malformed value.
  static UserModel fromJson(const foundation::Json& json);
  // Display name: the metadata's "full_name", else its "name" (a present one must be text).
  static UserModel fromSupabaseUser(const sdk::backend::BackendUser& user);

  User toEntity() const;
  static UserModel fromEntity(const User& user);

  bool operator==(const UserModel&) const = default;
};

class UserModelFormatError : public foundation::Exception {
 public:
  explicit UserModelFormatError(const std::string& message)
      : Exception(message, "UserModelFormatError -> " + message) {}
};

}  // namespace corvane
