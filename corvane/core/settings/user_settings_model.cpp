#include "corvane/core/settings/user_settings_model.h"

#include <cmath>
#include <limits>
#include <tuple>

#include "foundation/errors/exception.h"

namespace corvane {

namespace {

using foundation::Json;

[[noreturn]] void bad(const std::string& key, const std::string& what) {
  throw foundation::Exception("UserSettingsModel: \"" + key + "\" " + what);
}

const Json* field(const Json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string requiredText(const Json& json, const char* key) {
  const Json* v = field(json, key);
  if (v == nullptr || !v->is_string()) bad(key, "is missing or not a text");
  return v->get<std::string>();
}

foundation::DateTime requiredTime(const Json& json, const char* key) {
  return foundation::DateTime::parse(requiredText(json, key));
}

std::string text(const Json& json, const char* key, const std::string& fallback) {
  const Json* v = field(json, key);
  if (v == nullptr) return fallback;
  if (!v->is_string()) bad(key, "is not a text");
  return v->get<std::string>();
}

bool flag(const Json& json, const char* key, bool fallback) {
  const Json* v = field(json, key);
  if (v == nullptr) return fallback;
  if (!v->is_boolean()) bad(key, "is not a boolean");
  return v->get<bool>();
}

// Any number, truncated toward zero.
std::optional<int> number(const Json& json, const char* key) {
  const Json* v = field(json, key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) bad(key, "is not a number");
  const double d = v->is_number_float() ? std::trunc(v->get<double>())
                                        : static_cast<double>(v->get<std::int64_t>());
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
    bad(key, "is out of range");
  return static_cast<int>(d);
}

std::vector<SourceApp> entities(const std::vector<SourceAppModel>& models) {
  std::vector<SourceApp> out;
  out.reserve(models.size());
  for (const auto& m : models) out.push_back(m.toEntity());
  return out;
}

Json timeJson(const std::optional<foundation::DateTime>& t) {
  return t ? Json(t->toUtc().toIso8601String()) : Json(nullptr);
}

std::string boolText(bool v) { return v ? "true" : "false"; }

}  // namespace

UserSettingsModel UserSettingsModel::fromEntity(const UserSettings& s) {
  UserSettingsModel m;
  m.userId = s.userId;
  m.theme = s.theme;
  m.shortcuts = s.shortcuts;
  m.autoSync = s.autoSync;
  m.syncIntervalMinutes = s.syncIntervalMinutes;
  m.maxHistoryItems = s.maxHistoryItems;
  m.retentionDays = s.retentionDays;
  m.showSourceApp = s.showSourceApp;
  m.previewImages = s.previewImages;
  m.previewLinks = s.previewLinks;
  m.createdAt = s.createdAt;
  m.updatedAt = s.updatedAt;
  m.incognitoMode = s.incognitoMode;
  for (const auto& app : s.excludedApps) m.excludedApps.push_back(SourceAppModel::fromEntity(app));
  m.incognitoSessionDurationMinutes = s.incognitoSessionDurationMinutes;
  m.incognitoSessionEndTime = s.incognitoSessionEndTime;
  return m;
}

UserSettings UserSettingsModel::toEntity() const {
  UserSettings s;
  s.userId = userId;
  s.theme = theme;
  s.excludedApps = entities(excludedApps);
  s.shortcuts = shortcuts;
  s.autoSync = autoSync;
  s.syncIntervalMinutes = syncIntervalMinutes;
  s.maxHistoryItems = maxHistoryItems;
  s.retentionDays = retentionDays;
  s.showSourceApp = showSourceApp;
  s.incognitoMode = incognitoMode;
  s.previewImages = previewImages;
  s.previewLinks = previewLinks;
  s.createdAt = createdAt;
  s.updatedAt = updatedAt;
  s.incognitoSessionDurationMinutes = incognitoSessionDurationMinutes;
  s.incognitoSessionEndTime = incognitoSessionEndTime;
  return s;
}

Json UserSettingsModel::toJson() const {
  Json apps = Json::array();
  for (const auto& app : excludedApps) apps.push_back(app.toJson());
  Json j = Json::object();
  j["user_id"] = userId;
  j["theme"] = theme;
  j["shortcuts"] = Json::object();
  for (const auto& [k, v] : shortcuts) j["shortcuts"][k] = v;
  j["auto_sync"] = autoSync;
  j["sync_interval_minutes"] = syncIntervalMinutes;
  j["max_history_items"] = maxHistoryItems;
  j["retention_days"] = retentionDays;
  j["show_source_app"] = showSourceApp;
  j["preview_images"] = previewImages;
  j["preview_links"] = previewLinks;
  j["created_at"] = createdAt.toUtc().toIso8601String();
  j["updated_at"] = updatedAt.toUtc().toIso8601String();
  j["incognito_mode"] = incognitoMode;
  j["excluded_apps"] = std::move(apps);
  j["incognito_session_duration_minutes"] =
      incognitoSessionDurationMinutes ? Json(*incognitoSessionDurationMinutes) : Json(nullptr);
  j["incognito_session_end_time"] = timeJson(incognitoSessionEndTime);
  return j;
}

UserSettingsModel UserSettingsModel::fromJson(const Json& json) {
  if (!json.is_object()) throw foundation::Exception("UserSettingsModel: JSON is not an object");
  UserSettingsModel m;
  m.userId = requiredText(json, "user_id");
  using D = SettingsDefaults;
  m.theme = text(json, "theme", D::kTheme);
  if (const Json* s = field(json, "shortcuts")) {
    if (!s->is_object()) bad("shortcuts", "is not an object");
    for (const auto& [k, v] : s->items()) {
      if (!v.is_string()) bad("shortcuts", "holds a value that is not a text");
      m.shortcuts[k] = v.get<std::string>();
    }
  }
  m.autoSync = flag(json, "auto_sync", D::kAutoSync);
  m.syncIntervalMinutes = number(json, "sync_interval_minutes").value_or(D::kSyncIntervalMinutes);
  m.maxHistoryItems = number(json, "max_history_items").value_or(D::kMaxHistoryItems);
  m.retentionDays = number(json, "retention_days").value_or(D::kRetentionDays);
  m.showSourceApp = flag(json, "show_source_app", D::kShowSourceApp);
  m.previewImages = flag(json, "preview_images", D::kPreviewImages);
  m.previewLinks = flag(json, "preview_links", D::kPreviewLinks);
  m.createdAt = requiredTime(json, "created_at");
  m.updatedAt = requiredTime(json, "updated_at");
  m.incognitoMode = flag(json, "incognito_mode", D::kIncognitoMode);
  if (const Json* apps = field(json, "excluded_apps")) {
    if (!apps->is_array()) bad("excluded_apps", "is not an array");
    for (const auto& app : *apps) m.excludedApps.push_back(SourceAppModel::fromJson(app));
  }
  m.incognitoSessionDurationMinutes = number(json, "incognito_session_duration_minutes");
  if (field(json, "incognito_session_end_time"))
    m.incognitoSessionEndTime = requiredTime(json, "incognito_session_end_time");
  return m;
}

bool UserSettingsModel::operator==(const UserSettingsModel& o) const {
  return sameSourceApps(excludedApps, o.excludedApps) &&
         std::tie(userId, theme, shortcuts, autoSync, syncIntervalMinutes, maxHistoryItems,
                  retentionDays, showSourceApp, previewImages, previewLinks, createdAt, updatedAt,
                  incognitoMode, incognitoSessionDurationMinutes, incognitoSessionEndTime) ==
             std::tie(o.userId, o.theme, o.shortcuts, o.autoSync, o.syncIntervalMinutes,
                      o.maxHistoryItems, o.retentionDays, o.showSourceApp, o.previewImages,
                      o.previewLinks, o.createdAt, o.updatedAt, o.incognitoMode,
                      o.incognitoSessionDurationMinutes, o.incognitoSessionEndTime);
}

std::string UserSettingsModel::toString() const {
  std::string apps = "[";
  for (std::size_t i = 0; i < excludedApps.size(); ++i) {
    if (i > 0) apps += ", ";
    apps += "SourceAppModel(bundleId: " + excludedApps[i].bundleId +
            ", name: " + excludedApps[i].name + ")";
  }
  apps += "]";
  return "UserSettingsModel(userId: " + userId + ", theme: " + theme +
         ", shortcuts: " + settingsValueText(shortcuts) + ", autoSync: " + boolText(autoSync) +
         ", syncIntervalMinutes: " + std::to_string(syncIntervalMinutes) +
         ", maxHistoryItems: " + std::to_string(maxHistoryItems) +
         ", retentionDays: " + std::to_string(retentionDays) +
         ", showSourceApp: " + boolText(showSourceApp) +
         ", previewImages: " + boolText(previewImages) +
         ", previewLinks: " + boolText(previewLinks) +
         ", createdAt: " + createdAt.toIso8601String() +
         ", updatedAt: " + updatedAt.toIso8601String() +
         ", incognitoMode: " + boolText(incognitoMode) + ", excludedApps: " + apps +
         ", incognitoSessionDurationMinutes: " +
         settingsValueText(incognitoSessionDurationMinutes) +
         ", incognitoSessionEndTime: " + settingsValueText(incognitoSessionEndTime) + ")";
}

}  // namespace corvane
