/*
 * Tests the settings holder over the real repository implementation, with fake local storage, a
 * fake remote client, a fake clock and in-memory hydrated storage. start builds the holder and
 * flushes events so its boot for the anonymous user completes. signIn changes the fake auth user,
 * after which the holder resets and boots that user against the backend. fromOtherDevice pushes a
 * changed row through the client's realtime stream. The tests cover user switches and interleaved
 * boots, timed private sessions and their timers across restarts, other devices and sleep, ignored
 * apps, the field setters, error states with logging and observability, and what the holder
 * persists and restores.
 */
#include <gtest/gtest.h>

#include "corvane/core/settings/settings_cubit.h"
#include "corvane/features/settings/data/datasources/supabase_settings_remote_data_source.h"
#include "corvane/features/settings/data/repositories/settings_repository_impl.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_remote_sync_client.h"
#include "tests/fakes/fake_settings_local_data_source.h"
#include "tests/fakes/in_memory_cache_service.h"
#include "tests/fakes/recording_observability_service.h"

using namespace corvane;
using foundation::DateTime;
using foundation::Json;
using foundation::runUntilDone;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

// Name of the remote table that rows are pushed to and that watches listen on.
constexpr const char* kTable = "user_settings";

// Builds a user whose email is formed from the id.
User userNamed(const std::string& id) {
  User u;
  u.id = id;
  u.email = id + "@example.com";
  return u;
}

class SettingsCubitTest : public ::testing::Test {
 protected:
  // Storage is installed per test before any holder exists. The repository joins the fake local
  // source, a remote source over the fake client, an icon service and the clock.
  void SetUp() override {
    foundation::setHydratedStorage(storage);
    repository = std::make_shared<SettingsRepositoryImpl>(
        local, std::make_shared<SupabaseSettingsRemoteDataSource>(client), icons(), clock);
  }
  // The holder is closed and its queued work flushed before realtime is stopped and the storage
  // dropped. The null check covers tests that never called start or that already reset the holder.
  void TearDown() override {
    if (cubit) cubit->close();
    foundation::flushEvents();
    cubit.reset();
    runUntilDone(repository->stopRealtime());
    foundation::setHydratedStorage(nullptr);
  }

  // Returns a new in-memory icon service each time the repository is rebuilt.
  std::shared_ptr<SourceAppIconService> icons() {
    return std::make_shared<SourceAppIconService>(
        std::make_shared<test_fakes::InMemoryCacheService<foundation::Bytes>>(clock));
  }

  // Starts the holder and lets its first boot (the anonymous user) finish.
  SettingsCubit& start() {
    cubit = std::make_unique<SettingsCubit>(auth, repository, clock);
    // States go into a shared vector that the listener captures, so the list outlives the holder
    // and tests can clear or copy it.
    states = std::make_shared<std::vector<SettingsState>>();
    auto seen = states;
    stateSub = cubit->stream().listen([seen](const SettingsState& s) { seen->push_back(s); });
    foundation::flushEvents();
    return *cubit;
  }
  void signIn(const std::string& id) {
    auth->setUser(userNamed(id));
    foundation::flushEvents();
  }
  // Only valid while the holder holds a value.
  const UserSettings& value() const { return *cubit->state().settings.value(); }
  // at throws if the user's local row was never written.
  UserSettingsModel stored(const std::string& id) const { return local->rows.at(id); }

  // Another device's save arriving through the realtime stream.
  void fromOtherDevice(const std::string& id, const UserSettingsChanges& changes) {
    // The other device's row is built from this device's stored row, so every field not named in
    // changes matches, and it is pushed as the model's JSON.
    UserSettings other = stored(id).toEntity().copyWith(changes);
    client->pushRows(kTable, {UserSettingsModel::fromEntity(other).toJson()});
    foundation::flushEvents();
  }

