#pragma once

#include <optional>
#include <string>

#include "corvane/core/domain/user_settings.h"
#include "foundation/time/date_time.h"

namespace corvane {

// One row of user_settings_entries, columns in table order; times as read
// back (local, whole seconds).
struct UserSettingsEntry {
  std::string userId;
  std::string theme;
  std::string shortcuts;
  bool autoSync = SettingsDefaults::kAutoSync;
  std::string excludedApps;
  bool incognitoMode = SettingsDefaults::kIncognitoMode;
  int syncIntervalMinutes = SettingsDefaults::kSyncIntervalMinutes;
  int maxHistoryItems = SettingsDefaults::kMaxHistoryItems;
  int retentionDays = SettingsDefaults::kRetentionDays;
  bool showSourceApp = SettingsDefaults::kShowSourceApp;
  bool previewImages = SettingsDefaults::kPreviewImages;
  bool previewLinks = SettingsDefaults::kPreviewLinks;
  foundation::DateTime createdAt;
  foundation::DateTime updatedAt;
  std::optional<int> incognitoSessionDurationMinutes;
  std::optional<foundation::DateTime> incognitoSessionEndTime;

  bool operator==(const UserSettingsEntry&) const = default;
  // "UserSettingsEntry(userId: ..., ...)"
  std::string toString() const;
};

// The values of an insert-or-update: the program always writes every column.
using UserSettingsEntriesCompanion = UserSettingsEntry;

}  // namespace corvane
