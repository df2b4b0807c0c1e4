/*
 * Tests SettingsRepositoryImpl against fakes: an in-memory local data source, a fake remote client
 * wrapped in the real SupabaseSettingsRemoteDataSource, a scripted icon service and a fake clock.
 * The fixture builds the repository in SetUp and stops realtime in TearDown, so no subscription
 * outlives a test. Tests cover which user ids reach the backend, first sign-in with and without a
 * backend row or network, and the order and error handling of update. They also cover refresh
 * taking the backend row, the shared per-user watchLocal stream with icon filling, and how
 * realtime rows, errors and overlapping starts are handled.
 */
#include <gtest/gtest.h>

#include "corvane/core/errors/exceptions.h"
#include "corvane/features/settings/data/datasources/supabase_settings_remote_data_source.h"
#include "corvane/features/settings/data/repositories/settings_repository_impl.h"
#include "foundation/async/detach.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_remote_sync_client.h"
#include "tests/fakes/fake_settings_local_data_source.h"
#include "tests/fakes/in_memory_cache_service.h"
#include "tests/fakes/recording_observability_service.h"
#include "tests/support/task_outcome.h"

using namespace corvane;
using foundation::DateTime;
using foundation::Json;
using foundation::runUntilDone;

namespace {

// Every remote fetch, upsert and watch is expected to target this table.
constexpr const char* kTable = "user_settings";

// Icons by bundle id; an id in `failing` makes the lookup throw.
class ScriptedIconService : public SourceAppIconService {
 public:
  // The base gets nullptr; getIcon is overridden below, so lookups answer only from the two
  // members.
  ScriptedIconService() : SourceAppIconService(nullptr) {}
  std::map<std::string, foundation::Bytes> icons;
  std::set<std::string> failing;
  // A listed failing id throws; an unknown id yields nullopt, which watchLocal treats as no cached
  // icon.
  QCoro::Task<std::optional<foundation::Bytes>> getIcon(std::string bundleId) override {
    if (failing.count(bundleId)) throw std::runtime_error("icon cache unreadable");
    auto it = icons.find(bundleId);
    if (it == icons.end()) co_return std::nullopt;
    foundation::Bytes icon = it->second;
    co_return icon;
  }
};

// createdAt is fixed; tests vary only the theme and updatedAt, which they compare.
UserSettingsModel modelOf(const std::string& userId, const std::string& theme, DateTime updatedAt) {
  UserSettingsModel m;
  m.userId = userId;
  m.theme = theme;
  m.createdAt = DateTime::utc(2024, 1, 1);
  m.updatedAt = updatedAt;
  return m;
}

class SettingsRepositoryTest : public ::testing::Test {
 protected:
  // SetUp runs after the member initialisers, so the repository shares the very local, client,
  // icons and clock objects the test inspects.
  void SetUp() override {
    repository = std::make_shared<SettingsRepositoryImpl>(
        local, std::make_shared<SupabaseSettingsRemoteDataSource>(client), icons, clock);
  }
  // stopRealtime ends any subscription a test started, and flushEvents drains queued callbacks
  // before the fixture's members are destroyed.
  void TearDown() override {
    runUntilDone(repository->stopRealtime());
    foundation::flushEvents();
  }

  // Adds a row to the fake backend table in the JSON form the remote source reads.
  void putBackendRow(const UserSettingsModel& m) { client->tables[kTable].push_back(m.toJson()); }

  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<test_fakes::FakeSettingsLocalDataSource> local =
      std::make_shared<test_fakes::FakeSettingsLocalDataSource>();
  std::shared_ptr<test_fakes::FakeRemoteSyncClient> client =
      std::make_shared<test_fakes::FakeRemoteSyncClient>();
  std::shared_ptr<ScriptedIconService> icons = std::make_shared<ScriptedIconService>();
  test_fakes::ScopedObservability observability;
  std::shared_ptr<SettingsRepositoryImpl> repository;
  foundation::CapturingLogSink log;
};

}  // namespace

