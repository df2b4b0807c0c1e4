/*
 * The user record passed around by the sign-in code, with one shared anonymous instance that
 * stands for nobody signed in.
 */
#pragma once

#include <optional>
#include <string>

#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The signed-in user, or the signed-out user whose id is "anonymous".
struct User {
  std::string id;
  std::optional<std::string> email;
  std::optional<std::string> displayName;
  std::optional<std::string> phone;
  std::optional<foundation::Json> metadata;
  std::optional<foundation::DateTime> createdAt;
  std::optional<foundation::DateTime> lastSignInAt;

  static constexpr const char* kAnonymousId = "anonymous";
  static const User& anonymous() {
    static const User user{kAnonymousId, {}, {}, {}, {}, {}, {}};
    return user;
  }
  // Only the id is checked, so an "anonymous" user with other fields set counts here but is not ==
  // anonymous().
  bool isAnonymous() const { return id == kAnonymousId; }

  bool operator==(const User&) const = default;
};

}  // namespace corvane