  std::shared_ptr<foundation::InMemoryHydratedStorage> storage =
      std::make_shared<foundation::InMemoryHydratedStorage>();
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<test_fakes::FakeAuthRepository> auth =
      std::make_shared<test_fakes::FakeAuthRepository>();
  std::shared_ptr<test_fakes::FakeSettingsLocalDataSource> local =
      std::make_shared<test_fakes::FakeSettingsLocalDataSource>();
  std::shared_ptr<test_fakes::FakeRemoteSyncClient> client =
      std::make_shared<test_fakes::FakeRemoteSyncClient>();
  // Captures the observability hints and breadcrumbs and the log lines that the failure tests
  // check.
  test_fakes::ScopedObservability observability;
  std::shared_ptr<SettingsRepositoryImpl> repository;
  std::unique_ptr<SettingsCubit> cubit;
  std::shared_ptr<std::vector<SettingsState>> states;
  foundation::Subscription stateSub;
  foundation::CapturingLogSink log;
};

}  // namespace

TEST_F(SettingsCubitTest, TheFirstEventBootsAnonymousLocallyOnly) {
  start();
  EXPECT_EQ(cubit->currentUserId(), "anonymous");
  ASSERT_TRUE(cubit->state().settings.isSuccess());
  EXPECT_EQ(value(), UserSettings::initial("anonymous", *clock));
  EXPECT_EQ(local->rows.count("anonymous"), 1u);
  // The anonymous boot touches only local storage: no remote request and no realtime watch.
  EXPECT_EQ(client->requests(), 0) << "neither refresh nor realtime for anonymous";
  EXPECT_TRUE(client->watches.empty());
  ASSERT_FALSE(states->empty());
  // The first state the listener sees is loading, before the booted value.
  EXPECT_TRUE(states->front().settings.isLoading());

  // The same user again while followed: nothing to do.
  const auto before = *states;
  auth->setUser(User::anonymous());
  foundation::flushEvents();
  EXPECT_TRUE(
      log.contains("SettingsCubit: Auth state changed but user is the same (anonymous), no action "
                   "needed."));
  EXPECT_EQ(*states, before);
}

TEST_F(SettingsCubitTest, SigningInResetsToTheStartStateThenBootsTheUserWithTheBackend) {
  start();
  // A light theme is set while anonymous so the sign-in can be checked for dropping it.
  runUntilDone(cubit->updateTheme("light"));
  foundation::flushEvents();
  EXPECT_EQ(value().theme, "light");
  states->clear();
  signIn("u1");

  // At least three states follow the sign-in. The first is the empty start state, and every later
  // state that carries a value must belong to u1.
  ASSERT_GE(states->size(), 3u);
  EXPECT_EQ((*states)[0], SettingsState{}) << "the previous user's values vanish first";
  for (const auto& s : *states) {
    if (s.settings.value()) {
      EXPECT_EQ(s.settings.value()->userId, "u1");
    }
  }
  EXPECT_EQ(cubit->currentUserId(), "u1");
  EXPECT_EQ(value().theme, "dark") << "u1's own record, not anonymous's";
  EXPECT_EQ(client->fetches.size(), 2u) << "the first-sign-in read, then the refresh";
  ASSERT_EQ(client->watches.size(), 1u);
  // The realtime watch is filtered by the signed-in user's id.
  EXPECT_EQ(client->watches[0].filters, (RemoteFilters{{"user_id", "u1"}}));

  // Signing out stops following the backend.
  signIn("anonymous");
  EXPECT_EQ(client->watchListeners(kTable), 0);
  // Back on anonymous, its locally stored light theme is booted again.
  EXPECT_EQ(value().theme, "light");
}

TEST_F(SettingsCubitTest, ARealtimeEchoReachesTheState) {
  start();
  signIn("u1");
  // Another device's save arrives on the realtime stream and lands in the state with a success
  // status.
  fromOtherDevice("u1", {.theme = "system", .maxHistoryItems = 5000});
  EXPECT_EQ(value().theme, "system");
  EXPECT_EQ(value().maxHistoryItems, 5000);
  EXPECT_TRUE(cubit->state().settings.isSuccess());
}