// "anonymous" is local-only: load creates initial settings from the clock and stores them, update
// and refresh touch only the local row, startRealtime watches nothing, and the client counts zero
// requests.
TEST_F(SettingsRepositoryTest, AnonymousIsNeverSentFetchedOrSubscribed) {
  const UserSettings loaded = runUntilDone(repository->load("anonymous"));
  EXPECT_EQ(loaded, UserSettings::initial("anonymous", *clock));
  ASSERT_EQ(local->rows.count("anonymous"), 1u) << "the new record is stored locally";
  EXPECT_EQ(local->rows["anonymous"].theme, "dark");

  runUntilDone(repository->update(loaded.copyWith({.theme = "light"})));
  EXPECT_EQ(local->rows["anonymous"].theme, "light");
  EXPECT_EQ(runUntilDone(repository->refresh("anonymous"))->theme, "light");
  runUntilDone(repository->startRealtime("anonymous"));
  EXPECT_EQ(client->requests(), 0);
  EXPECT_TRUE(client->watches.empty());
}

TEST_F(SettingsRepositoryTest, FirstSignInTakesTheBackendRowWithoutWritingIt) {
  // The backend row is fetched once with a user_id filter and limit 1, copied locally with its own
  // updatedAt, and not upserted back.
  putBackendRow(modelOf("u1", "light", DateTime::utc(2024, 6, 1)));
  const UserSettings loaded = runUntilDone(repository->load("u1"));
  EXPECT_EQ(loaded.theme, "light");
  EXPECT_EQ(loaded.updatedAt, DateTime::utc(2024, 6, 1));
  EXPECT_EQ(local->rows.at("u1").theme, "light");
  ASSERT_EQ(client->fetches.size(), 1u);
  EXPECT_EQ(client->fetches[0].table, kTable);
  EXPECT_EQ(client->fetches[0].filters, (RemoteFilters{{"user_id", "u1"}}));
  EXPECT_EQ(client->fetches[0].limit, 1);
  EXPECT_TRUE(client->upserts.empty()) << "the user's backend row is never replaced by defaults";

  // A later load reads the local row only.
  runUntilDone(repository->load("u1"));
  // The count stays 1 because a local row now exists, so load no longer asks the backend.
  EXPECT_EQ(client->fetches.size(), 1u);
}

// With no backend row, initial settings are stored locally and then upserted on conflict user_id;
// the sent JSON equals the local row's.
TEST_F(SettingsRepositoryTest, FirstSignInWithoutABackendRowCreatesItLocallyThenRemotely) {
  const UserSettings loaded = runUntilDone(repository->load("u1"));
  EXPECT_EQ(loaded, UserSettings::initial("u1", *clock));
  ASSERT_EQ(client->upserts.size(), 1u);
  EXPECT_EQ(client->upserts[0].table, kTable);
  EXPECT_EQ(client->upserts[0].onConflict, "user_id");
  EXPECT_EQ(client->upserts[0].row, local->rows.at("u1").toJson());
}

TEST_F(SettingsRepositoryTest, FirstSignInOfflineSendsNothingUntilTheBackendHasBeenRead) {
  // The failed first fetch leaves it unknown whether a backend row exists, so the repository keeps
  // a default local row and holds back every upsert.
  client->fetchError = "offline";
  UserSettings loaded = runUntilDone(repository->load("u1"));
  EXPECT_EQ(local->rows.at("u1").theme, "dark");
  runUntilDone(repository->update(loaded.copyWith({.theme = "light"})));
  EXPECT_EQ(local->rows.at("u1").theme, "light") << "edits are kept locally";
  EXPECT_TRUE(client->upserts.empty()) << "a defaults-based row must not overwrite the backend's";

  // Back online: the backend row wins.
  client->fetchError.reset();
  // This backend row is older than the local edit yet replaces it on refresh, and still nothing is
  // upserted.
  putBackendRow(modelOf("u1", "system", DateTime::utc(2020, 1, 1)));
  auto refreshed = runUntilDone(repository->refresh("u1"));
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->theme, "system");
  EXPECT_EQ(local->rows.at("u1").theme, "system");
  EXPECT_TRUE(client->upserts.empty());

  // From now on saves go to the backend as usual.
  runUntilDone(repository->update(*refreshed));
  // After one successful backend read the user is ordinary, so update sends the row.
  EXPECT_EQ(client->upserts.size(), 1u);
}

