/*
 * Turns the backend's user and session JSON into BackendUser and Session values, and writes a
 * session back to its stored JSON form. Lenient helpers read optional text and integer fields,
 * treating a missing or mistyped field as absent or 0. Only the user id and the two tokens are
 * required, and their absence throws BackendException. toJson writes the user's raw JSON, so a
 * stored session reads back through fromJson.
 */
#include "sdk/backend/session.h"

#include "sdk/backend/backend_errors.h"

namespace sdk::backend {

using foundation::Json;

namespace {

std::optional<std::string> optionalText(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::int64_t integer(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end()) return 0;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  // A floating value is truncated, so 3600.9 becomes 3600. Text and other types count as 0.
  if (it->is_number()) return static_cast<std::int64_t>(it->get<double>());
  return 0;
}

Json textOrNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

}  // namespace

BackendUser BackendUser::fromJson(const Json& json) {
  if (!json.is_object() || !json.contains("id") || !json["id"].is_string())
    throw BackendException("The user has no id");
  BackendUser user;
  user.id = json["id"].get<std::string>();
  user.email = optionalText(json, "email");
  user.phone = optionalText(json, "phone");
  if (auto it = json.find("user_metadata"); it != json.end() && it->is_object())
    user.userMetadata = *it;
  user.createdAt = optionalText(json, "created_at");
  user.lastSignInAt = optionalText(json, "last_sign_in_at");
  // raw keeps the whole object, fields not parsed above included; toJson stores it as the
  // session's user.
  user.raw = json;
  return user;
}

Session Session::fromJson(const Json& json, std::int64_t nowSeconds) {
  if (!json.is_object()) throw BackendException("The session is not an object");
  Session session;
  session.accessToken = optionalText(json, "access_token").value_or("");
  session.refreshToken = optionalText(json, "refresh_token").value_or("");
  if (session.accessToken.empty() || session.refreshToken.empty())
    throw BackendException("The session has no access or refresh token");
  session.tokenType = optionalText(json, "token_type").value_or("bearer");
  session.expiresIn = integer(json, "expires_in");
  session.expiresAt = integer(json, "expires_at");
  // An expires_at of 0 or a missing one is derived from expires_in: at nowSeconds 1000 with
  // expires_in 3600, expiresAt becomes 4600.
  if (session.expiresAt == 0) session.expiresAt = nowSeconds + session.expiresIn;
  session.providerToken = optionalText(json, "provider_token");
  session.providerRefreshToken = optionalText(json, "provider_refresh_token");
  // A missing or non-object user leaves user empty. A user object without an id throws, failing
  // the whole session.
  if (auto it = json.find("user"); it != json.end() && it->is_object())
    session.user = BackendUser::fromJson(*it);
  return session;
}

Json Session::toJson() const {
  Json json = Json::object();
  json["access_token"] = accessToken;
  json["expires_in"] = expiresIn;
  json["expires_at"] = expiresAt;
  json["refresh_token"] = refreshToken;
  json["token_type"] = tokenType;
  // Absent provider tokens are stored as JSON null, which optionalText reads back as absent.
  json["provider_token"] = textOrNull(providerToken);
  json["provider_refresh_token"] = textOrNull(providerRefreshToken);
  json["user"] = user ? user->raw : Json();
  return json;
}

}  // namespace sdk::backend