TEST_F(SettingsCubitTest, InterleavedBootsKeepOnlyTheNewestUser) {
  start();
  // A's first-sign-in read stays in flight until B has booted.
  client->beforeFetch = [this](const RemoteFilters& filters) -> QCoro::Task<void> {
    if (filters.at("user_id") == "userA") {
      auto wait = clock->delay(seconds(10));
      co_await std::move(wait);
    }
  };
  // Both users have a backend row with its own theme, so any of A's values landing after B had
  // booted would show up as theme "a".
  client->tables[kTable] = {
      UserSettingsModel::fromEntity(UserSettings::initial("userA", *clock).copyWith({.theme = "a"}))
          .toJson(),
      UserSettingsModel::fromEntity(UserSettings::initial("userB", *clock).copyWith({.theme = "b"}))
          .toJson()};
  states->clear();
  // B signs in while A's fetch waits for 10 seconds of fake time. Advancing the clock afterwards
  // releases A's fetch while B is already current.
  signIn("userA");
  signIn("userB");
  clock->advance(seconds(10));
  foundation::flushEvents();

  EXPECT_EQ(cubit->currentUserId(), "userB");
  EXPECT_EQ(value().userId, "userB");
  EXPECT_EQ(value().theme, "b");
  bool sawB = false;
  // Once a state for B has been seen, every later state that carries a value must belong to B.
  for (const auto& s : *states) {
    if (!s.settings.value()) continue;
    if (s.settings.value()->userId == "userB") sawB = true;
    if (sawB) {
      EXPECT_EQ(s.settings.value()->userId, "userB") << "A's results never land after B";
    }
  }
  ASSERT_EQ(client->watches.size(), 1u) << "A's boot never subscribes";
  EXPECT_EQ(client->watches[0].filters, (RemoteFilters{{"user_id", "userB"}}));
  EXPECT_EQ(client->watchListeners(kTable), 1);
  EXPECT_TRUE(local->rows.at("userA").theme == "a") << "A's row stays A's own";
}

TEST_F(SettingsCubitTest, TimedPrivateSessionsEndOnTime) {
  start();
  signIn("u1");
  // Each length runs in turn on the same user, and timing is checked one second before the end and
  // exactly at it. For 15 minutes started at T the end is T+15m: still on at T+14m59s, off at
  // T+15m.
  for (int minutesGiven : {15, 60}) {
    const DateTime startedAt = clock->now();
    runUntilDone(cubit->startPrivateSession(minutesGiven));
    foundation::flushEvents();
    EXPECT_TRUE(value().incognitoMode);
    EXPECT_TRUE(cubit->state().trackingPaused());
    EXPECT_EQ(value().incognitoSessionDurationMinutes, minutesGiven);
    EXPECT_EQ(value().incognitoSessionEndTime, startedAt.add(minutes(minutesGiven)));
    EXPECT_TRUE(value().incognitoSessionEndTime->isUtc());
    EXPECT_EQ(stored("u1").incognitoSessionEndTime, startedAt.add(minutes(minutesGiven)));
    EXPECT_EQ(client->tables[kTable].back()["incognito_session_duration_minutes"], minutesGiven)
        << "the session reaches the backend row";
    // Right after starting, the remaining time equals the full length, because the fake clock has
    // not moved.
    EXPECT_EQ(cubit->state().remainingSessionTime(clock->now()), minutes(minutesGiven));

    clock->advance(minutes(minutesGiven) - seconds(1));
    EXPECT_TRUE(value().incognitoMode) << minutesGiven;
    clock->advance(seconds(1));
    EXPECT_FALSE(value().incognitoMode) << minutesGiven;
    EXPECT_EQ(value().incognitoSessionDurationMinutes, std::nullopt);
    EXPECT_EQ(value().incognitoSessionEndTime, std::nullopt);
    EXPECT_FALSE(stored("u1").incognitoMode);
    EXPECT_EQ(cubit->state().remainingSessionTime(clock->now()), std::nullopt);
    // No timer is left after the session ends, so the next round starts clean.
    EXPECT_EQ(clock->pendingTimers(), 0);
  }
}