// When the backend, once reachable, has no row, refresh sends the locally edited row ("light")
// once.
TEST_F(SettingsRepositoryTest, FirstSignInOfflineSendsTheLocalRowWhenTheBackendHasNone) {
  client->fetchError = "offline";
  UserSettings loaded = runUntilDone(repository->load("u1"));
  runUntilDone(repository->update(loaded.copyWith({.theme = "light"})));
  client->fetchError.reset();
  auto refreshed = runUntilDone(repository->refresh("u1"));
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->theme, "light");
  ASSERT_EQ(client->upserts.size(), 1u);
  EXPECT_EQ(client->upserts[0].row, local->rows.at("u1").toJson());

  // Once sent it is an ordinary user: a refresh without a backend row writes nothing.
  client->tables.clear();
  runUntilDone(repository->refresh("u1"));
  // The second refresh finds no backend row again but sends nothing, so the pending first-sign-in
  // send happened only once.
  EXPECT_EQ(client->upserts.size(), 1u);
}

TEST_F(SettingsRepositoryTest, UpdateStampsTheTimeAndWritesLocallyBeforeTheBackend) {
  local->rows["u1"] = modelOf("u1", "dark", DateTime::utc(2024, 1, 1));
  // Advancing three hours makes the stamp written by update differ from the row's own updatedAt.
  clock->advance(std::chrono::hours(3));
  UserSettings s = runUntilDone(repository->load("u1"));
  std::optional<std::string> localThemeWhenSent;
  // The hook reads the local row at the moment the backend upsert is made, which proves the
  // ordering.
  client->onUpsert = [&] { localThemeWhenSent = local->rows.at("u1").theme; };
  runUntilDone(repository->update(s.copyWith({.theme = "light"})));
  EXPECT_EQ(localThemeWhenSent, "light") << "the local row is written first";
  ASSERT_EQ(client->upserts.size(), 1u);
  EXPECT_EQ(local->rows.at("u1").updatedAt, clock->now());
  EXPECT_TRUE(local->rows.at("u1").updatedAt.isUtc());
  EXPECT_EQ(client->upserts[0].row, local->rows.at("u1").toJson());
  // The sent updated_at is the ISO-8601 text of the clock's UTC time.
  EXPECT_EQ(client->upserts[0].row["updated_at"], clock->now().toIso8601String());
  EXPECT_TRUE(observability->hasBreadcrumb("Updating user settings"));
  EXPECT_TRUE(log.contains("SettingsRepositoryImpl.update: updating settings: UserSettingsModel("));
}

TEST_F(SettingsRepositoryTest, ABackendWriteFailureIsLoggedReportedAndNotRetried) {
  local->rows["u1"] = modelOf("u1", "dark", DateTime::utc(2024, 1, 1));
  client->upsertError = "unreachable";
  UserSettings s = runUntilDone(repository->load("u1"));
  // update completes without error although the backend write fails: the local write stands, and
  // the failure is logged and reported instead of thrown.
  EXPECT_EQ(test_support::errorOf(repository->update(s.copyWith({.theme = "light"}))),
            std::nullopt);
  EXPECT_EQ(local->rows.at("u1").theme, "light");
  EXPECT_EQ(local->rows.at("u1").updatedAt, clock->now());
  const auto lines = log.matching(
      "SettingsRepositoryImpl.update: remote sync failed: "
      "NetworkException -> Failed to upsert settings: ",
      "SettingsRepository");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].message.find(" for settings: UserSettingsModel("), std::string::npos);
  EXPECT_TRUE(lines[0].stackTrace.has_value());
  ASSERT_EQ(observability->captures.size(), 1u);
  // This path reports only the operation, with a stack trace; the local-failure path below adds
  // userId and has none.
  EXPECT_EQ(observability->captures[0].hint, (Json{{"operation", "update_settings"}}));
  EXPECT_TRUE(observability->captures[0].hasStackTrace);
  // Moving the fake clock an hour on leaves the count at 1, so no delayed retry is scheduled on
  // this clock.
  clock->advance(std::chrono::hours(1));
  EXPECT_EQ(client->upserts.size(), 1u) << "no retry";
}

