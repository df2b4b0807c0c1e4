#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/domain/field_order.h"
#include "corvane/core/platform/source_app/source_app.h"
#include "foundation/async/clock.h"
#include "foundation/time/date_time.h"

namespace corvane {

// SourceApp (and its model) has no ==: applications compare by bundle id, name and icon.
template <typename App>
bool sameSourceApp(const App& a, const App& b) {
  return a.bundleId == b.bundleId && a.name == b.name && a.icon == b.icon;
}
template <typename App>
bool sameSourceApps(const std::vector<App>& a, const std::vector<App>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameSourceApp<App>);
}

// Field by field equality: applications compare by bundle id, name and icon.
template <typename T>
bool sameSettingsValue(const T& a, const T& b) {
  return a == b;
}
template <typename App>
bool sameSettingsValue(const std::vector<App>& a, const std::vector<App>& b) {
  return sameSourceApps(a, b);
}

struct UserSettingsChanges;

// What a new settings record holds, and what a field missing from a stored
// one (a backend row, a database row, the saved state) reads as.
struct SettingsDefaults {
  static constexpr const char* kTheme = "dark";
  static constexpr bool kAutoSync = false;
  static constexpr int kSyncIntervalMinutes = 60;
  static constexpr int kMaxHistoryItems = 30;
  static constexpr int kRetentionDays = 7;
  static constexpr bool kShowSourceApp = true;
  static constexpr bool kIncognitoMode = false;
  static constexpr bool kPreviewImages = true;
  static constexpr bool kPreviewLinks = true;
};

// The C++ type of each kind of settings field in the record (the model and the row say
// where theirs differ).
namespace settings_types {
using Id = std::string;  // the user id: required everywhere, the table's key
using Text = std::string;
using Flag = bool;
using Count = int;
using Time = foundation::DateTime;
using MaybeCount = std::optional<int>;
using MaybeTime = std::optional<foundation::DateTime>;
using Apps = std::vector<SourceApp>;
using Shortcuts = std::map<std::string, std::string>;
}  // namespace settings_types

// The fields of the settings record: the one list that the record, its changes, its model
// (the JSON form) and its database row, with their codecs, text forms, equality and hash,
// are made from. Each is X(member, kind, key, fallback, change, jsonAt, columnAt):
//   key       the JSON key and the column name;
//   fallback  what a new record holds and what a stored form without the field reads as
//             (D is SettingsDefaults; {} is the kind's empty value);
//   change    keep: copyWith never changes it; set: a value given replaces it;
//             clear: given as a function so that a copy can clear it;
//   jsonAt    its place in the JSON form, columnAt its place in the table. Both are stored
//             orders that stay as they are; a new field goes last in both.
// clang-format off
#define CORVANE_USER_SETTINGS_FIELDS(X) \
  X(userId,                          Id,         "user_id",                            {},                       keep,   0,  0) \
  X(theme,                           Text,       "theme",                              D::kTheme,                set,    1,  1) \
  X(excludedApps,                    Apps,       "excluded_apps",                      {},                       set,   13,  4) \
  X(shortcuts,                       Shortcuts,  "shortcuts",                          {},                       set,    2,  2) \
  X(autoSync,                        Flag,       "auto_sync",                          D::kAutoSync,             set,    3,  3) \
  X(syncIntervalMinutes,             Count,      "sync_interval_minutes",              D::kSyncIntervalMinutes,  set,    4,  6) \
  X(maxHistoryItems,                 Count,      "max_history_items",                  D::kMaxHistoryItems,      set,    5,  7) \
  X(retentionDays,                   Count,      "retention_days",                     D::kRetentionDays,        set,    6,  8) \
  X(showSourceApp,                   Flag,       "show_source_app",                    D::kShowSourceApp,        set,    7,  9) \
  X(incognitoMode,                   Flag,       "incognito_mode",                     D::kIncognitoMode,        set,   12,  5) \
  X(previewImages,                   Flag,       "preview_images",                     D::kPreviewImages,        set,    8, 10) \
  X(previewLinks,                    Flag,       "preview_links",                      D::kPreviewLinks,         set,    9, 11) \
  X(createdAt,                       Time,       "created_at",                         {},                       keep,  10, 12) \
  X(updatedAt,                       Time,       "updated_at",                         {},                       set,   11, 13) \
  X(incognitoSessionDurationMinutes, MaybeCount, "incognito_session_duration_minutes", {},                       clear, 14, 14) \
  X(incognitoSessionEndTime,         MaybeTime,  "incognito_session_end_time",         {},                       clear, 15, 15)