TEST_F(SettingsCubitTest, UntilDisabledLastsUntilTurnedOff) {
  start();
  // With no duration, the mode has no end time and arms no timer, so 48 hours pass with it still
  // on.
  runUntilDone(cubit->updateIncognitoMode(true));
  foundation::flushEvents();
  EXPECT_TRUE(value().incognitoMode);
  EXPECT_EQ(value().incognitoSessionEndTime, std::nullopt);
  EXPECT_EQ(cubit->state().remainingSessionTime(clock->now()), std::nullopt);
  EXPECT_EQ(clock->pendingTimers(), 0);
  clock->advance(std::chrono::hours(48));
  EXPECT_TRUE(value().incognitoMode);
  runUntilDone(cubit->updateIncognitoMode(false));
  foundation::flushEvents();
  EXPECT_FALSE(cubit->state().trackingPaused());
}

TEST_F(SettingsCubitTest, TurningOffEndsATimedSessionEarly) {
  start();
  runUntilDone(cubit->startPrivateSession(60));
  clock->advance(minutes(5));
  // Called without an argument while the session is on, it turns the mode off. No timer remains,
  // and moving past the old end writes nothing.
  runUntilDone(cubit->updateIncognitoMode());
  foundation::flushEvents();
  EXPECT_FALSE(value().incognitoMode);
  EXPECT_EQ(clock->pendingTimers(), 0);
  const auto saves = local->writes.size();
  clock->advance(minutes(60));
  EXPECT_EQ(local->writes.size(), saves) << "no timer is left to save anything";
}

TEST_F(SettingsCubitTest, AStoredSessionIsReArmedAtStartOrEndedWhenPast) {
  struct Case {
    foundation::Duration endFromNow;
    bool onAfterBoot;
  };
  // Two cases. An end 10 minutes ahead keeps the mode on through boot and ends it exactly at the
  // stored end. An end 1 minute in the past turns the mode off during boot.
  for (const Case c : {Case{minutes(10), true}, Case{-minutes(1), false}}) {
    UserSettings row = UserSettings::initial("anonymous", *clock);
    row =
        row.copyWith({.incognitoMode = true,
                      .incognitoSessionDurationMinutes = [] { return std::optional<int>(15); },
                      .incognitoSessionEndTime =
                          [&] { return std::optional<DateTime>(clock->now().add(c.endFromNow)); }});
    // The row is placed in local storage before start, as a restart would find it.
    local->rows["anonymous"] = UserSettingsModel::fromEntity(row);
    start();
    EXPECT_EQ(value().incognitoMode, c.onAfterBoot);
    if (c.onAfterBoot) {
      clock->advance(minutes(10) - seconds(1));
      EXPECT_TRUE(value().incognitoMode);
      clock->advance(seconds(1));
      EXPECT_FALSE(value().incognitoMode) << "ends at the stored end, after a restart";
    }
    // Each case rebuilds the local source and the repository, so the next boot does not see this
    // case's row.
    cubit->close();
    cubit.reset();
    local = std::make_shared<test_fakes::FakeSettingsLocalDataSource>();
    repository = std::make_shared<SettingsRepositoryImpl>(
        local, std::make_shared<SupabaseSettingsRemoteDataSource>(client), icons(), clock);
  }
}

TEST_F(SettingsCubitTest, ASecondDevicesNewerChoiceSurvivesThisDevicesTimer) {
  start();
  signIn("u1");
  runUntilDone(cubit->startPrivateSession(15));
  foundation::flushEvents();

  // At minute 5 the other device extends the session to an hour from then.
  clock->advance(minutes(5));
  // The extended end falls at minute 65 from the start. The clock then moves to minute 16, where
  // the mode is still on, and to minute 66, where it is off, so the local minute-15 timer yielded
  // to the newer end.
  const DateTime extendedEnd = clock->now().add(minutes(60));
  fromOtherDevice(
      "u1", {.incognitoSessionDurationMinutes = [] { return std::optional<int>(60); },
             .incognitoSessionEndTime = [&] { return std::optional<DateTime>(extendedEnd); }});
  clock->advance(minutes(11));
  EXPECT_TRUE(value().incognitoMode) << "the old 15-minute end no longer counts";
  clock->advance(minutes(50));
  EXPECT_FALSE(value().incognitoMode);

  // A session here, then "until disabled" chosen on the other device: no timer may end it.
  runUntilDone(cubit->startPrivateSession(15));
  foundation::flushEvents();
  fromOtherDevice("u1", {.incognitoSessionDurationMinutes = [] { return std::optional<int>(); },
                         .incognitoSessionEndTime = [] { return std::optional<DateTime>(); }});
  // Clearing the duration and the end on the other device cancels this device's timer, and the
  // mode stays on in both the state and storage.
  EXPECT_EQ(clock->pendingTimers(), 0);
  clock->advance(minutes(30));
  EXPECT_TRUE(value().incognitoMode);
  EXPECT_TRUE(stored("u1").incognitoMode);
}

