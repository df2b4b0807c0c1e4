#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

// The settings record of one user ("anonymous" for the signed-out user).
struct UserSettings {
  // The default shortcuts, in one place: the window's is in a new record and stands where no
  // record is loaded yet; both are bound at start-up and brought back by "Reset to Default".
  // Super ("Cmd") with Shift: no common program of the desktop takes these, while
  // Control+Shift+V pastes in terminals and Control+Shift+I opens a browser's inspector.
  static constexpr const char* kDefaultToggleWindowShortcut = "Cmd + Shift + L";
  static constexpr const char* kDefaultToggleIncognitoShortcut = "Cmd + Shift + I";

  std::string userId;
  std::string theme;
  std::vector<SourceApp> excludedApps;
  std::map<std::string, std::string> shortcuts;
  bool autoSync = SettingsDefaults::kAutoSync;
  int syncIntervalMinutes = SettingsDefaults::kSyncIntervalMinutes;
  int maxHistoryItems = SettingsDefaults::kMaxHistoryItems;
  int retentionDays = SettingsDefaults::kRetentionDays;
  bool showSourceApp = SettingsDefaults::kShowSourceApp;
  bool incognitoMode = SettingsDefaults::kIncognitoMode;
  bool previewImages = SettingsDefaults::kPreviewImages;
  bool previewLinks = SettingsDefaults::kPreviewLinks;
  foundation::DateTime createdAt;
  foundation::DateTime updatedAt;
  std::optional<int> incognitoSessionDurationMinutes;
  std::optional<foundation::DateTime> incognitoSessionEndTime;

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
  std::optional<std::string> theme{};
  std::optional<std::vector<SourceApp>> excludedApps{};
  std::optional<std::map<std::string, std::string>> shortcuts{};
  std::optional<bool> autoSync{};
  std::optional<int> syncIntervalMinutes{};
  std::optional<int> maxHistoryItems{};
  std::optional<int> retentionDays{};
  std::optional<bool> showSourceApp{};
  std::optional<bool> incognitoMode{};
  std::optional<bool> previewImages{};
  std::optional<bool> previewLinks{};
  std::optional<foundation::DateTime> updatedAt{};
  std::function<std::optional<int>()> incognitoSessionDurationMinutes{};
  std::function<std::optional<foundation::DateTime>()> incognitoSessionEndTime{};
};

// Shared by the text forms of the record and its model.
std::string settingsValueText(const std::vector<SourceApp>& apps);
std::string settingsValueText(const std::map<std::string, std::string>& map);
std::string settingsValueText(const std::optional<int>& value);
std::string settingsValueText(const std::optional<foundation::DateTime>& value);

}  // namespace corvane

template <>
struct std::hash<corvane::UserSettings> {
  std::size_t operator()(const corvane::UserSettings& s) const { return s.hash(); }
};
