#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/domain/user_settings.h"
#include "corvane/core/platform/source_app/source_app_model.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The data-layer form of UserSettings and its one JSON form (backend row,
// realtime rows, persisted state).
struct UserSettingsModel {
  std::string userId;
  std::string theme = SettingsDefaults::kTheme;
  std::map<std::string, std::string> shortcuts;
  bool autoSync = SettingsDefaults::kAutoSync;
  int syncIntervalMinutes = SettingsDefaults::kSyncIntervalMinutes;
  int maxHistoryItems = SettingsDefaults::kMaxHistoryItems;
  int retentionDays = SettingsDefaults::kRetentionDays;
  bool showSourceApp = SettingsDefaults::kShowSourceApp;
  bool previewImages = SettingsDefaults::kPreviewImages;
  bool previewLinks = SettingsDefaults::kPreviewLinks;
  foundation::DateTime createdAt;
  foundation::DateTime updatedAt;
  bool incognitoMode = SettingsDefaults::kIncognitoMode;
  std::vector<SourceAppModel> excludedApps;
  std::optional<int> incognitoSessionDurationMinutes;
  std::optional<foundation::DateTime> incognitoSessionEndTime;

  static UserSettingsModel fromEntity(const UserSettings& settings);
  UserSettings toEntity() const;

  // Times are written in UTC ("Z"), whatever zone they are held in, so a
  // time read back from the database keeps its instant at the backend.
  foundation::Json toJson() const;
  // Throws on a missing "user_id", "created_at" or "updated_at" and on any
  // value of the wrong kind.
  static UserSettingsModel fromJson(const foundation::Json& json);

  bool operator==(const UserSettingsModel& other) const;
  // "UserSettingsModel(userId: ..., theme: ..., ...)" in field order.
  std::string toString() const;
};

}  // namespace corvane