TEST_F(SettingsCubitTest, AStaleTimerReadsTheStoredEndBeforeEndingAnything) {
  start();
  runUntilDone(cubit->startPrivateSession(15));
  foundation::flushEvents();
  // The stored row moves on without this holder having seen it yet.
  local->rows["anonymous"].incognitoSessionEndTime = clock->now().add(minutes(45));
  clock->advance(minutes(15));
  EXPECT_TRUE(stored("anonymous").incognitoMode) << "the timer found a later end and waited";
  clock->advance(minutes(30));
  EXPECT_FALSE(stored("anonymous").incognitoMode);

  // The stored row was turned off meanwhile: the timer writes nothing.
  runUntilDone(cubit->startPrivateSession(15));
  foundation::flushEvents();
  // The row is switched off directly in storage. When the old timer fires at minute 15 it writes
  // nothing.
  local->rows["anonymous"].incognitoMode = false;
  local->rows["anonymous"].incognitoSessionEndTime.reset();
  const auto saves = local->writes.size();
  clock->advance(minutes(15));
  EXPECT_EQ(local->writes.size(), saves);
}

TEST_F(SettingsCubitTest, LongWaitsAreClampedAndTheWallClockIsCheckedAfterSleep) {
  start();
  runUntilDone(cubit->startPrivateSession(15));
  foundation::flushEvents();
  ASSERT_EQ(clock->pendingTimers(), 1);
  // The machine sleeps for an hour: the wall clock moves on, the timer's
  // remaining wait does not.
  clock->sleep(std::chrono::hours(1));
  clock->advance(SettingsCubit::kSessionCheckInterval);
  EXPECT_FALSE(value().incognitoMode) << "ended within one check after waking";

  // An end far beyond what a timer can hold: the wait is taken in steps.
  const DateTime farEnd = clock->now().add(std::chrono::hours(24 * 400));
  // 576000 minutes is 400 days, matching farEnd. Only one timer is pending at a time, and it is
  // re-armed after each check interval.
  runUntilDone(repository->update(value().copyWith(
      {.incognitoMode = true,
       .incognitoSessionDurationMinutes = [] { return std::optional<int>(576000); },
       .incognitoSessionEndTime = [&] { return std::optional<DateTime>(farEnd); }})));
  foundation::flushEvents();
  EXPECT_EQ(clock->pendingTimers(), 1);
  clock->advance(SettingsCubit::kSessionCheckInterval * 3);
  EXPECT_TRUE(value().incognitoMode);
  EXPECT_EQ(clock->pendingTimers(), 1) << "re-armed after each step";
  // The clock jumps to 30 seconds before the end, and one more check interval carries it past the
  // end, so the mode goes off.
  clock->setNow(farEnd.subtract(seconds(30)));
  clock->advance(SettingsCubit::kSessionCheckInterval);
  EXPECT_FALSE(value().incognitoMode);
}

