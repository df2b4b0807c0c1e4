#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/domain/user_settings.h"
#include "corvane/core/errors/value_wrapper.h"
#include "corvane/core/platform/source_app/source_app.h"
#include "foundation/time/date_time.h"

namespace corvane {

// What SettingsCubit holds: the current user's settings and the applications
// most recently ignored and resumed. Immutable; compared by value.
struct SettingsState {
  ValueWrapper<SourceApp> excludeAppResult;
  ValueWrapper<SourceApp> includeAppResult;
  ValueWrapper<UserSettings> settings;

  struct Changes {
    std::optional<ValueWrapper<SourceApp>> excludeAppResult{};
    std::optional<ValueWrapper<SourceApp>> includeAppResult{};
    std::optional<ValueWrapper<UserSettings>> settings{};
  };
  SettingsState copyWith(Changes changes) const;

  std::map<std::string, std::string> shortcuts() const;
  std::vector<SourceApp> excludedApps() const;
  // Time left of a timed private session (zero once past); nothing otherwise.
  std::optional<foundation::Duration> remainingSessionTime(const foundation::DateTime& now) const;
  // Whether capture is paused: what the Pause/Resume Tracking button shows.
  bool trackingPaused() const;

  // Applications compare by bundle id, name and icon.
  bool operator==(const SettingsState& other) const;
};

// Results compare by status, error and application (sameSourceApp).
bool sameSourceAppResult(const ValueWrapper<SourceApp>& a, const ValueWrapper<SourceApp>& b);

// The rows of the private-session dialog.
enum class PrivateSessionChoice { fifteenMinutes, oneHour, untilDisabled };
// The minutes startPrivateSession is given for a choice (nothing: until disabled).
std::optional<int> privateSessionMinutes(PrivateSessionChoice choice);

}  // namespace corvane
