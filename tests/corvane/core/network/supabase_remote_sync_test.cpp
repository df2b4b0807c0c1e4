/*
 * Tests SupabaseRemoteSync against a local TestBackend. Fetch and upsert go over REST routes that
 * the fake server records, and watch joins a realtime channel and emits whole row sets. The
 * fixture stores a session for one user before starting the backend, then builds the sync on the
 * backend's client. Each test ends by checking that the server logged no problems.
 */
#include "corvane/core/network/supabase_remote_sync.h"

#include <gtest/gtest.h>

#include "tests/fakes/test_backend.h"
#include "tests/support/task_outcome.h"

using namespace corvane;
using foundation::Json;
using test_support::FakeBackend;

namespace {

// The one user with a stored session; every row the tests write or expect uses this id.
const FakeBackend::User kAda{"user-ada", "ada@example.com", Json::object()};

// Builds a settings row with only the two columns that the expectations compare.
Json row(const std::string& user, int maxItems) {
  return {{"user_id", user}, {"max_history_items", maxItems}};
}

class RemoteSync : public ::testing::Test {
 protected:
  // The order matters: the session is stored before the backend starts, and the sync is built only
  // after start, on the backend's client.
  void SetUp() override {
    backend.storeSession(kAda);
    backend.start();
    sync = std::make_shared<SupabaseRemoteSync>(backend.client);
  }
  test_support::TestBackend backend;
  std::shared_ptr<SupabaseRemoteSync> sync;
};

}  // namespace

// As the settings sync uses it: "user_settings", {"user_id": id}, limit 1, keyed by "user_id".
TEST_F(RemoteSync, FetchAndUpsertTheUsersRow) {
  // Fetching from an empty table gives an empty set, not an error.
  EXPECT_TRUE(
      foundation::runUntilDone(sync->fetch("user_settings", {{"user_id", "user-ada"}}, 1)).empty());
  // Both upserts are keyed by "user_id", so the second replaces the first and the table holds a
  // single row with 500.
  foundation::runUntilDone(sync->upsert("user_settings", row("user-ada", 30), "user_id"));
  foundation::runUntilDone(sync->upsert("user_settings", row("user-ada", 500), "user_id"));
  // Puts another user's row first, so a fetch with limit 1 can only return Ada's row if the filter
  // is applied.
  backend.server.setRows("user_settings",
                         {row("user-bob", 1), backend.server.rows("user_settings")[0]});
  const RemoteRows rows =
      foundation::runUntilDone(sync->fetch("user_settings", {{"user_id", "user-ada"}}, 1));
  EXPECT_EQ(rows, (RemoteRows{row("user-ada", 500)}));
  // The filter map and limit become PostgREST query text: "select=*", an "eq." filter and
  // "limit=1".
  EXPECT_EQ(backend.server.requestsTo("/rest/v1/user_settings").back().rawQuery,
            "select=*&user_id=eq.user-ada&limit=1");
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

// Zero filter entries and two filter entries each fail through the error callback, and no channel
// is joined for either.
TEST_F(RemoteSync, WatchTakesExactlyOneFilterAndSkipsAnUnchangedSet) {
  for (const RemoteFilters& filters :
       {RemoteFilters{}, RemoteFilters{{"user_id", "user-ada"}, {"device", "d"}}}) {
    std::vector<std::string> errors;
    auto s = sync->watch("user_settings", filters, "user_id")
                 .listen([](const RemoteRows&) {},
                         [&](std::exception_ptr e) { errors.push_back(foundation::errorText(e)); });
    // The error arrives asynchronously, so the test polls for it.
    ASSERT_TRUE(FakeBackend::waitFor([&]() { return !errors.empty(); }));
    EXPECT_NE(errors[0].find("exactly one filter entry"), std::string::npos);
  }
  EXPECT_TRUE(backend.server.joinedChannels().empty());

  // Seeds the table so the first emission of the watch is this initial set.
  backend.server.setRows("user_settings", {row("user-ada", 30)});
  std::vector<RemoteRows> seen;
  auto s = sync->watch("user_settings", {{"user_id", "user-ada"}}, "user_id")
               .listen([&](const RemoteRows& rows) { seen.push_back(rows); });
  // Waits for both the initial set and the joined channel, so the changes sent next reach a live
  // subscription.
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return seen.size() == 1 && backend.server.joinedChannels().size() == 1; }));
  // The first change repeats the row already emitted and is not passed on; only the second change
  // adds an entry, so seen reaches exactly 2.
  backend.server.sendChange("user_settings", "UPDATE", row("user-ada", 30));
  backend.server.sendChange("user_settings", "UPDATE", row("user-ada", 2000));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return seen.size() == 2; }));
  EXPECT_EQ(seen[1], (RemoteRows{row("user-ada", 2000)})) << "the unchanged set came once";
  // An upsert through REST comes back over the channel.
  foundation::runUntilDone(sync->upsert("user_settings", row("user-ada", 5000), "user_id"));
  // The REST upsert is echoed by the channel as a third emission.
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return seen.size() == 3; }));
  EXPECT_EQ(seen[2], (RemoteRows{row("user-ada", 5000)}));
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}
