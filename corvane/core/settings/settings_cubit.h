#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/domain/auth_repository.h"
#include "corvane/core/domain/settings_repository.h"
#include "corvane/core/settings/settings_state.h"
#include "foundation/async/clock.h"
#include "foundation/bloc/hydrated_cubit.h"

namespace corvane {

// Follows the signed-in user's settings, saves the user's changes, ends timed
// private sessions and keeps the ignored applications. Persisted under
// "SettingsCubit". UI thread only.
class SettingsCubit : public foundation::HydratedCubit<SettingsState> {
 public:
  // The private-session timer never waits longer than this at a stretch: each
  // wake-up compares the wall clock with the end time, so a session ends on
  // time after the machine slept and however far away its end lies.
  static constexpr foundation::Duration kSessionCheckInterval = std::chrono::minutes(1);

  SettingsCubit(std::shared_ptr<AuthRepository> auth, std::shared_ptr<SettingsRepository> settings,
                std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  ~SettingsCubit() override;

  QCoro::Task<void> boot(std::string userId, bool isAnonymous);
  QCoro::Task<void> updateSettings(UserSettings settings);

  QCoro::Task<void> updateTheme(std::string theme);
  QCoro::Task<void> updateShortcuts(std::map<std::string, std::string> shortcuts);
  QCoro::Task<void> updateAutoSync(bool autoSync);
  QCoro::Task<void> updateSyncInterval(int minutes);
  QCoro::Task<void> updateMaxHistoryItems(int count);
  QCoro::Task<void> updateRetentionDays(int days);
  QCoro::Task<void> updateShowSourceApp(bool show);
  QCoro::Task<void> updatePreviewImages(bool preview);
  QCoro::Task<void> updatePreviewLinks(bool preview);

  // For that many minutes, or until turned off when none are given.
  QCoro::Task<void> startPrivateSession(std::optional<int> durationMinutes = std::nullopt);
  // Off ends any session; on starts one until turned off.
  QCoro::Task<void> updateIncognitoMode(bool incognitoMode = false);
  // Ignores the application, or resumes it when its bundle id is ignored.
  QCoro::Task<void> toggleAppExclusion(std::optional<SourceApp> app);
  QCoro::Task<void> refreshSettings();

  // Stops following (the backend subscription is stopped without waiting)
  // and closes the holder.
  void close() override;

  const std::optional<std::string>& currentUserId() const { return userId_; }

  std::optional<SettingsState> fromJson(const foundation::Json& json) override;
  std::optional<foundation::Json> toJson(const SettingsState& state) override;

 private:
  // What a piece of asynchronous work belongs to: it may act only while the
  // holder exists, is open and is still on the same boot.
  struct Turn {
    std::weak_ptr<void> alive;
    std::uint64_t generation;
  };
  Turn turn() const { return {aliveToken(), generation_}; }
  // Static: `self` may be gone, which the token tells before it is touched.
  static bool holds(const SettingsCubit* self, const Turn& t);

  QCoro::Task<void> onSignInChanged(User user);
  QCoro::Task<void> reset();
  void onLocalValue(const Turn& t, const std::optional<UserSettings>& value);
  void onLocalError(const Turn& t, std::exception_ptr error);
  QCoro::Task<void> checkPrivateSession(Turn t, UserSettings value);
  void armSessionTimer(const Turn& t, foundation::DateTime end);
  void cancelSessionTimer();
  QCoro::Task<void> onSessionTimer(Turn t, foundation::DateTime end);
  QCoro::Task<void> updateField(UserSettingsChanges changes);
  void emitIfOpen(SettingsState next);

  std::shared_ptr<AuthRepository> auth_;
  std::shared_ptr<SettingsRepository> settings_;
  std::shared_ptr<foundation::Clock> clock_;
  std::optional<std::string> userId_;
  foundation::Subscription authSubscription_;
  foundation::Subscription localSubscription_;
  foundation::TimerHandle sessionTimer_;
  // Moves at every boot and reset; work of an older one gives up.
  std::uint64_t generation_ = 0;
  // Moves at every sign-in change; an overtaken change does not boot.
  std::uint64_t signInChanges_ = 0;
};

}  // namespace corvane
