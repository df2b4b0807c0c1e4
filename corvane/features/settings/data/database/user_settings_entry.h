#pragma once

#include <optional>
#include <string>

#include "foundation/time/date_time.h"

namespace corvane {

// One row of user_settings_entries, columns in table order; times as read
// back (local, whole seconds).
struct UserSettingsEntry {
  std::string userId;
  std::string theme;
  std::string shortcuts;
  bool autoSync = false;
  std::string excludedApps;
  bool incognitoMode = false;
  int syncIntervalMinutes = 60;
  int maxHistoryItems = 30;
  int retentionDays = 7;
  bool showSourceApp = true;
  bool previewImages = true;
  bool previewLinks = true;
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
