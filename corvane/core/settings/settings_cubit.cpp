/*
 * Holds the signed-in user's settings as hydrated state and keeps them current. The auth stream
 * drives onSignInChanged, which resets the state when the user id changes and boots the new user.
 * Booting listens to the local settings stream and loads the stored row; for a signed-in user it
 * also refreshes from the backend and starts realtime updates. Each asynchronous step carries a
 * Turn (an alive token plus the generation it began in), and reset, boot and close bump the
 * generation so that late results of a superseded user or a closed cubit are dropped. A timer ends
 * private sessions by re-reading the stored row.
 */
#include "corvane/core/settings/settings_cubit.h"

#include <algorithm>

#include "corvane/core/observability/observability.h"
#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/settings/user_settings_model.h"
#include "foundation/async/detach.h"
#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("settings", "SettingsCubit");
const foundation::Log kUnnamedLog = foundation::Log::unnamed("settings");

// Builds the copyWith setters that clear an optional field: the returned function yields an empty
// value.
template <typename T>
std::function<std::optional<T>()> nothing() {
  return [] { return std::optional<T>(); };
}

ErrorDetails details(const std::string& message, const std::exception_ptr& error) {
  return ErrorDetails(message + foundation::errorText(error), foundation::stackTraceOf(error));
}

// An empty wrapper is written as null, which readApp turns back into the initial wrapper.
foundation::Json appJson(const ValueWrapper<SourceApp>& wrapper) {
  if (!wrapper.value()) return nullptr;
  return SourceAppModel::fromEntity(*wrapper.value()).toJson();
}

ValueWrapper<SourceApp> readApp(const foundation::Json& json, const char* key) {
  auto it = json.find(key);
  // A missing or null key gives the initial wrapper; any other non-object throws, and fromJson
  // then restores no state.
  if (it == json.end() || it->is_null()) return wrapInitial<SourceApp>();
  if (!it->is_object()) throw foundation::Exception(std::string("\"") + key + "\" is not a map");
  return wrapInitial(SourceAppModel::fromJson(*it).toEntity());
}

}  // namespace

SettingsCubit::SettingsCubit(std::shared_ptr<AuthRepository> auth,
                             std::shared_ptr<SettingsRepository> settings,
                             std::shared_ptr<foundation::Clock> clock)
    : HydratedCubit("SettingsCubit", SettingsState{}),
      auth_(std::move(auth)),
      settings_(std::move(settings)),
      clock_(std::move(clock)) {
  // Hydration runs before the auth listener is attached, so the restored state is in place for the
  // first sign-in change.
  hydrate();
  authSubscription_ = auth_->authStateChanges().listen([this](const User& user) {
    foundation::detach(onSignInChanged(user), "SettingsCubit: sign-in change", "SettingsCubit");
  });
}

// The timer's callback captures this, so it is cancelled before the cubit goes away.
SettingsCubit::~SettingsCubit() { sessionTimer_.cancel(); }

// For example, a boot taken at generation 3 whose load finishes after a sign-out reset raised the
// generation to 4 is dropped.
bool SettingsCubit::holds(const SettingsCubit* self, const Turn& t) {
  // The weak token is checked first: `this` may be gone.
  return !t.alive.expired() && !self->isClosed() && t.generation == self->generation_;
}

void SettingsCubit::emitIfOpen(SettingsState next) {
  if (!isClosed()) emit(std::move(next));
}

QCoro::Task<void> SettingsCubit::onSignInChanged(User user) {
  // An empty id stands for the anonymous user.
  const std::string id = user.id.empty() ? std::string(User::kAnonymousId) : user.id;
  // A repeated event for the same user is ignored, but only while the local subscription is live;
  // otherwise the user is booted again.
  if (userId_ == id && localSubscription_.isActive()) {
    kUnnamedLog.info("SettingsCubit: Auth state changed but user is the same (" + id +
                     "), no action needed.");
    co_return;
  }
  // After the awaited reset, a newer sign-in change makes this call give up instead of booting an
  // outdated user.
  const auto change = ++signInChanges_;
  auto alive = aliveToken();
  // Reset runs only when switching from one known user to another; the first sign-in boots
  // directly.
  if (userId_ && *userId_ != id) {
    auto clear = reset();
    co_await std::move(clear);
    if (alive.expired() || isClosed() || change != signInChanges_) co_return;
  }
  auto start = boot(id, id == User::kAnonymousId);
  co_await std::move(start);
}

QCoro::Task<void> SettingsCubit::reset() {
  // Bumping first makes every turn of the previous user stale while stopRealtime is awaited.
  ++generation_;
  auto alive = aliveToken();
  auto stop = settings_->stopRealtime();
  co_await std::move(stop);
  if (alive.expired() || isClosed()) co_return;
  localSubscription_.cancel();
  userId_.reset();
  cancelSessionTimer();
  emitIfOpen(SettingsState{});
}

