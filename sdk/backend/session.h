#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/json/json.h"

namespace sdk::backend {

// The backend's user as it sends it; `raw` keeps every field for the stored session. Values:
// any thread.
struct BackendUser {
  std::string id;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  foundation::Json userMetadata = foundation::Json::object();
  std::optional<std::string> createdAt;
  std::optional<std::string> lastSignInAt;
  foundation::Json raw = foundation::Json::object();

  // Throws BackendException when "id" is missing or not text.
  static BackendUser fromJson(const foundation::Json& json);
};

struct Session {
  std::string accessToken;
  std::string tokenType = "bearer";
  std::int64_t expiresIn = 0;
  std::int64_t expiresAt = 0;  // epoch seconds
  std::string refreshToken;
  std::optional<std::string> providerToken;
  std::optional<std::string> providerRefreshToken;
  std::optional<BackendUser> user;

  // A token reply or a stored session; `nowSeconds` fills "expires_at" when only "expires_in"
  // came. Throws BackendException without an access or refresh token.
  static Session fromJson(const foundation::Json& json, std::int64_t nowSeconds);
  // The stored form: access_token, expires_in, expires_at, refresh_token, token_type,
  // provider_token, provider_refresh_token, user.
  foundation::Json toJson() const;
};

}  // namespace sdk::backend
