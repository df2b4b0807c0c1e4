/*
 * Converts the signed-in user between three forms: JSON, the backend's user record and the domain
 * User. fromJson checks each field's type and throws UserModelFormatError on the first bad one.
 * toJson writes every key, so its output reads back through fromJson. The backend conversion takes
 * the display name from the user metadata and parses times leniently.
 */
#include "corvane/features/auth/data/models/user_model.h"

namespace corvane {

using foundation::DateTime;
using foundation::Json;

namespace {

// Absent and null both give no value, and any other non-string throws with the key named, so
// {"email": 5} fails with "email is not text".
std::optional<std::string> optionalText(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw UserModelFormatError(std::string(key) + " is not text");
  return it->get<std::string>();
}

// A present time must parse. Unlike in fromSupabaseUser, a bad one throws instead of being
// dropped.
std::optional<DateTime> optionalTime(const Json& json, const char* key) {
  const auto text = optionalText(json, key);
  if (!text) return std::nullopt;
  const auto parsed = DateTime::tryParse(*text);
  if (!parsed) throw UserModelFormatError(std::string(key) + " is not an ISO-8601 time");
  return parsed;
}

Json textOrNull(const std::optional<std::string>& v) { return v ? Json(*v) : Json(); }

}  // namespace

// Absent values become null rather than missing keys, and fromJson reads null back as absent.
Json UserModel::toJson() const {
  return Json{{"id", id},
              {"email", textOrNull(email)},
              {"display_name", textOrNull(displayName)},
              {"phone", textOrNull(phone)},
              {"user_metadata", metadata ? *metadata : Json()},
              {"created_at", createdAt ? Json(createdAt->toIso8601String()) : Json()},
              {"last_sign_in_at", lastSignInAt ? Json(lastSignInAt->toIso8601String()) : Json()}};
}

UserModel UserModel::fromJson(const Json& json) {
  if (!json.is_object() || !json.contains("id") || !json["id"].is_string())
    throw UserModelFormatError("id is missing or not text");
  UserModel model;
  model.id = json["id"].get<std::string>();
  model.email = optionalText(json, "email");
  model.displayName = optionalText(json, "display_name");
  model.phone = optionalText(json, "phone");
  // Null metadata counts as absent. Anything present must be an object, so a string or an array
  // throws.
  if (auto it = json.find("user_metadata"); it != json.end() && !it->is_null()) {
    if (!it->is_object()) throw UserModelFormatError("user_metadata is not an object");
    model.metadata = *it;
  }
  model.createdAt = optionalTime(json, "created_at");
  model.lastSignInAt = optionalTime(json, "last_sign_in_at");
  return model;
}

UserModel UserModel::fromSupabaseUser(const sdk::backend::BackendUser& user) {
  UserModel model;
  model.id = user.id;
  model.email = user.email;
  model.phone = user.phone;
  model.metadata = user.userMetadata;
  // "full_name" wins. "name" is tried only when "full_name" is absent or null, and a non-text
  // value in either throws.
  model.displayName = optionalText(user.userMetadata, "full_name");
  if (!model.displayName) model.displayName = optionalText(user.userMetadata, "name");
  // A time that does not parse is left absent instead of throwing.
  if (user.createdAt) model.createdAt = DateTime::tryParse(*user.createdAt);
  if (user.lastSignInAt) model.lastSignInAt = DateTime::tryParse(*user.lastSignInAt);
  return model;
}

User UserModel::toEntity() const {
  return User{id, email, displayName, phone, metadata, createdAt, lastSignInAt};
}

UserModel UserModel::fromEntity(const User& user) {
  // Positional aggregate initialisation, so this order must follow UserModel's field order.
  return UserModel{user.id,       user.email,     user.displayName, user.phone,
                   user.metadata, user.createdAt, user.lastSignInAt};
}

}  // namespace corvane