QCoro::Task<void> SettingsCubit::boot(std::string userId, bool isAnonymous) {
  ++generation_;
  const Turn t = turn();
  userId_ = userId;
  // Marks the settings as loading before the stream is attached and the load starts.
  emitIfOpen(state().copyWith({.settings = state().settings.toLoading()}));

  std::exception_ptr error;
  try {
    localSubscription_.cancel();
    // The stream is attached before the load, and each of its values and errors is filtered by
    // this boot's turn.
    localSubscription_ = settings_->watchLocal(userId).listen(
        [this, t](const std::optional<UserSettings>& value) { onLocalValue(t, value); },
        [this, t](std::exception_ptr e) { onLocalError(t, e); });

    auto load = settings_->load(userId);
    UserSettings loaded = co_await std::move(load);
    // A newer boot, reset or close since this turn began: its result is dropped.
    if (!holds(this, t)) co_return;
    emitIfOpen(state().copyWith({.settings = state().settings.toSuccess(loaded)}));

    // Anonymous users stay local only: no backend refresh and no realtime.
    if (!isAnonymous) {
      // A backend row reaches the state through the local stream.
      auto refresh = settings_->refresh(userId);
      co_await std::move(refresh);
      if (!holds(this, t)) co_return;
      auto realtime = settings_->startRealtime(userId);
      co_await std::move(realtime);
    }
  } catch (...) {
    error = std::current_exception();
  }
  // Errors of a superseded turn are dropped silently. Otherwise the error is put in the state,
  // logged and reported, and the local subscription stays active.
  if (!error || !holds(this, t)) co_return;

  const auto trace = foundation::stackTraceOf(error);
  emitIfOpen(state().copyWith(
      {.settings = state().settings.toError(details("Failed to load settings: ", error))}));
  kUnnamedLog.error(
      "SettingsCubit: failed to refresh settings from remote, continuing "
      "with local: " +
          foundation::errorText(error),
      error, trace);
  Observability::report(
      error, trace, foundation::Json{{"operation", "boot_refresh_settings"}, {"userId", userId}});
  Observability::note("Settings refresh failed during boot, using local settings", "settings",
                      ObservabilityLevel::warning);
}

void SettingsCubit::onLocalValue(const Turn& t, const std::optional<UserSettings>& value) {
  if (!holds(this, t)) return;
  kUnnamedLog.info("SettingsCubit: local settings updated: " +
                   (value ? value->toString() : std::string("null")));
  // A null local value is only logged; the state keeps what it had.
  if (!value) return;
  emitIfOpen(state().copyWith({.settings = state().settings.toSuccess(*value)}));
  // Every local value re-evaluates the private session, so an end time set or cleared elsewhere
  // re-arms or cancels the timer here.
  foundation::detach(checkPrivateSession(t, *value), "SettingsCubit: private-session check",
                     "SettingsCubit");
}

void SettingsCubit::onLocalError(const Turn& t, std::exception_ptr error) {
  if (!holds(this, t)) return;
  const auto trace = foundation::stackTraceOf(error);
  kUnnamedLog.error("SettingsCubit: error watching local settings: " + foundation::errorText(error),
                    error, trace);
  emitIfOpen(state().copyWith(
      {.settings = state().settings.toError(details("Failed to watch local settings: ", error))}));
  Observability::report(error, trace, foundation::Json{{"operation", "watch_local_settings"}});
  Observability::note("Local settings watch failed", "settings", ObservabilityLevel::error);
}

QCoro::Task<void> SettingsCubit::checkPrivateSession(Turn t, UserSettings value) {
  if (!holds(this, t)) co_return;
  if (!value.incognitoMode || !value.incognitoSessionEndTime) {
    // Off, or until disabled (here or on another device): no timer may end it.
    cancelSessionTimer();
    co_return;
  }
  const auto end = *value.incognitoSessionEndTime;
  // Past the end: updateIncognitoMode switches the session off and clears its duration and end
  // time, and no timer is armed.
  if (clock_->now().isAfter(end)) {
    const auto& current = state().settings.value();
    if (current && current->incognitoMode) {
      auto off = updateIncognitoMode(false);
      co_await std::move(off);
    }
    co_return;
  }
  armSessionTimer(t, end);
}