TEST_F(SettingsRepositoryTest, ALocalWriteFailureBecomesACacheExceptionAndANetworkOnePassesOn) {
  // A local failure other than a network one is wrapped as CacheException with the prefix "Failed
  // to update settings: ", and the backend is never called.
  local->upsertError = "disk full";
  const auto error = test_support::errorOf(repository->update(UserSettings::initial("u1", *clock)));
  EXPECT_EQ(error, "CacheException -> Failed to update settings: disk full");
  ASSERT_EQ(observability->captures.size(), 1u);
  EXPECT_EQ(observability->captures[0].hint,
            (Json{{"operation", "update_settings"}, {"userId", "u1"}}));
  EXPECT_FALSE(observability->captures[0].hasStackTrace);
  EXPECT_TRUE(client->upserts.empty());

  // A local data source that fails with a NetworkException gets it back unchanged.
  class NetworkFailingLocal : public test_fakes::FakeSettingsLocalDataSource {
    // The unreachable co_return makes this a coroutine, so the throw surfaces through the awaited
    // task.
    QCoro::Task<void> upsertSettings(UserSettingsModel) override {
      throw NetworkException("socket closed");
      co_return;
    }
  };
  SettingsRepositoryImpl other(std::make_shared<NetworkFailingLocal>(),
                               std::make_shared<SupabaseSettingsRemoteDataSource>(client), icons,
                               clock);
  EXPECT_EQ(test_support::errorOf(other.update(UserSettings::initial("u1", *clock))),
            "NetworkException -> socket closed");
}

// Refresh compares no times: a backend row older than the local one still replaces it locally, and
// nothing is sent back.
TEST_F(SettingsRepositoryTest, RefreshTakesTheBackendRowWhateverItsTime) {
  local->rows["u1"] = modelOf("u1", "dark", DateTime::utc(2025, 1, 1));
  putBackendRow(modelOf("u1", "light", DateTime::utc(2020, 1, 1)));
  auto refreshed = runUntilDone(repository->refresh("u1"));
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->theme, "light");
  EXPECT_EQ(local->rows.at("u1").updatedAt, DateTime::utc(2020, 1, 1));
  EXPECT_TRUE(client->upserts.empty());
  EXPECT_TRUE(observability->hasBreadcrumb("Refreshing user settings"));
}

TEST_F(SettingsRepositoryTest, RefreshWithoutABackendRowOrWithoutTheBackend) {
  // No backend row: the local row comes back untouched.
  local->rows["u1"] = modelOf("u1", "dark", DateTime::utc(2025, 1, 1));
  EXPECT_EQ(runUntilDone(repository->refresh("u1"))->theme, "dark");
  // No local write happens when the backend has no row.
  EXPECT_TRUE(local->writes.empty());
  // No row anywhere gives nullopt, not an error.
  EXPECT_EQ(runUntilDone(repository->refresh("u2")), std::nullopt);

  // Unreachable: the local row, or the fetch's error when there is none.
  client->fetchError = "offline";
  // With the fetch failing, an existing local row is returned; u2 has none, so the wrapped fetch
  // error propagates instead.
  EXPECT_EQ(runUntilDone(repository->refresh("u1"))->theme, "dark");
  const auto error = test_support::errorOf(repository->refresh("u2"));
  ASSERT_TRUE(error);
  // rfind with position 0 only matches at the start, so this checks a prefix.
  EXPECT_EQ(error->rfind("NetworkException -> Failed to fetch settings: NetworkException -> "
                         "offline ",
                         0),
            0u)
      << *error;
  // Both failed fetches are reported with the same hint and logged, whether or not a local row
  // covered them.
  EXPECT_EQ(observability->hints(), (std::vector<Json>{Json{{"operation", "refresh_settings"}},
                                                       Json{{"operation", "refresh_settings"}}}));
  EXPECT_EQ(log.matching("SettingsRepositoryImpl.refresh: remote fetch failed: ").size(), 2u);
}