TEST_F(SettingsCubitTest, TogglingIgnoredApplicationsAndWhatThePageShows) {
  start();
  EXPECT_TRUE(cubit->state().excludedApps().empty()) << "the page says no apps are ignored";
  // Two apps, one with icon bytes and one without.
  const SourceApp editor{"com.editor", "Editor", std::nullopt};
  const SourceApp vault{"com.vault", "Vault", foundation::Bytes{1, 2}};

  runUntilDone(cubit->toggleAppExclusion(editor));
  foundation::flushEvents();
  runUntilDone(cubit->toggleAppExclusion(vault));
  foundation::flushEvents();
  ASSERT_EQ(cubit->state().excludedApps().size(), 2u);
  EXPECT_EQ(cubit->state().excludedApps()[1].bundleId, "com.vault") << "added at the end";
  EXPECT_EQ(cubit->state().excludeAppResult.value()->bundleId, "com.vault");
  EXPECT_TRUE(cubit->state().excludeAppResult.isSuccess());
  EXPECT_TRUE(cubit->state().includeAppResult.isInitial());
  EXPECT_EQ(stored("anonymous").excludedApps.size(), 2u);

  // Resume Tracking on a tile: every entry with that bundle id goes.
  runUntilDone(repository->update(value().copyWith(
      {.excludedApps = std::vector<SourceApp>{editor, vault, {"com.editor", "Editor 2", {}}}})));
  foundation::flushEvents();
  // Removal matches on bundle id only. The name differs from both entries, yet both com.editor
  // entries go, and includeAppResult carries the name that was passed in.
  runUntilDone(cubit->toggleAppExclusion(SourceApp{"com.editor", "Other name", {}}));
  foundation::flushEvents();
  ASSERT_EQ(cubit->state().excludedApps().size(), 1u);
  EXPECT_EQ(cubit->state().excludedApps()[0].bundleId, "com.vault");
  EXPECT_EQ(cubit->state().includeAppResult.value()->name, "Other name");

  runUntilDone(cubit->toggleAppExclusion(vault));
  foundation::flushEvents();
  EXPECT_TRUE(cubit->state().excludedApps().empty());
  EXPECT_EQ(cubit->state().includeAppResult.value()->bundleId, "com.vault");

  // Nothing to toggle: no save.
  const auto saves = local->writes.size();
  runUntilDone(cubit->toggleAppExclusion(std::nullopt));
  EXPECT_EQ(local->writes.size(), saves);
}

TEST_F(SettingsCubitTest, FieldSettersChangeOneFieldEach) {
  start();
  // Each setter copies the value the state holds; the saved row comes back
  // through the local stream before the next edit, as between two clicks.
  auto edit = [](QCoro::Task<void>&& task) {
    runUntilDone(std::move(task));
    foundation::flushEvents();
  };
  edit(cubit->updateTheme("light"));
  edit(cubit->updateShortcuts({{"toggle_window", "Ctrl + Alt + V"}}));
  edit(cubit->updateAutoSync(true));
  edit(cubit->updateSyncInterval(15));
  edit(cubit->updateMaxHistoryItems(2000));
  edit(cubit->updateRetentionDays(30));
  edit(cubit->updateShowSourceApp(false));
  edit(cubit->updatePreviewImages(false));
  edit(cubit->updatePreviewLinks(false));
  foundation::flushEvents();
  // All nine fields are read back from the stored row, which shows that no setter overwrote
  // another setter's field.
  const UserSettingsModel m = stored("anonymous");
  EXPECT_EQ(m.theme, "light");
  EXPECT_EQ(m.shortcuts, (std::map<std::string, std::string>{{"toggle_window", "Ctrl + Alt + V"}}));
  EXPECT_TRUE(m.autoSync);
  EXPECT_EQ(m.syncIntervalMinutes, 15);
  EXPECT_EQ(m.maxHistoryItems, 2000);
  EXPECT_EQ(m.retentionDays, 30);
  EXPECT_FALSE(m.showSourceApp);
  EXPECT_FALSE(m.previewImages);
  EXPECT_FALSE(m.previewLinks);
  EXPECT_EQ(cubit->state().shortcuts().at("toggle_window"), "Ctrl + Alt + V");
}