void SettingsCubit::armSessionTimer(const Turn& t, foundation::DateTime end) {
  cancelSessionTimer();
  const auto left = end.toUtc().difference(clock_->now());
  // Never negative and at most kSessionCheckInterval. An end further away fires after the
  // interval, and onSessionTimer re-arms until the end is reached; an end already past fires at
  // once.
  const auto wait = std::clamp(left, foundation::Duration(0), kSessionCheckInterval);
  sessionTimer_ = clock_->singleShot(wait, [this, t, end]() {
    // Only the alive token is checked here; onSessionTimer checks the full turn.
    if (t.alive.expired()) return;
    foundation::detach(onSessionTimer(t, end), "SettingsCubit: private-session timer",
                       "SettingsCubit");
  });
}

void SettingsCubit::cancelSessionTimer() { sessionTimer_.cancel(); }

QCoro::Task<void> SettingsCubit::onSessionTimer(Turn t, foundation::DateTime end) {
  // No user means a reset has run, so there is no session to end.
  if (!holds(this, t) || !userId_) co_return;
  if (clock_->now().isBefore(end)) {
    armSessionTimer(t, end);
    co_return;
  }
  try {
    // The stored end time decides: another device may have made a newer
    // choice since this timer was armed.
    auto read = settings_->load(*userId_);
    UserSettings stored = co_await std::move(read);
    // A stored row that is already off, or that has no end time, needs nothing.
    if (!holds(this, t) || !stored.incognitoMode || !stored.incognitoSessionEndTime) co_return;
    if (clock_->now().isBefore(*stored.incognitoSessionEndTime)) {
      armSessionTimer(t, *stored.incognitoSessionEndTime);
      co_return;
    }
    // The session fields are cleared together, so the stored row holds no leftover duration or end
    // time.
    auto save = updateSettings(
        stored.copyWith({.incognitoMode = false,
                         .incognitoSessionDurationMinutes = nothing<int>(),
                         .incognitoSessionEndTime = nothing<foundation::DateTime>()}));
    co_await std::move(save);
    if (holds(this, t)) cancelSessionTimer();
  } catch (...) {
    // The save reports its own failure in the state.
  }
}

QCoro::Task<void> SettingsCubit::updateSettings(UserSettings settings) {
  std::exception_ptr error;
  auto alive = aliveToken();
  try {
    auto save = settings_->update(std::move(settings));
    co_await std::move(save);
  } catch (...) {
    error = std::current_exception();
  }
  // Errors after the cubit is gone are dropped. A successful save emits nothing here.
  if (!error || alive.expired()) co_return;
  kLog.error("Error updating settings for user " + userId_.value_or("null") + ": " +
                 foundation::errorText(error),
             error, foundation::stackTraceOf(error));
  emitIfOpen(state().copyWith(
      {.settings = state().settings.toError(details("Failed to update settings: ", error))}));
}

QCoro::Task<void> SettingsCubit::updateField(UserSettingsChanges changes) {
  // With no loaded settings the change is dropped, and so is every update method built on this
  // one.
  if (!state().settings.value()) co_return;
  auto save = updateSettings(state().settings.value()->copyWith(changes));
  co_await std::move(save);
}

QCoro::Task<void> SettingsCubit::updateTheme(std::string theme) {
  return updateField({.theme = std::move(theme)});
}
QCoro::Task<void> SettingsCubit::updateShortcuts(std::map<std::string, std::string> shortcuts) {
  return updateField({.shortcuts = std::move(shortcuts)});
}
QCoro::Task<void> SettingsCubit::updateAutoSync(bool autoSync) {
  return updateField({.autoSync = autoSync});
}
QCoro::Task<void> SettingsCubit::updateSyncInterval(int minutes) {
  return updateField({.syncIntervalMinutes = minutes});
}
QCoro::Task<void> SettingsCubit::updateMaxHistoryItems(int count) {
  return updateField({.maxHistoryItems = count});
}
QCoro::Task<void> SettingsCubit::updateRetentionDays(int days) {
  return updateField({.retentionDays = days});
}
QCoro::Task<void> SettingsCubit::updateShowSourceApp(bool show) {
  return updateField({.showSourceApp = show});
}
QCoro::Task<void> SettingsCubit::updatePreviewImages(bool preview) {
  return updateField({.previewImages = preview});
}
QCoro::Task<void> SettingsCubit::updatePreviewLinks(bool preview) {
  return updateField({.previewLinks = preview});
}

QCoro::Task<void> SettingsCubit::startPrivateSession(std::optional<int> durationMinutes) {
  if (!state().settings.value()) co_return;
  const Turn t = turn();
  std::optional<foundation::DateTime> end;
  // An empty duration means until disabled: no end time and no timer. For 15 minutes started at
  // 12:00 UTC, the end is 12:15 UTC.
  if (durationMinutes) end = clock_->now().toUtc().add(std::chrono::minutes(*durationMinutes));
  auto save = updateSettings(state().settings.value()->copyWith(
      {.incognitoMode = true,
       .incognitoSessionDurationMinutes = [durationMinutes] { return durationMinutes; },
       .incognitoSessionEndTime = [end] { return end; }}));
  co_await std::move(save);
  // Armed even when the save failed: at its end the stored row decides.
  if (end && holds(this, t)) armSessionTimer(t, *end);
}