TEST_F(SettingsRepositoryTest, WatchLocalIsSharedPerUserAndReplaysTheLatestValue) {
  local->rows["u1"] = modelOf("u1", "dark", DateTime::utc(2024, 1, 1));
  auto stream = repository->watchLocal("u1");
  // watchLocal is lazy: getting the stream starts no database watch; the first listen does.
  EXPECT_EQ(local->watchStarts["u1"], 0) << "the database watch starts with the first listener";
  std::vector<std::string> first;
  auto a = stream.listen(
      [&](const std::optional<UserSettings>& s) { first.push_back(s ? s->theme : "-"); });
  foundation::flushEvents();
  // Saving a new theme through update reaches the stream through the local watch, giving the
  // second value.
  runUntilDone(
      repository->update(UserSettings::initial("u1", *clock).copyWith({.theme = "light"})));
  foundation::flushEvents();
  EXPECT_EQ(first, (std::vector<std::string>{"dark", "light"}));

  std::vector<std::string> late;
  auto b = repository->watchLocal("u1").listen(
      [&](const std::optional<UserSettings>& s) { late.push_back(s ? s->theme : "-"); });
  foundation::flushEvents();
  // A late listener gets only the latest value at once, and the single database watch serves it
  // too.
  EXPECT_EQ(late, (std::vector<std::string>{"light"})) << "only the latest value, at once";
  EXPECT_EQ(local->watchStarts["u1"], 1) << "one database watch for all listeners";

  // Every listener leaves, one comes back (a sign-out and sign-in again).
  a.cancel();
  b.cancel();
  // This update happens while no one listens; the next listener must still see it rather than the
  // cached "light".
  runUntilDone(
      repository->update(UserSettings::initial("u1", *clock).copyWith({.theme = "system"})));
  foundation::flushEvents();
  std::vector<std::string> again;
  auto c = repository->watchLocal("u1").listen(
      [&](const std::optional<UserSettings>& s) { again.push_back(s ? s->theme : "-"); });
  foundation::flushEvents();
  EXPECT_EQ(again, (std::vector<std::string>{"system"})) << "followed meanwhile: nothing stale";

  // Another user has a stream of its own; no row yet reads as nothing.
  std::vector<std::string> other;
  // u2 gets a separate stream, and its missing row arrives as nullopt, shown as "-".
  auto d = repository->watchLocal("u2").listen(
      [&](const std::optional<UserSettings>& s) { other.push_back(s ? s->theme : "-"); });
  foundation::flushEvents();
  EXPECT_EQ(other, (std::vector<std::string>{"-"}));
}

TEST_F(SettingsRepositoryTest, WatchLocalPutsCachedIconsOnIgnoredApps) {
  UserSettingsModel m = modelOf("u1", "dark", DateTime::utc(2024, 1, 1));
  m.excludedApps = {SourceAppModel{"com.a", "A", std::nullopt},
                    SourceAppModel{"com.b", "B", foundation::Bytes{7}},
                    SourceAppModel{"com.c", "C", foundation::Bytes{8}}};
  local->rows["u1"] = m;
  icons->icons["com.a"] = foundation::Bytes{1};
  // A failing lookup must neither drop the app nor fail the stream; that app keeps the icon it
  // already had.
  icons->failing = {"com.c"};
  std::optional<UserSettings> seen;
  auto sub =
      repository->watchLocal("u1").listen([&](const std::optional<UserSettings>& s) { seen = s; });
  foundation::flushEvents();
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->excludedApps.size(), 3u);
  EXPECT_EQ(seen->excludedApps[0].icon, (foundation::Bytes{1})) << "the cache's icon";
  EXPECT_EQ(seen->excludedApps[1].icon, (foundation::Bytes{7})) << "no cached icon: its own";
  EXPECT_EQ(seen->excludedApps[2].icon, (foundation::Bytes{8})) << "a failing lookup: unchanged";
  EXPECT_EQ(seen->excludedApps[2].bundleId, "com.c");
}

