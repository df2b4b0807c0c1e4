/*
 * Converts UserSettingsModel to and from the domain record, JSON and text. Each operation expands
 * CORVANE_USER_SETTINGS_FIELDS with a local macro, so every field is handled once per operation.
 * An entry's kind picks both the member type and the read helper, and its jsonAt index fixes the
 * field's place in JSON and text. Reading throws foundation::Exception naming the key on a wrong
 * kind or a missing required value; writing turns times into UTC text and empty optionals into
 * null.
 */
#include "corvane/core/settings/user_settings_model.h"

#include <array>
#include <cmath>
#include <limits>

#include "foundation/errors/exception.h"

namespace corvane {

namespace {

using foundation::Json;

// Every read error goes through here, so the message names the key, as in: UserSettingsModel:
// "theme" is not a text.
[[noreturn]] void bad(const std::string& key, const std::string& what) {
  throw foundation::Exception("UserSettingsModel: \"" + key + "\" " + what);
}

const Json* field(const Json& json, const char* key) {
  auto it = json.find(key);
  // A null value counts as absent, so readers with a fallback use it for null as well.
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

// Any number, truncated toward zero.
std::optional<int> number(const Json& json, const char* key) {
  const Json* v = field(json, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) bad(key, "is not a number");
  // Floats are truncated toward zero (2.9 gives 2, -2.9 gives -2); integers are read as 64-bit.
  const double d = v->is_number_float() ? std::trunc(v->get<double>())
                                        : static_cast<double>(v->get<std::int64_t>());
  // The negated range test also fails a value that compares false both ways; 3000000000 throws
  // instead of wrapping.
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
    bad(key, "is out of range");
  return static_cast<int>(d);
}

// How each kind of field is read from JSON; the fallback stands for a missing or null key
// where the kind has one.
std::string readId(const Json& json, const char* key, const std::string&) {
  const Json* v = field(json, key);
  // The fallback is ignored: a missing, null or non-text value always throws, which makes such a
  // key required.
  if (v == nullptr || !v->is_string()) bad(key, "is missing or not a text");
  return v->get<std::string>();
}

std::string readText(const Json& json, const char* key, const std::string& fallback) {
  const Json* v = field(json, key);
  if (v == nullptr) return fallback;
  if (!v->is_string()) bad(key, "is not a text");
  return v->get<std::string>();
}

bool readFlag(const Json& json, const char* key, bool fallback) {
  const Json* v = field(json, key);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) bad(key, "is not a boolean");
  return v->get<bool>();
}

int readCount(const Json& json, const char* key, int fallback) {
  // Absent or null gives the fallback; a float is truncated like any number.
  return number(json, key).value_or(fallback);
}

std::optional<int> readMaybeCount(const Json& json, const char* key, const std::optional<int>&) {
  return number(json, key);
}

foundation::DateTime readTime(const Json& json, const char* key, const foundation::DateTime&) {
  // The key is required like an id, then its text is parsed by DateTime::parse.
  return foundation::DateTime::parse(readId(json, key, {}));
}

std::optional<foundation::DateTime> readMaybeTime(const Json& json, const char* key,
                                                  const std::optional<foundation::DateTime>&) {
  // Absent or null gives nothing; a present value must be text that parses.
  if (!field(json, key)) return std::nullopt;
  return readTime(json, key, {});
}

std::vector<SourceAppModel> readApps(const Json& json, const char* key,
                                     const std::vector<SourceAppModel>&) {
  std::vector<SourceAppModel> out;
  // Absent or null gives an empty list; each element goes through SourceAppModel::fromJson.
  if (const Json* apps = field(json, key)) {
    if (!apps->is_array()) bad(key, "is not an array");
    for (const auto& app : *apps) out.push_back(SourceAppModel::fromJson(app));
  }
  return out;
}

std::map<std::string, std::string> readShortcuts(const Json& json, const char* key,
                                                 const std::map<std::string, std::string>&) {
  std::map<std::string, std::string> out;
  if (const Json* s = field(json, key)) {
    if (!s->is_object()) bad(key, "is not an object");
    for (const auto& [k, v] : s->items()) {
      // One non-text value rejects the whole map rather than being skipped.
      if (!v.is_string()) bad(key, "holds a value that is not a text");
      out[k] = v.get<std::string>();
    }
  }
  return out;
}

// How each type of field is written to JSON: times in UTC.
template <typename T>
Json jsonValue(const T& v) {
  // Json's own constructor handles plain values; the non-template overloads below win for times,
  // maps and applications.
  return Json(v);
}
Json jsonValue(const foundation::DateTime& t) { return t.toUtc().toIso8601String(); }
template <typename T>
Json jsonValue(const std::optional<T>& v) {
  // An empty optional becomes null, which field() reads back as absent.
  return v ? jsonValue(*v) : Json(nullptr);
}
Json jsonValue(const std::map<std::string, std::string>& map) {
  Json j = Json::object();
  for (const auto& [k, v] : map) j[k] = v;
  return j;
}
Json jsonValue(const std::vector<SourceAppModel>& apps) {
  Json j = Json::array();
  for (const auto& app : apps) j.push_back(app.toJson());
  return j;
}

// Between the record's and the model's field types: only the applications differ.
template <typename T>
const T& converted(const T& v) {
  return v;
}
std::vector<SourceAppModel> converted(const std::vector<SourceApp>& apps) {
  std::vector<SourceAppModel> out;
  out.reserve(apps.size());
  for (const auto& app : apps) out.push_back(SourceAppModel::fromEntity(app));
  return out;
}
std::vector<SourceApp> converted(const std::vector<SourceAppModel>& models) {
  std::vector<SourceApp> out;
  out.reserve(models.size());
  for (const auto& m : models) out.push_back(m.toEntity());
  return out;
}

std::string settingsValueText(const std::vector<SourceAppModel>& apps) {
  std::string out = "[";
  for (std::size_t i = 0; i < apps.size(); ++i) {
    if (i > 0) out += ", ";
    // Only bundle id and name are shown: one application gives "[SourceAppModel(bundleId: a, name:
    // A)]", and none gives "[]".
    out += "SourceAppModel(bundleId: " + apps[i].bundleId + ", name: " + apps[i].name + ")";
  }
  return out + "]";
}

}  // namespace

UserSettingsModel UserSettingsModel::fromEntity(const UserSettings& s) {
  UserSettingsModel m;
// Applications become SourceAppModel through converted; every other field is assigned as it is.
#define CORVANE_SETTINGS_FROM(member, ...) m.member = converted(s.member);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_FROM)
#undef CORVANE_SETTINGS_FROM
  return m;
}

UserSettings UserSettingsModel::toEntity() const {
  UserSettings s;
#define CORVANE_SETTINGS_TO(member, ...) s.member = converted(member);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_TO)
#undef CORVANE_SETTINGS_TO
  return s;
}

Json UserSettingsModel::toJson() const {
  // Each field lands at its jsonAt slot, so keys are inserted in that order rather than the
  // macro's; this relies on every jsonAt being a distinct index below kUserSettingsFieldCount.
  std::array<std::pair<const char*, Json>, kUserSettingsFieldCount> inOrder;
#define CORVANE_SETTINGS_JSON(member, kind, key, fallback, change, jsonAt, columnAt) \
  inOrder[jsonAt] = {key, jsonValue(member)};
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_JSON)
#undef CORVANE_SETTINGS_JSON
  Json j = Json::object();
  for (auto& [key, value] : inOrder) j[key] = std::move(value);
  return j;
}