TEST_F(SettingsCubitTest, WithoutSettingsTheOperationsDoNothing) {
  // Closed before its first boot: it never holds a value.
  SettingsCubit idle(std::make_shared<test_fakes::FakeAuthRepository>(), repository, clock);
  idle.close();
  ASSERT_FALSE(idle.state().settings.value());
  runUntilDone(idle.updateIncognitoMode(true));
  runUntilDone(idle.startPrivateSession(15));
  runUntilDone(idle.updateTheme("light"));
  runUntilDone(idle.toggleAppExclusion(SourceApp{"com.a", "A", {}}));
  EXPECT_TRUE(local->writes.empty());
  EXPECT_EQ(clock->pendingTimers(), 0);
  EXPECT_FALSE(idle.state().trackingPaused()) << "the button shows Pause Tracking";
}

TEST_F(SettingsCubitTest, AFailedSaveKeepsTheValueWithTheErrorUntilTheNextLocalValue) {
  start();
  // The local write fails, so the status becomes an error, the earlier dark value stays, and
  // exactly one log line names the user. After the failure is cleared, the same update succeeds
  // and the new value appears.
  local->upsertError = "disk full";
  runUntilDone(cubit->updateTheme("light"));
  const auto& settings = cubit->state().settings;
  ASSERT_TRUE(settings.isError());
  EXPECT_EQ(settings.value()->theme, "dark") << "the last value stays visible";
  EXPECT_EQ(settings.error()->message(),
            "Failed to update settings: CacheException -> Failed to update settings: disk full");
  EXPECT_EQ(log.matching("Error updating settings for user anonymous: ", "SettingsCubit").size(),
            1u);

  local->upsertError.reset();
  runUntilDone(cubit->updateTheme("light"));
  foundation::flushEvents();
  EXPECT_TRUE(cubit->state().settings.isSuccess());
  EXPECT_EQ(value().theme, "light");
}

TEST_F(SettingsCubitTest, BootAndWatchFailuresAreShownLoggedAndReported) {
  // The boot's write fails. The state shows the load error, the refresh failure is logged, and a
  // hint naming the operation and user is recorded with a warning breadcrumb.
  local->upsertError = "disk full";
  start();
  const auto& settings = cubit->state().settings;
  ASSERT_TRUE(settings.isError());
  EXPECT_EQ(settings.error()->message(),
            "Failed to load settings: CacheException -> Failed to update settings: disk full");
  EXPECT_TRUE(log.contains(
      "SettingsCubit: failed to refresh settings from remote, continuing with local: "));
  EXPECT_EQ(observability->hints().back(),
            (Json{{"operation", "boot_refresh_settings"}, {"userId", "anonymous"}}));
  ASSERT_TRUE(
      observability->hasBreadcrumb("Settings refresh failed during boot, using local settings"));
  EXPECT_EQ(observability->breadcrumbs.back().level, ObservabilityLevel::warning);

  // The local stream stays followed after a failed boot.
  local->upsertError.reset();
  runUntilDone(repository->update(UserSettings::initial("anonymous", *clock)));
  foundation::flushEvents();
  EXPECT_TRUE(cubit->state().settings.isSuccess());

  // A failing local watch keeps the last value but sets an error status, logs it, and records a
  // hint and an error-level breadcrumb.
  local->failWatch("anonymous", "row unreadable");
  foundation::flushEvents();
  EXPECT_EQ(cubit->state().settings.error()->message(),
            "Failed to watch local settings: row unreadable");
  EXPECT_TRUE(cubit->state().settings.value().has_value());
  EXPECT_TRUE(log.contains("SettingsCubit: error watching local settings: row unreadable"));
  EXPECT_EQ(observability->hints().back(), (Json{{"operation", "watch_local_settings"}}));
  EXPECT_EQ(observability->breadcrumbs.back().message, "Local settings watch failed");
  EXPECT_EQ(observability->breadcrumbs.back().level, ObservabilityLevel::error);
}

