#include "corvane/core/domain/user_settings.h"

#include <tuple>

namespace corvane {

namespace {

void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::string boolText(bool v) { return v ? "true" : "false"; }

}  // namespace

UserSettings UserSettings::initial(const std::string& userId, const foundation::Clock& clock) {
  UserSettings s;
  s.userId = userId;
  s.theme = SettingsDefaults::kTheme;
  s.shortcuts = {{"toggle_window", kDefaultToggleWindowShortcut}};
  s.createdAt = clock.now().toUtc();
  s.updatedAt = clock.now().toUtc();
  return s;
}

UserSettings UserSettings::copyWith(const UserSettingsChanges& c) const {
  UserSettings out = *this;
  if (c.theme) out.theme = *c.theme;
  if (c.excludedApps) out.excludedApps = *c.excludedApps;
  if (c.shortcuts) out.shortcuts = *c.shortcuts;
  if (c.autoSync) out.autoSync = *c.autoSync;
  if (c.syncIntervalMinutes) out.syncIntervalMinutes = *c.syncIntervalMinutes;
  if (c.maxHistoryItems) out.maxHistoryItems = *c.maxHistoryItems;
  if (c.retentionDays) out.retentionDays = *c.retentionDays;
  if (c.showSourceApp) out.showSourceApp = *c.showSourceApp;
  if (c.incognitoMode) out.incognitoMode = *c.incognitoMode;
  if (c.previewImages) out.previewImages = *c.previewImages;
  if (c.previewLinks) out.previewLinks = *c.previewLinks;
  if (c.updatedAt) out.updatedAt = *c.updatedAt;
  if (c.incognitoSessionDurationMinutes)
    out.incognitoSessionDurationMinutes = c.incognitoSessionDurationMinutes();
  if (c.incognitoSessionEndTime) out.incognitoSessionEndTime = c.incognitoSessionEndTime();
  return out;
}

bool UserSettings::operator==(const UserSettings& o) const {
  return userId == o.userId && theme == o.theme && sameSourceApps(excludedApps, o.excludedApps) &&
         std::tie(shortcuts, autoSync, syncIntervalMinutes, maxHistoryItems, retentionDays,
                  showSourceApp, incognitoMode, previewImages, previewLinks, createdAt, updatedAt,
                  incognitoSessionDurationMinutes, incognitoSessionEndTime) ==
             std::tie(o.shortcuts, o.autoSync, o.syncIntervalMinutes, o.maxHistoryItems,
                      o.retentionDays, o.showSourceApp, o.incognitoMode, o.previewImages,
                      o.previewLinks, o.createdAt, o.updatedAt, o.incognitoSessionDurationMinutes,
                      o.incognitoSessionEndTime);
}

std::size_t UserSettings::hash() const {
  std::size_t seed = std::hash<std::string>()(userId);
  mix(seed, std::hash<std::string>()(theme));
  mix(seed, excludedApps.size());
  mix(seed, shortcuts.size());
  mix(seed, static_cast<std::size_t>(syncIntervalMinutes) * 31 + maxHistoryItems);
  mix(seed, static_cast<std::size_t>(retentionDays));
  mix(seed, (autoSync ? 1u : 0u) | (showSourceApp ? 2u : 0u) | (incognitoMode ? 4u : 0u) |
                (previewImages ? 8u : 0u) | (previewLinks ? 16u : 0u));
  mix(seed, static_cast<std::size_t>(createdAt.microsecondsSinceEpoch()));
  mix(seed, static_cast<std::size_t>(updatedAt.microsecondsSinceEpoch()));
  return seed;
}

std::string settingsValueText(const std::vector<SourceApp>& apps) {
  std::string out = "[";
  for (std::size_t i = 0; i < apps.size(); ++i) {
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
  return "UserSettings(userId: " + userId + ", theme: " + theme +
         ", excludedApps: " + settingsValueText(excludedApps) +
         ", shortcuts: " + settingsValueText(shortcuts) + ", autoSync: " + boolText(autoSync) +
         ", syncIntervalMinutes: " + std::to_string(syncIntervalMinutes) +
         ", maxHistoryItems: " + std::to_string(maxHistoryItems) +
         ", retentionDays: " + std::to_string(retentionDays) +
         ", showSourceApp: " + boolText(showSourceApp) +
         ", incognitoMode: " + boolText(incognitoMode) +
         ", previewImages: " + boolText(previewImages) +
         ", previewLinks: " + boolText(previewLinks) +
         ", createdAt: " + createdAt.toIso8601String() +
         ", updatedAt: " + updatedAt.toIso8601String() + ", incognitoSessionDurationMinutes: " +
         settingsValueText(incognitoSessionDurationMinutes) +
         ", incognitoSessionEndTime: " + settingsValueText(incognitoSessionEndTime) + ")";
}

}  // namespace corvane