QCoro::Task<void> SettingsCubit::updateIncognitoMode(bool incognitoMode) {
  if (!state().settings.value()) co_return;
  // Turning on starts a session with no end time.
  if (incognitoMode) {
    auto start = startPrivateSession();
    co_await std::move(start);
    co_return;
  }
  auto alive = aliveToken();
  auto save = updateSettings(state().settings.value()->copyWith(
      {.incognitoMode = false,
       .incognitoSessionDurationMinutes = nothing<int>(),
       .incognitoSessionEndTime = nothing<foundation::DateTime>()}));
  co_await std::move(save);
  // The timer is cancelled after the save whether or not it succeeded.
  if (!alive.expired()) cancelSessionTimer();
}

QCoro::Task<void> SettingsCubit::toggleAppExclusion(std::optional<SourceApp> app) {
  if (!state().settings.value() || !app) co_return;
  std::vector<SourceApp> apps = state().settings.value()->excludedApps;
  const auto sameId = [&](const SourceApp& a) { return a.bundleId == app->bundleId; };
  // Apps are matched by bundle id. An app already excluded loses every entry with that id and is
  // reported as included; otherwise it is appended and reported as excluded. Either result is
  // emitted before the save, so it shows even if the save fails.
  if (std::any_of(apps.begin(), apps.end(), sameId)) {
    apps.erase(std::remove_if(apps.begin(), apps.end(), sameId), apps.end());
    emitIfOpen(state().copyWith({.includeAppResult = state().includeAppResult.toSuccess(*app)}));
  } else {
    apps.push_back(*app);
    emitIfOpen(state().copyWith({.excludeAppResult = state().excludeAppResult.toSuccess(*app)}));
  }
  auto save = updateSettings(state().settings.value()->copyWith({.excludedApps = std::move(apps)}));
  co_await std::move(save);
}

// Without a user there is nothing to refresh; refresh errors are only logged, not put in the
// state.
QCoro::Task<void> SettingsCubit::refreshSettings() {
  if (!userId_) co_return;
  std::exception_ptr error;
  try {
    auto refresh = settings_->refresh(*userId_);
    co_await std::move(refresh);
  } catch (...) {
    error = std::current_exception();
  }
  if (error)
    kLog.error("SettingsCubit: error refreshing settings: " + foundation::errorText(error), error,
               foundation::stackTraceOf(error));
}

void SettingsCubit::close() {
  if (isClosed()) return;
  // Bumping the generation first makes pending turns stale; stopping realtime is detached because
  // close does not wait.
  ++generation_;
  foundation::detach(settings_->stopRealtime(), "SettingsCubit.close: stopping realtime",
                     "SettingsCubit");
  authSubscription_.cancel();
  localSubscription_.cancel();
  cancelSessionTimer();
  HydratedCubit::close();
}

// Any malformed part gives no restored state at all, never a partial one; a missing settings key
// leaves the default wrapper.
std::optional<SettingsState> SettingsCubit::fromJson(const foundation::Json& json) {
  try {
    SettingsState s;
    s.excludeAppResult = readApp(json, "excludeAppResult");
    s.includeAppResult = readApp(json, "includeAppResult");
    auto it = json.find("settings");
    if (it != json.end() && !it->is_null()) {
      if (!it->is_object()) throw foundation::Exception("\"settings\" is not a map");
      s.settings = wrapInitial(UserSettingsModel::fromJson(*it).toEntity());
    }
    return s;
  } catch (...) {
    auto e = std::current_exception();
    kLog.error("Error deserializing SettingsState: " + foundation::errorText(e), e,
               foundation::stackTraceOf(e));
    return std::nullopt;
  }
}

// Writes the three keys fromJson reads, with null for any empty value.
std::optional<foundation::Json> SettingsCubit::toJson(const SettingsState& state) {
  try {
    foundation::Json settings = nullptr;
    if (state.settings.value())
      settings = UserSettingsModel::fromEntity(*state.settings.value()).toJson();
    return foundation::Json{{"excludeAppResult", appJson(state.excludeAppResult)},
                            {"includeAppResult", appJson(state.includeAppResult)},
                            {"settings", settings}};
  } catch (...) {
    auto e = std::current_exception();
    kLog.error("Error serializing SettingsState: " + foundation::errorText(e), e,
               foundation::stackTraceOf(e));
    return std::nullopt;
  }
}

}  // namespace corvane
