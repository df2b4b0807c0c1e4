// The settings sync end to end over the real table client and the fake backend.
#include <gtest/gtest.h>

#include "corvane/core/network/supabase_remote_sync.h"
#include "corvane/features/settings/data/datasources/supabase_settings_remote_data_source.h"
#include "corvane/features/settings/data/repositories/settings_repository_impl.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_settings_local_data_source.h"
#include "tests/fakes/in_memory_cache_service.h"
#include "tests/fakes/test_backend.h"

using namespace corvane;
using foundation::Json;
using foundation::runUntilDone;
using test_support::FakeBackend;

namespace {

// The signed-in user for every test. Its id matches the "user-ada" that the tests load, watch and
// stream.
const FakeBackend::User kAda{"user-ada", "ada@example.com", Json::object()};

class SettingsSyncBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session is stored and the backend started before the repository is built on
    // backend.client, so the first remote call already runs as kAda.
    backend.storeSession(kAda);
    backend.start();
    // Remote calls go through SupabaseRemoteSync and SupabaseSettingsRemoteDataSource to the fake
    // server. The local side is the fake local data source. The icon service uses an in-memory
    // cache. All of them share backend.clock.
    repository = std::make_shared<SettingsRepositoryImpl>(
        local,
        std::make_shared<SupabaseSettingsRemoteDataSource>(
            std::make_shared<SupabaseRemoteSync>(backend.client)),
        std::make_shared<SourceAppIconService>(
            std::make_shared<test_fakes::InMemoryCacheService<foundation::Bytes>>(backend.clock)),
        backend.clock);
  }
  void TearDown() override {
    // Realtime is stopped and waited for, then queued events are flushed, so no callback is left
    // pending when the fixture's members are destroyed.
    runUntilDone(repository->stopRealtime());
    foundation::flushEvents();
  }
  // Builds a row as the server would hold it: initial settings for user-ada at the backend clock,
  // with only theme changed, written through the model's JSON form.
  Json backendRow(const std::string& theme) const {
    UserSettings s = UserSettings::initial("user-ada", *backend.clock);
    s.theme = theme;
    return UserSettingsModel::fromEntity(s).toJson();
  }

  test_support::TestBackend backend;
  std::shared_ptr<test_fakes::FakeSettingsLocalDataSource> local =
      std::make_shared<test_fakes::FakeSettingsLocalDataSource>();
  std::shared_ptr<SettingsRepositoryImpl> repository;
};

}  // namespace

TEST_F(SettingsSyncBackend, FirstLoadTakesTheBackendRowThenEditsAndRealtimeRowsFollow) {
  backend.server.setRows("user_settings", {backendRow("light")});
  const UserSettings loaded = runUntilDone(repository->load("user-ada"));
  EXPECT_EQ(loaded.theme, "light") << "the backend row, not the defaults";
  // One request in total means load fetched the existing row and did not write defaults back.
  EXPECT_EQ(backend.server.requestsTo("/rest/v1/user_settings").size(), 1u)
      << "fetched once, nothing upserted";

  UserSettings edited = loaded;
  edited.maxHistoryItems = 2000;
  runUntilDone(repository->update(edited));
  // update must change the single stored row, not add a second one.
  ASSERT_EQ(backend.server.rows("user_settings").size(), 1u);
  EXPECT_EQ(backend.server.rows("user_settings")[0]["max_history_items"], 2000);

  // seen records every local emission in order; an emission may carry no record.
  std::vector<std::optional<UserSettings>> seen;
  auto listening =
      repository->watchLocal("user-ada").listen([&](const std::optional<UserSettings>& s) {
        seen.push_back(s);
      });
  runUntilDone(repository->startRealtime("user-ada"));
  // Waits for the realtime channel join before sending, so the change is not sent before anyone is
  // subscribed.
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return backend.server.joinedChannels().size() == 1; }));
  Json other = backendRow("dark");
  other["max_history_items"] = 5000;
  backend.server.sendChange("user_settings", "UPDATE", other);
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return !seen.empty() && seen.back() && seen.back()->maxHistoryItems == 5000; }));
  EXPECT_EQ(seen.back()->theme, "dark") << "another device's row replaced the local one";
  // gtest streams the message only on failure, so front() is called only when problems is
  // non-empty.
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}
