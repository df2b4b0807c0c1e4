/*
 * Implements the settings record's copy, equality, hash and text form. Each one expands
 * CORVANE_USER_SETTINGS_FIELDS with its own per-field macro, so it covers every listed field in
 * list order. The local hashOf overloads turn each kind of field into a size_t, and mix folds
 * those values into one seed.
 */
#include "corvane/core/domain/user_settings.h"

namespace corvane {

namespace {

void mix(std::size_t& seed, std::size_t value) {
  // The shifts feed the running seed back into each step, so the same values mixed in a different
  // order give a different result.
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t hashOf(const std::string& v) { return std::hash<std::string>()(v); }
std::size_t hashOf(bool v) { return v ? 1 : 0; }
std::size_t hashOf(int v) { return static_cast<std::size_t>(v); }
std::size_t hashOf(const foundation::DateTime& v) {
  return static_cast<std::size_t>(v.microsecondsSinceEpoch());
}
template <typename T>
std::size_t hashOf(const std::optional<T>& v) {
  // An absent value hashes to 0 and a present one to hash*31+1, so a present 0 gives 1 and stays
  // apart from absent.
  return v ? hashOf(*v) * 31 + 1 : 0;
}
std::size_t hashOf(const std::vector<SourceApp>& apps) {
  std::size_t seed = apps.size();
  for (const auto& app : apps) {
    mix(seed, hashOf(app.bundleId));
    mix(seed, hashOf(app.name));
    // Only the icon's length enters the hash, plus one so an empty icon (1) differs from none (0).
    // Equal-length icons hash alike, and equality still tells them apart.
    mix(seed, app.icon ? app.icon->size() + 1 : 0);
  }
  return seed;
}
std::size_t hashOf(const std::map<std::string, std::string>& map) {
  std::size_t seed = map.size();
  for (const auto& [k, v] : map) {
    mix(seed, hashOf(k));
    mix(seed, hashOf(v));
  }
  return seed;
}

}  // namespace

UserSettings UserSettings::initial(const std::string& userId, const foundation::Clock& clock) {
  UserSettings s;
  s.userId = userId;
  s.theme = SettingsDefaults::kTheme;
  // A new record binds only the window shortcut; the incognito default is not stored in it.
  s.shortcuts = {{"toggle_window", kDefaultToggleWindowShortcut}};
  s.createdAt = clock.now().toUtc();
  // now() is read a second time, so updatedAt can be later than createdAt by the time between the
  // two calls.
  s.updatedAt = clock.now().toUtc();
  return s;
}

UserSettings UserSettings::copyWith(const UserSettingsChanges& c) const {
  UserSettings out = *this;
// Each field's change kind picks its step. keep emits nothing, so the field is never touched. set
// copies the optional's value when one is present. clear calls the given function and stores its
// result, so a function that yields nothing empties the field.
#define CORVANE_SETTINGS_COPY_keep(member)
#define CORVANE_SETTINGS_COPY_set(member) \
  if (c.member) out.member = *c.member;
#define CORVANE_SETTINGS_COPY_clear(member) \
  if (c.member) out.member = c.member();
#define CORVANE_SETTINGS_COPY(member, kind, key, fallback, change, ...) \
  CORVANE_SETTINGS_COPY_##change(member)
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_COPY)
#undef CORVANE_SETTINGS_COPY
#undef CORVANE_SETTINGS_COPY_clear
#undef CORVANE_SETTINGS_COPY_set
#undef CORVANE_SETTINGS_COPY_keep
  return out;
}

bool UserSettings::operator==(const UserSettings& o) const {
#define CORVANE_SETTINGS_SAME(member, ...) &&sameSettingsValue(member, o.member)
  // Starting from true, each field appends "&& sameSettingsValue(...)", so the check stops at the
  // first field that differs.
  return true CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_SAME);
#undef CORVANE_SETTINGS_SAME
}

std::size_t UserSettings::hash() const {
  std::size_t seed = 0;
#define CORVANE_SETTINGS_HASH(member, ...) mix(seed, hashOf(member));
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_HASH)
#undef CORVANE_SETTINGS_HASH
  return seed;
}

std::string settingsValueText(const std::vector<SourceApp>& apps) {
  std::string out = "[";
  for (std::size_t i = 0; i < apps.size(); ++i) {
    // Entries are joined by ", ", giving "[a, b]" for two apps and "[]" for none.
    if (i > 0) out += ", ";
    out += apps[i].toString();
  }
  return out + "]";
}

std::string settingsValueText(const std::map<std::string, std::string>& map) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : map) {
    if (!first) out += ", ";
    first = false;
    out += k + ": " + v;
  }
  return out + "}";
}

std::string settingsValueText(const std::optional<int>& value) {
  return value ? std::to_string(*value) : "null";
}

std::string settingsValueText(const std::optional<foundation::DateTime>& value) {
  return value ? value->toIso8601String() : "null";
}

std::string UserSettings::toString() const {
  std::string out = "UserSettings(";
  const char* separator = "";
// #member gives the field's name as its label, and separator is empty only before the first field.
#define CORVANE_SETTINGS_TEXT(member, ...)                                  \
  out += std::string(separator) + #member ": " + settingsValueText(member); \
  separator = ", ";
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_TEXT)
#undef CORVANE_SETTINGS_TEXT
  return out + ")";
}

}  // namespace corvane
