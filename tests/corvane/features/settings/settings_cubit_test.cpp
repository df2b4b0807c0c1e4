#include <gtest/gtest.h>

#include "corvane/features/settings/data/datasources/supabase_settings_remote_data_source.h"
#include "corvane/features/settings/data/repositories/settings_repository_impl.h"
#include "corvane/features/settings/presentation/settings_cubit.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_remote_sync_client.h"
#include "tests/fakes/fake_settings_local_data_source.h"
#include "tests/fakes/recording_observability_service.h"

using namespace corvane;
using foundation::DateTime;
using foundation::Json;
using foundation::runUntilDone;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

constexpr const char* kTable = "user_settings";

User userNamed(const std::string& id) {
  User u;
  u.id = id;
  u.email = id + "@example.com";
  return u;
}

class SettingsCubitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::setHydratedStorage(storage);
    Observability::setService(observability);
    repository = std::make_shared<SettingsRepositoryImpl>(
        local, std::make_shared<SupabaseSettingsRemoteDataSource>(client),
        std::make_shared<SourceAppIconService>(nullptr), clock);
  }
  void TearDown() override {
    if (cubit) cubit->close();
    foundation::flushEvents();
    cubit.reset();
    runUntilDone(repository->stopRealtime());
    Observability::setService(nullptr);
    foundation::setHydratedStorage(nullptr);
  }

  // Starts the holder and lets its first boot (the anonymous user) finish.
  SettingsCubit& start() {
    cubit = std::make_unique<SettingsCubit>(auth, repository, clock);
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
  const UserSettings& value() const { return *cubit->state().settings.value(); }
  UserSettingsModel stored(const std::string& id) const { return local->rows.at(id); }

  // Another device's save arriving through the realtime stream.
  void fromOtherDevice(const std::string& id, const UserSettingsChanges& changes) {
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
  std::shared_ptr<test_fakes::RecordingObservabilityService> observability =
      std::make_shared<test_fakes::RecordingObservabilityService>();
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
  EXPECT_EQ(client->requests(), 0) << "neither refresh nor realtime for anonymous";
  EXPECT_TRUE(client->watches.empty());
  ASSERT_FALSE(states->empty());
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
  runUntilDone(cubit->updateTheme("light"));
  foundation::flushEvents();
  EXPECT_EQ(value().theme, "light");
  states->clear();
  signIn("u1");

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
  EXPECT_EQ(client->watches[0].filters, (RemoteFilters{{"user_id", "u1"}}));

  // Signing out stops following the backend.
  signIn("anonymous");
  EXPECT_EQ(client->watchListeners(kTable), 0);
  EXPECT_EQ(value().theme, "light");
}

TEST_F(SettingsCubitTest, ARealtimeEchoReachesTheState) {
  start();
  signIn("u1");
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
  client->tables[kTable] = {
      UserSettingsModel::fromEntity(UserSettings::initial("userA", *clock).copyWith({.theme = "a"}))
          .toJson(),
      UserSettingsModel::fromEntity(UserSettings::initial("userB", *clock).copyWith({.theme = "b"}))
          .toJson()};
  states->clear();
  signIn("userA");
  signIn("userB");
  clock->advance(seconds(10));
  foundation::flushEvents();

  EXPECT_EQ(cubit->currentUserId(), "userB");
  EXPECT_EQ(value().userId, "userB");
  EXPECT_EQ(value().theme, "b");
  bool sawB = false;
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
    EXPECT_EQ(cubit->state().remainingSessionTime(clock->now()), minutes(minutesGiven));

    clock->advance(minutes(minutesGiven) - seconds(1));
    EXPECT_TRUE(value().incognitoMode) << minutesGiven;
    clock->advance(seconds(1));
    EXPECT_FALSE(value().incognitoMode) << minutesGiven;
    EXPECT_EQ(value().incognitoSessionDurationMinutes, std::nullopt);
    EXPECT_EQ(value().incognitoSessionEndTime, std::nullopt);
    EXPECT_FALSE(stored("u1").incognitoMode);
    EXPECT_EQ(cubit->state().remainingSessionTime(clock->now()), std::nullopt);
    EXPECT_EQ(clock->pendingTimers(), 0);
  }
}

TEST_F(SettingsCubitTest, UntilDisabledLastsUntilTurnedOff) {
  start();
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
  for (const Case c : {Case{minutes(10), true}, Case{-minutes(1), false}}) {
    UserSettings row = UserSettings::initial("anonymous", *clock);
    row =
        row.copyWith({.incognitoMode = true,
                      .incognitoSessionDurationMinutes = [] { return std::optional<int>(15); },
                      .incognitoSessionEndTime =
                          [&] { return std::optional<DateTime>(clock->now().add(c.endFromNow)); }});
    local->rows["anonymous"] = UserSettingsModel::fromEntity(row);
    start();
    EXPECT_EQ(value().incognitoMode, c.onAfterBoot);
    if (c.onAfterBoot) {
      clock->advance(minutes(10) - seconds(1));
      EXPECT_TRUE(value().incognitoMode);
      clock->advance(seconds(1));
      EXPECT_FALSE(value().incognitoMode) << "ends at the stored end, after a restart";
    }
    cubit->close();
    cubit.reset();
    local = std::make_shared<test_fakes::FakeSettingsLocalDataSource>();
    repository = std::make_shared<SettingsRepositoryImpl>(
        local, std::make_shared<SupabaseSettingsRemoteDataSource>(client),
        std::make_shared<SourceAppIconService>(nullptr), clock);
  }
}

TEST_F(SettingsCubitTest, ASecondDevicesNewerChoiceSurvivesThisDevicesTimer) {
  start();
  signIn("u1");
  runUntilDone(cubit->startPrivateSession(15));
  foundation::flushEvents();

  // At minute 5 the other device extends the session to an hour from then.
  clock->advance(minutes(5));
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
  runUntilDone(repository->update(value().copyWith(
      {.incognitoMode = true,
       .incognitoSessionDurationMinutes = [] { return std::optional<int>(576000); },
       .incognitoSessionEndTime = [&] { return std::optional<DateTime>(farEnd); }})));
  foundation::flushEvents();
  EXPECT_EQ(clock->pendingTimers(), 1);
  clock->advance(SettingsCubit::kSessionCheckInterval * 3);
  EXPECT_TRUE(value().incognitoMode);
  EXPECT_EQ(clock->pendingTimers(), 1) << "re-armed after each step";
  clock->setNow(farEnd.subtract(seconds(30)));
  clock->advance(SettingsCubit::kSessionCheckInterval);
  EXPECT_FALSE(value().incognitoMode);
}