TEST_F(SettingsRepositoryTest, WatchLocalPassesTheDatabaseErrorOn) {
  std::optional<std::string> error;
  auto sub = repository->watchLocal("u1").listen(
      [](const std::optional<UserSettings>&) {},
      [&](std::exception_ptr e) { error = foundation::errorText(e); });
  foundation::flushEvents();
  // The fake's watch for u1 emits this error, which must reach the listener unchanged.
  local->failWatch("u1", "row unreadable");
  foundation::flushEvents();
  EXPECT_EQ(error, "row unreadable");
}

TEST_F(SettingsRepositoryTest, RealtimeRowsReplaceTheLocalRowAndReachWatchLocal) {
  local->rows["u1"] = modelOf("u1", "dark", DateTime::utc(2025, 1, 1));
  std::vector<std::string> themes;
  auto sub = repository->watchLocal("u1").listen(
      [&](const std::optional<UserSettings>& s) { themes.push_back(s ? s->theme : "-"); });
  // The subscription watches the table by primary key user_id, filtered to this user.
  runUntilDone(repository->startRealtime("u1"));
  ASSERT_EQ(client->watches.size(), 1u);
  EXPECT_EQ(client->watches[0].table, kTable);
  EXPECT_EQ(client->watches[0].primaryKey, "user_id");
  EXPECT_EQ(client->watches[0].filters, (RemoteFilters{{"user_id", "u1"}}));
  EXPECT_TRUE(client->isWatched(kTable));

  // The echo of an UPDATE made elsewhere, older than the local row: it still wins.
  client->pushRows(kTable, {modelOf("u1", "light", DateTime::utc(2020, 1, 1)).toJson()});
  // The pushed row replaces the local one and is logged as a remote update.
  foundation::flushEvents();
  EXPECT_EQ(local->rows.at("u1").theme, "light");
  EXPECT_TRUE(log.contains("SettingsRepositoryImpl.startRealtime: received remote update: "));

  // Nothing for an empty list or for another user's row; the last of several rows wins.
  client->pushRows(kTable, {});
  // Rows for other users are filtered out before any local write.
  client->pushRows(kTable, {modelOf("u2", "system", DateTime::utc(2020, 1, 1)).toJson()});
  foundation::flushEvents();
  EXPECT_EQ(local->rows.at("u1").theme, "light");
  EXPECT_EQ(local->rows.count("u2"), 0u) << "another user's row never lands locally";
  client->pushRows(kTable, {modelOf("u1", "a", DateTime::utc(2020, 1, 1)).toJson(),
                            modelOf("u1", "b", DateTime::utc(2020, 1, 1)).toJson()});
  foundation::flushEvents();
  EXPECT_EQ(local->rows.at("u1").theme, "b");
  // Each applied row reaches watchLocal once; the empty list and the u2 row add nothing.
  EXPECT_EQ(themes, (std::vector<std::string>{"dark", "light", "b"}));
  EXPECT_TRUE(client->upserts.empty()) << "a received row is not sent back";
}

TEST_F(SettingsRepositoryTest, RealtimeFailuresAreLoggedAndTheListeningGoesOn) {
  std::vector<std::string> uncaught;
  // Detached failures land here; the handler is reset at the end so later tests get the default.
  foundation::setUncaughtErrorHandler([&](std::exception_ptr e, const foundation::StackTrace&) {
    uncaught.push_back(foundation::errorText(e));
  });
  runUntilDone(repository->startRealtime("u1"));
  // A subscription error is logged and the subscription stays open.
  client->pushError(kTable, "socket closed");
  foundation::flushEvents();
  EXPECT_EQ(log.matching("SettingsRepositoryImpl.startRealtime: remote subscription error").size(),
            1u);

  // A row that cannot be read is an error event, not an end.
  client->pushRows(kTable, {Json{{"user_id", "u1"}, {"theme", 5}}});
  foundation::flushEvents();
  EXPECT_EQ(log.matching("SettingsRepositoryImpl.startRealtime: remote subscription error").size(),
            2u);

  // The local write fails: logged and reported as a detached failure, not fatal.
  local->upsertError = "disk full";
  // The failed local write is logged under "SettingsRepository" and surfaces through the uncaught
  // handler rather than ending realtime.
  client->pushRows(kTable, {modelOf("u1", "light", DateTime::utc(2020, 1, 1)).toJson()});
  foundation::flushEvents();
  EXPECT_EQ(uncaught, (std::vector<std::string>{"disk full"}));
  EXPECT_EQ(log.matching("local write of a remote update failed", "SettingsRepository").size(), 1u);

  local->upsertError.reset();
  // With the error cleared, the next row is applied, proving the listening survived both failures.
  client->pushRows(kTable, {modelOf("u1", "system", DateTime::utc(2020, 1, 1)).toJson()});
  foundation::flushEvents();
  EXPECT_EQ(local->rows.at("u1").theme, "system");
  foundation::setUncaughtErrorHandler(nullptr);
}