// clang-format on

#define CORVANE_SETTINGS_COUNT(...) +1
inline constexpr std::size_t kUserSettingsFieldCount =
    0 CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_COUNT);
#undef CORVANE_SETTINGS_COUNT

#define CORVANE_SETTINGS_JSON_AT(member, kind, key, fallback, change, jsonAt, columnAt) jsonAt,
#define CORVANE_SETTINGS_COLUMN_AT(member, kind, key, fallback, change, jsonAt, columnAt) columnAt,
static_assert(
    isFieldOrder<kUserSettingsFieldCount>({CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_JSON_AT)}),
    "two settings fields share a place in the JSON form");
static_assert(isFieldOrder<kUserSettingsFieldCount>(
                  {CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_COLUMN_AT)}),
              "two settings fields share a column");
#undef CORVANE_SETTINGS_COLUMN_AT
#undef CORVANE_SETTINGS_JSON_AT

// The settings record of one user ("anonymous" for the signed-out user).
struct UserSettings {
  // The default shortcuts, in one place: the window's is in a new record and stands where no
  // record is loaded yet; both are bound at start-up and brought back by "Reset to Default".
  // Super ("Cmd") with Shift: no common program of the desktop takes these, while
  // Control+Shift+V pastes in terminals and Control+Shift+I opens a browser's inspector.
  static constexpr const char* kDefaultToggleWindowShortcut = "Cmd + Shift + L";
  static constexpr const char* kDefaultToggleIncognitoShortcut = "Cmd + Shift + I";

  using D = SettingsDefaults;
#define CORVANE_SETTINGS_MEMBER(member, kind, key, fallback, ...) \
  settings_types::kind member = fallback;
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_MEMBER)
#undef CORVANE_SETTINGS_MEMBER

  // The record of a user id that has none stored yet.
  static UserSettings initial(const std::string& userId, const foundation::Clock& clock);

  // userId and createdAt always stay; see UserSettingsChanges.
  UserSettings copyWith(const UserSettingsChanges& changes) const;

  // Ignored apps compare by bundle id, name and icon.
  bool operator==(const UserSettings& other) const;
  std::size_t hash() const;

  // "UserSettings(userId: ..., theme: ..., ...)"
  std::string toString() const;
};

// Fields left empty keep their value. The session fields are given as a
// function so that a copy can clear them (the function yields nothing).
struct UserSettingsChanges {
#define CORVANE_SETTINGS_CHANGE_keep(kind, member)
#define CORVANE_SETTINGS_CHANGE_set(kind, member) std::optional<settings_types::kind> member{};
#define CORVANE_SETTINGS_CHANGE_clear(kind, member) std::function<settings_types::kind()> member{};
#define CORVANE_SETTINGS_CHANGE(member, kind, key, fallback, change, ...) \
  CORVANE_SETTINGS_CHANGE_##change(kind, member)
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_CHANGE)
#undef CORVANE_SETTINGS_CHANGE
#undef CORVANE_SETTINGS_CHANGE_clear
#undef CORVANE_SETTINGS_CHANGE_set
#undef CORVANE_SETTINGS_CHANGE_keep
};

// The text of a field's value, shared by the text forms of the record, its model and its row.
inline std::string settingsValueText(const std::string& value) { return value; }
inline std::string settingsValueText(bool value) { return value ? "true" : "false"; }
inline std::string settingsValueText(int value) { return std::to_string(value); }
inline std::string settingsValueText(const foundation::DateTime& value) {
  return value.toIso8601String();
}
std::string settingsValueText(const std::vector<SourceApp>& apps);
std::string settingsValueText(const std::map<std::string, std::string>& map);
std::string settingsValueText(const std::optional<int>& value);
std::string settingsValueText(const std::optional<foundation::DateTime>& value);

}  // namespace corvane

template <>
struct std::hash<corvane::UserSettings> {
  std::size_t operator()(const corvane::UserSettings& s) const { return s.hash(); }
};
