#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/features/settings/domain/entities/user_settings.h"
#include "foundation/json/json.h"
#include "foundation/time/date_time.h"

namespace corvane {

// The data-layer form of UserSettings and its one JSON form (backend row,
// realtime rows, persisted state).
struct UserSettingsModel {
  std::string userId;
  std::string theme = "dark";
  std::map<std::string, std::string> shortcuts;
  bool autoSync = false;
  int syncIntervalMinutes = 60;
  int maxHistoryItems = 30;
  int retentionDays = 7;
  bool showSourceApp = true;
  bool previewImages = true;
  bool previewLinks = true;
  foundation::DateTime createdAt;
  foundation::DateTime updatedAt;
  bool incognitoMode = false;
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