TEST_F(SettingsCubitTest, RefreshSettingsTakesTheBackendRowAndOnlyLogsItsFailure) {
  start();
  signIn("u1");
  UserSettings remote = stored("u1").toEntity().copyWith({.theme = "system"});
  client->tables[kTable] = {UserSettingsModel::fromEntity(remote).toJson()};
  runUntilDone(cubit->refreshSettings());
  foundation::flushEvents();
  EXPECT_EQ(value().theme, "system");

  // With the fetch failing and u1's local row removed, the refresh logs once and leaves the state
  // equal to the copy taken before.
  client->fetchError = "offline";
  local->rows.erase("u1");
  const auto before = cubit->state();
  runUntilDone(cubit->refreshSettings());
  EXPECT_EQ(log.matching("SettingsCubit: error refreshing settings: ", "SettingsCubit").size(), 1u);
  EXPECT_EQ(cubit->state(), before);
}

TEST_F(SettingsCubitTest, CloseStopsTheBackendAndTheTimer) {
  start();
  signIn("u1");
  runUntilDone(cubit->startPrivateSession(15));
  // After close, the realtime listener and the session timer are gone, and a later change of user
  // is ignored.
  cubit->close();
  foundation::flushEvents();
  EXPECT_EQ(client->watchListeners(kTable), 0);
  EXPECT_EQ(clock->pendingTimers(), 0);
  auth->setUser(userNamed("u2"));
  foundation::flushEvents();
  EXPECT_EQ(cubit->currentUserId(), "u1") << "no more sign-in changes";
}

TEST_F(SettingsCubitTest, PersistsValuesOnlyAndRestoresThemAsInitial) {
  start();
  runUntilDone(cubit->toggleAppExclusion(SourceApp{"com.a", "A", foundation::Bytes{9}}));
  foundation::flushEvents();
  // The saved state has exactly three keys. The settings are saved as the model's JSON, and the
  // app results as bundle id and name only, with no status.
  const Json saved = *storage->read("SettingsCubit");
  EXPECT_EQ(saved["excludeAppResult"], (Json{{"bundle_id", "com.a"}, {"name", "A"}}))
      << "no icon, no status";
  EXPECT_EQ(saved["includeAppResult"], nullptr);
  EXPECT_EQ(saved["settings"], UserSettingsModel::fromEntity(value()).toJson());
  EXPECT_EQ(saved.size(), 3u);

  cubit->close();
  cubit.reset();
  Json stored = saved;
  // excludeAppResult is cleared before restoring. The restored settings keep their value but carry
  // the initial status until a boot runs.
  stored["excludeAppResult"] = nullptr;
  runUntilDone(storage->write("SettingsCubit", stored));
  SettingsCubit restored(std::make_shared<test_fakes::FakeAuthRepository>(), repository, clock);
  EXPECT_TRUE(restored.state().excludeAppResult.isInitial());
  EXPECT_FALSE(restored.state().excludeAppResult.value());
  EXPECT_FALSE(restored.state().includeAppResult.value());
  ASSERT_TRUE(restored.state().settings.value());
  EXPECT_TRUE(restored.state().settings.isInitial());
  EXPECT_EQ(restored.state().settings.value()->excludedApps[0].bundleId, "com.a");
  restored.close();

  // Any entry that cannot be read: nothing is restored.
  for (const Json& bad :
       {Json{{"settings", Json{{"theme", "light"}}}},
        Json{{"excludeAppResult", Json{{"name", "A"}}}}, Json{{"includeAppResult", "com.a"}}}) {
    runUntilDone(storage->write("SettingsCubit", bad));
    SettingsCubit fresh(std::make_shared<test_fakes::FakeAuthRepository>(), repository, clock);
    EXPECT_EQ(fresh.state(), SettingsState{}) << bad.dump();
    fresh.close();
  }
  EXPECT_EQ(log.matching("Error deserializing SettingsState: ", "SettingsCubit").size(), 3u);
}

TEST(PrivateSessionChoice, TheDialogsRowsGiveTheirMinutes) {
  // Maps each dialog choice to its minutes, with no count for the choice that has no end.
  EXPECT_EQ(privateSessionMinutes(PrivateSessionChoice::fifteenMinutes), 15);
  EXPECT_EQ(privateSessionMinutes(PrivateSessionChoice::oneHour), 60);
  EXPECT_EQ(privateSessionMinutes(PrivateSessionChoice::untilDisabled), std::nullopt);
}
