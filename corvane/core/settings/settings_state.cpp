/*
 * Implements SettingsState's value operations and the dialog-choice mapping. copyWith and the
 * accessors read the settings wrapper and fall back to empty collections when it holds no value.
 * Equality compares both application results with sameSourceAppResult and the settings with their
 * own ==.
 */
#include "corvane/core/settings/settings_state.h"

namespace corvane {

bool sameSourceAppResult(const ValueWrapper<SourceApp>& a, const ValueWrapper<SourceApp>& b) {
  const auto& x = a.value();
  const auto& y = b.value();
  // Presence is compared first, so *y is read only when x, and therefore y, holds an application.
  return a.status() == b.status() && a.error() == b.error() && x.has_value() == y.has_value() &&
         (!x || sameSourceApp(*x, *y));
}

SettingsState SettingsState::copyWith(Changes c) const {
  // Each change that is set is moved out of the by-value copy; an unset one keeps this state's
  // field.
  return SettingsState{c.excludeAppResult ? std::move(*c.excludeAppResult) : excludeAppResult,
                       c.includeAppResult ? std::move(*c.includeAppResult) : includeAppResult,
                       c.settings ? std::move(*c.settings) : settings};
}

std::map<std::string, std::string> SettingsState::shortcuts() const {
  return settings.value() ? settings.value()->shortcuts : std::map<std::string, std::string>{};
}

std::vector<SourceApp> SettingsState::excludedApps() const {
  return settings.value() ? settings.value()->excludedApps : std::vector<SourceApp>{};
}

std::optional<foundation::Duration> SettingsState::remainingSessionTime(
    const foundation::DateTime& now) const {
  const auto& value = settings.value();
  // A session with no end time has no remaining time.
  if (!value || !value->incognitoMode || !value->incognitoSessionEndTime) return std::nullopt;
  // Both sides are taken in UTC so they compare by instant: an end of 10:30 with now at 10:20
  // gives 10 minutes, while now at 10:40 gives minus ten, which is returned as zero.
  const auto left = value->incognitoSessionEndTime->toUtc().difference(now.toUtc());
  return left.count() < 0 ? foundation::Duration(0) : left;
}

bool SettingsState::trackingPaused() const {
  return settings.value() && settings.value()->incognitoMode;
}

bool SettingsState::operator==(const SettingsState& o) const {
  return sameSourceAppResult(excludeAppResult, o.excludeAppResult) &&
         sameSourceAppResult(includeAppResult, o.includeAppResult) && settings == o.settings;
}

std::optional<int> privateSessionMinutes(PrivateSessionChoice choice) {
  switch (choice) {
    case PrivateSessionChoice::fifteenMinutes:
      return 15;
    case PrivateSessionChoice::oneHour:
      return 60;
    case PrivateSessionChoice::untilDisabled:
      return std::nullopt;
  }
  // Reached only for a value outside the three enumerators.
  return std::nullopt;
}

}  // namespace corvane