TEST_F(SettingsRepositoryTest, OneSubscriptionAtATimeAndStopEndsIt) {
  // Stopping with nothing running must not fail.
  runUntilDone(repository->stopRealtime());  // nothing to stop
  runUntilDone(repository->startRealtime("u1"));
  // A second start replaces the first subscription, so the table has one listener and rows for u1
  // are ignored.
  runUntilDone(repository->startRealtime("u2"));
  EXPECT_EQ(client->watchListeners(kTable), 1);
  client->pushRows(kTable, {modelOf("u1", "light", DateTime::utc(2020, 1, 1)).toJson()});
  client->pushRows(kTable, {modelOf("u2", "light", DateTime::utc(2020, 1, 1)).toJson()});
  foundation::flushEvents();
  EXPECT_EQ(local->rows.count("u1"), 0u) << "the first user is no longer followed";
  EXPECT_EQ(local->rows.count("u2"), 1u);
  runUntilDone(repository->stopRealtime());
  // After stop the client has no listener left on the table.
  EXPECT_EQ(client->watchListeners(kTable), 0);
}

TEST_F(SettingsRepositoryTest, AStartOvertakenByANewerOneGivesUp) {
  // The backend answers u1's subscription only after u2's has been made.
  class SlowFirstSubscribe : public SupabaseSettingsRemoteDataSource {
   public:
    SlowFirstSubscribe(std::shared_ptr<RemoteSyncClient> c,
                       std::shared_ptr<foundation::FakeClock> k)
        : SupabaseSettingsRemoteDataSource(std::move(c)), clock(std::move(k)) {}
    // u1's subscribe waits five seconds on the fake clock before calling the base, so its
    // subscription is made only after u2's.
    QCoro::Task<std::shared_ptr<SettingsRemoteSubscription>> subscribeSettings(
        std::string userId) override {
      if (userId == "u1") {
        auto wait = clock->delay(std::chrono::seconds(5));
        co_await std::move(wait);
      }
      auto subscribe = SupabaseSettingsRemoteDataSource::subscribeSettings(userId);
      auto subscription = co_await std::move(subscribe);
      co_return subscription;
    }
    std::shared_ptr<foundation::FakeClock> clock;
  };
  SettingsRepositoryImpl slow(local, std::make_shared<SlowFirstSubscribe>(client, clock), icons,
                              clock);
  // detach starts u1 without awaiting; it stays suspended in the delay while u2's start finishes.
  foundation::detach(slow.startRealtime("u1"), "start u1");
  runUntilDone(slow.startRealtime("u2"));
  // Releasing u1's delay lets it finish subscribing; it must notice it was overtaken and drop its
  // subscription, leaving only u2's listener.
  clock->advance(std::chrono::seconds(5));
  EXPECT_EQ(client->watchListeners(kTable), 1);
  client->pushRows(kTable, {modelOf("u1", "light", DateTime::utc(2020, 1, 1)).toJson()});
  client->pushRows(kTable, {modelOf("u2", "light", DateTime::utc(2020, 1, 1)).toJson()});
  foundation::flushEvents();
  EXPECT_EQ(local->rows.count("u1"), 0u) << "only the newest user is followed";
  EXPECT_EQ(local->rows.count("u2"), 1u);
  runUntilDone(slow.stopRealtime());
}
