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

// The model's field types: the record's, with the applications in their data form.
namespace settings_model_types {
using namespace settings_types;
using Apps = std::vector<SourceAppModel>;
}  // namespace settings_model_types

// The data-layer form of UserSettings and its one JSON form (backend row,
// realtime rows, persisted state), with the record's fields.
struct UserSettingsModel {
  using D = SettingsDefaults;
#define CORVANE_SETTINGS_MEMBER(member, kind, key, fallback, ...) \
  settings_model_types::kind member = fallback;
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_MEMBER)
#undef CORVANE_SETTINGS_MEMBER

  static UserSettingsModel fromEntity(const UserSettings& settings);
  UserSettings toEntity() const;

  // Times are written in UTC ("Z"), whatever zone they are held in, so a
  // time read back from the database keeps its instant at the backend.
  foundation::Json toJson() const;
  // Throws on a missing "user_id", "created_at" or "updated_at" and on any
  // value of the wrong kind.
  static UserSettingsModel fromJson(const foundation::Json& json);

  bool operator==(const UserSettingsModel& other) const;
  // "UserSettingsModel(userId: ..., theme: ..., ...)" in the JSON form's order.
  std::string toString() const;
};

}  // namespace corvane