UserSettingsModel UserSettingsModel::fromJson(const Json& json) {
  // This is checked first because the helpers look keys up with find.
  if (!json.is_object()) throw foundation::Exception("UserSettingsModel: JSON is not an object");
  UserSettingsModel m;
#define CORVANE_SETTINGS_READ(member, kind, key, fallback, ...) \
  m.member = read##kind(json, key, fallback);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_READ)
#undef CORVANE_SETTINGS_READ
  return m;
}

bool UserSettingsModel::operator==(const UserSettingsModel& o) const {
#define CORVANE_SETTINGS_SAME(member, ...) &&sameSettingsValue(member, o.member)
  // Expands to true && sameSettingsValue(a, o.a) && ..., stopping at the first field that differs.
  return true CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_SAME);
#undef CORVANE_SETTINGS_SAME
}

std::string UserSettingsModel::toString() const {
  std::array<std::string, kUserSettingsFieldCount> inOrder;
#define CORVANE_SETTINGS_TEXT(member, kind, key, fallback, change, jsonAt, columnAt) \
  inOrder[jsonAt] = #member ": " + settingsValueText(member);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_TEXT)
#undef CORVANE_SETTINGS_TEXT
  std::string out = "UserSettingsModel(";
  for (std::size_t i = 0; i < inOrder.size(); ++i) out += (i > 0 ? ", " : "") + inOrder[i];
  return out + ")";
}

}  // namespace corvane
