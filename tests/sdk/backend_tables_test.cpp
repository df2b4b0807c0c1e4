/*
 * Tests the backend's table access: RestClient select and upsert requests, TableWatch streams
 * built on a first select plus a realtime channel, and RealtimeClient heartbeat, rejoin and
 * malformed input handling. A watch emits the whole current Rows for the filter after its first
 * read and after every change it applies; changes for other users, whether deletes or updates,
 * yield no emission. Watcher records each emission and each error text from one subscription. The
 * fake server can hold replies, push changes, close sockets and refuse joins; the fake clock
 * drives heartbeats, join timeouts and retry delays.
 */
#include <gtest/gtest.h>

#include "sdk/backend/backend_errors.h"
#include "sdk/backend/table_watch.h"
#include "tests/fakes/test_backend.h"
#include "tests/support/task_outcome.h"

using namespace sdk::backend;
using foundation::Json;
using test_support::FakeBackend;
using test_support::TestBackend;

namespace {

const FakeBackend::User kAda{"user-ada", "ada@example.com", Json::object()};

// One settings row keyed by user; max_history_items varies between tests to tell row versions
// apart.
Json settingsRow(const std::string& user, int maxItems) {
  return {{"user_id", user}, {"max_history_items", maxItems}, {"sync_enabled", true}};
}

// Records every Rows emission and every error text from one stream subscription.
struct Watcher {
  std::vector<Rows> emissions;
  std::vector<std::string> errors;
  foundation::Subscription subscription;
  explicit Watcher(const foundation::Stream<Rows>& stream) {
    subscription =
        stream.listen([this](const Rows& rows) { emissions.push_back(rows); },
                      [this](std::exception_ptr e) { errors.push_back(foundation::errorText(e)); });
  }
};

}  // namespace

TEST(RestClient, SelectAndUpsertSpeakTheTableProtocol) {
  TestBackend backend;
  backend.storeSession(kAda);
  auto& client = backend.start();
  // Two users' rows, so the filter must pick Ada's alone.
  backend.server.setRows("user_settings",
                         {settingsRow("user-bob", 30), settingsRow("user-ada", 30)});

  const Rows rows =
      foundation::runUntilDone(client.rest().select("user_settings", {{"user_id", "user-ada"}}, 1));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["user_id"], "user-ada");
  auto select = backend.server.requestsTo("/rest/v1/user_settings").at(0);
  EXPECT_EQ(select.method, "GET");
  // The query keeps this order: select, then the eq filter, then the limit.
  EXPECT_EQ(select.rawQuery, "select=*&user_id=eq.user-ada&limit=1");
  // A signed-in call carries the session's access token as bearer.
  EXPECT_EQ(select.header("authorization"), "Bearer access-1");
  // A filter that matches nothing yields empty Rows, not an error.
  EXPECT_TRUE(
      foundation::runUntilDone(client.rest().select("user_settings", {{"user_id", "nobody"}}, 1))
          .empty());

  foundation::runUntilDone(
      client.rest().upsert("user_settings", settingsRow("user-ada", 500), "user_id"));
  foundation::runUntilDone(
      client.rest().upsert("user_settings", settingsRow("user-ada", 2000), "user_id"));
  const auto stored = backend.server.rows("user_settings");
  // Bob's row plus Ada's one merged row, which stays at index 1.
  ASSERT_EQ(stored.size(), 2u) << "the second upsert merges into the row";
  EXPECT_EQ(stored[1]["max_history_items"], 2000);
  const auto upsert = backend.server.requestsTo("/rest/v1/user_settings").back();
  EXPECT_EQ(upsert.method, "POST");
  EXPECT_EQ(upsert.rawQuery, "on_conflict=user_id");
  EXPECT_EQ(upsert.json(), settingsRow("user-ada", 2000));
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

// Filter values are percent-encoded, and without a session the bearer is the publishable key.
TEST(RestClient, FilterValuesArePercentEncodedAndSignedOutCallsCarryTheKey) {
  TestBackend backend;
  auto& client = backend.start();
  // Holds characters that would split or end a query string if sent raw.
  const std::string odd = "a&b=c+d e/é?#";
  backend.server.setRows("notes", {{{"owner", odd}, {"n", 1}}, {{"owner", "a"}, {"n", 2}}});
  const Rows rows = foundation::runUntilDone(client.rest().select("notes", {{"owner", odd}}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["n"], 1);
  const auto request = backend.server.requestsTo("/rest/v1/notes").at(0);
  // Every reserved character is encoded, and a space becomes %20, not a plus.
  EXPECT_EQ(request.rawQuery, "select=*&owner=eq.a%26b%3Dc%2Bd%20e%2F%C3%A9%3F%23");
  EXPECT_EQ(request.header("authorization"), std::string("Bearer ") + FakeBackend::kKey);
  EXPECT_TRUE(backend.server.problems().empty());
}

// Failed calls report the HTTP status and the server's message but not the access token.
TEST(RestClient, FailuresCarryTheServersMessageButNoToken) {
  TestBackend backend;
  backend.storeSession(kAda);
  auto& client = backend.start();
  backend.server.failNext(
      "GET", "/rest/v1/user_settings", 401,
      {{"code", "PGRST301"}, {"message", "JWT expired"}, {"details", nullptr}, {"hint", nullptr}});
  const auto error =
      test_support::errorOf(client.rest().select("user_settings", {{"user_id", "x"}}, 1));
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("HTTP 401: JWT expired"), std::string::npos) << *error;
  EXPECT_EQ(error->find("access-1"), std::string::npos);
  backend.server.failNext("POST", "/rest/v1/user_settings", 409, {{"message", "conflict"}});
  EXPECT_NE(test_support::errorOf(
                client.rest().upsert("user_settings", settingsRow("user-ada", 1), "user_id"))
                ->find("HTTP 409: conflict"),
            std::string::npos);
  // A null filter value is refused with "has no value".
  EXPECT_NE(test_support::errorOf(client.rest().select("user_settings", {{"user_id", nullptr}}))
                ->find("has no value"),
            std::string::npos);
}

TEST(TableWatch, JoinsWithTheFilterAppliesChangesAndDropsOtherUsersRows) {
  TestBackend backend;
  backend.storeSession(kAda);
  auto& client = backend.start();
  backend.server.setRows("user_settings", {settingsRow("user-ada", 30)});
  Watcher watcher(client.watch("user_settings", "user_id", "user-ada", "user_id"));
  // Waits for both the first read's emission and the channel join.
  ASSERT_TRUE(FakeBackend::waitFor([&]() {
    return watcher.emissions.size() == 1 && backend.server.joinedChannels().size() == 1;
  }));
  EXPECT_EQ(watcher.emissions[0], (Rows{settingsRow("user-ada", 30)}));
  const auto channel = backend.server.joinedChannels()[0];
  // The channel carries the filter in eq form, the session's token, and a topic that starts with
  // the schema and table.
  EXPECT_EQ(channel.filter, "user_id=eq.user-ada");
  EXPECT_EQ(channel.accessToken, "access-1");
  EXPECT_EQ(channel.topic.rfind("realtime:public:user_settings:", 0), 0u);

  // Another user's row, even when the server sends it: dropped.
  backend.server.sendChange("user_settings", "UPDATE", settingsRow("user-bob", 99));
  // Only Ada's change produces the second emission; Bob's, sent first, produced none.
  backend.server.sendChange("user_settings", "UPDATE", settingsRow("user-ada", 500));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher.emissions.size() == 2; }));
  EXPECT_EQ(watcher.emissions[1], (Rows{settingsRow("user-ada", 500)}));
  // Text values of typed columns are converted.
  backend.server.sendChange(
      "user_settings", "UPDATE",
      {{"user_id", "user-ada"}, {"max_history_items", "7"}, {"sync_enabled", "false"}},
      Json::object(),
      Json::array({{{"name", "user_id"}, {"type", "text"}},
                   {{"name", "max_history_items"}, {"type", "int4"}},
                   {{"name", "sync_enabled"}, {"type", "bool"}}}));
  // Column types from the change turn "7" into 7 and "false" into false.
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher.emissions.size() == 3; }));
  EXPECT_EQ(watcher.emissions[2],
            (Rows{{{"user_id", "user-ada"}, {"max_history_items", 7}, {"sync_enabled", false}}}));
  // Deleting a row of another user is ignored; deleting Ada's row empties the stream's rows.
  backend.server.sendChange("user_settings", "DELETE", Json::object(),
                            {{"user_id", "user-nobody"}});
  backend.server.sendChange("user_settings", "DELETE", Json::object(), {{"user_id", "user-ada"}});
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher.emissions.size() == 4; }));
  EXPECT_TRUE(watcher.emissions[3].empty());
  EXPECT_TRUE(watcher.errors.empty());
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

// The first select runs beside the join: a change that overtakes its answer must not be
// undone by it. The answer is held back until after the change, so the race always happens.
TEST(TableWatch, AChangeThatOvertakesTheFirstSelectIsAppliedOnTopOfItsAnswer) {
  TestBackend backend;
  backend.storeSession(kAda);
  auto& client = backend.start();
  backend.server.setRows("user_settings", {settingsRow("user-ada", 30)});
  // REST answers are held back, so the first select's answer arrives only after the changes below.
  backend.server.holdReplies(true);
  Watcher watcher(client.watch("user_settings", "user_id", "user-ada", "user_id"));
  ASSERT_TRUE(FakeBackend::waitFor([&]() {
    return backend.server.heldReplies() == 1 && backend.server.joinedChannels().size() == 1;
  })) << "the select was answered (with the row as it was) but the answer waits";

  // Both changes apply at once, giving two emissions before the first select is answered.
  backend.server.sendChange("user_settings", "UPDATE", settingsRow("user-ada", 500));
  backend.server.sendChange("user_settings", "INSERT", settingsRow("user-ada", 600));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher.emissions.size() == 2; }));
  EXPECT_EQ(backend.server.rows("user_settings"), (std::vector<Json>{settingsRow("user-ada", 600)}))
      << "the server's row changed before the change was sent";
  // The held answer still has max 30; the watch must keep 600 rather than fall back to it.
  backend.server.releaseHeld();
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher.emissions.size() == 3; }));
  EXPECT_EQ(watcher.emissions[2], (Rows{settingsRow("user-ada", 600)}))
      << "both changes again, in order, over the older answer";
  EXPECT_TRUE(watcher.errors.empty());
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

// Text values are typed by the column list: int8 and int4 give integers, bool a boolean, float8 a
// double, text stays as is, and text that does not parse ("nope" for int4) is kept unchanged.
TEST(TableWatch, ConvertsInsertsByColumnType) {
  const Json converted =
      convertRecord({{"a", "7"}, {"b", "true"}, {"c", "1.5"}, {"d", "x"}, {"e", "nope"}},
                    Json::array({{{"name", "a"}, {"type", "int8"}},
                                 {{"name", "b"}, {"type", "bool"}},
                                 {{"name", "c"}, {"type", "float8"}},
                                 {{"name", "d"}, {"type", "text"}},
                                 {{"name", "e"}, {"type", "int4"}}}));
  EXPECT_EQ(converted, (Json{{"a", 7}, {"b", true}, {"c", 1.5}, {"d", "x"}, {"e", "nope"}}));
}

TEST(TableWatch, RejoinsAndReadsAgainAfterTheServerClosesAndLeavesOnCancel) {
  TestBackend backend;
  backend.storeSession(kAda);
  auto& client = backend.start();
  backend.server.setRows("user_settings", {settingsRow("user-ada", 30)});
  auto watcher =
      std::make_unique<Watcher>(client.watch("user_settings", "user_id", "user-ada", "user_id"));
  ASSERT_TRUE(FakeBackend::waitFor([&]() {
    return watcher->emissions.size() == 1 && backend.server.joinedChannels().size() == 1;
  }));
  // A new value so that the read after reconnecting can be told from the first one.
  backend.server.setRows("user_settings", {settingsRow("user-ada", 5000)});
  backend.server.closeSockets();
  // A closed socket is reported to the watcher as an error.
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return !watcher->errors.empty(); }));
  // No reconnect happens until the fake clock passes the first retry delay.
  EXPECT_EQ(backend.server.socketConnections(), 1);
  backend.clock->advance(RealtimeClient::retryDelay(0));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher->emissions.size() == 2; }));
  EXPECT_EQ(backend.server.socketConnections(), 2);
  EXPECT_EQ(watcher->emissions[1], (Rows{settingsRow("user-ada", 5000)}));
  // Each join reads the table again, so there are two selects.
  EXPECT_EQ(backend.server.requestsTo("/rest/v1/user_settings").size(), 2u);

  // A channel error rejoins on the same socket.
  backend.server.sendChannelError();
  // A channel error is also reported to the watcher.
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher->errors.size() == 2; }));
  backend.clock->advance(RealtimeClient::retryDelay(0));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return backend.server.joinedChannels().size() == 1; }));
  // The rejoin used the socket already open.
  EXPECT_EQ(backend.server.socketConnections(), 2);

  // Destroying the watcher ends its subscription, which sends phx_leave and disconnects the
  // realtime client.
  watcher.reset();
  ASSERT_TRUE(
      FakeBackend::waitFor([&]() { return !backend.server.socketMessages("phx_leave").empty(); }));
  EXPECT_FALSE(client.realtime().isConnected());
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

// With a 100-second lifetime, at 70 s 30 s are left and the session refreshes; the new token must
// reach the joined channel.
TEST(TableWatch, ARefreshedTokenIsSentOnTheJoinedChannel) {
  TestBackend backend;
  backend.server.setExpiresIn(100);
  backend.storeSession(kAda);
  auto& client = backend.start();
  Watcher watcher(client.watch("user_settings", "user_id", "user-ada", "user_id"));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return backend.server.joinedChannels().size() == 1; }));
  backend.clock->advance(std::chrono::seconds(70));
  ASSERT_TRUE(FakeBackend::waitFor([&]() {
    return !backend.server.joinedChannels().empty() &&
           backend.server.joinedChannels()[0].accessToken == "access-2";
  }));
  EXPECT_TRUE(backend.server.problems().empty()) << backend.server.problems().front();
}

// The first beat is answered; the second goes unanswered, and this is only detected one interval
// later, which turns into an error and, after the retry delay, a second socket.
TEST(RealtimeClient, AMissedHeartbeatCountsAsADroppedConnection) {
  TestBackend backend;
  auto& client = backend.start();
  Watcher watcher(client.watch("user_settings", "user_id", "user-ada", "user_id"));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return backend.server.joinedChannels().size() == 1; }));
  backend.clock->advance(RealtimeClient::kHeartbeat);
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return backend.server.socketMessages("heartbeat").size() == 1; }));
  backend.server.setAnswerHeartbeats(false);
  backend.clock->advance(RealtimeClient::kHeartbeat);
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return backend.server.socketMessages("heartbeat").size() == 2; }));
  EXPECT_TRUE(watcher.errors.empty()) << "the first beat was answered";
  backend.clock->advance(RealtimeClient::kHeartbeat);
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return !watcher.errors.empty(); }));
  EXPECT_NE(watcher.errors[0].find("missed a heartbeat"), std::string::npos);
  backend.clock->advance(RealtimeClient::retryDelay(0));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return backend.server.socketConnections() == 2; }));
}

// Input that is not JSON, not an object, or has wrongly typed fields is ignored without an
// emission, and the next valid change still applies.
TEST(RealtimeClient, MalformedServerMessagesAreIgnored) {
  TestBackend backend;
  auto& client = backend.start();
  backend.server.setRows("user_settings", {settingsRow("user-ada", 30)});
  Watcher watcher(client.watch("user_settings", "user_id", "user-ada", "user_id"));
  ASSERT_TRUE(FakeBackend::waitFor([&]() {
    return watcher.emissions.size() == 1 && backend.server.joinedChannels().size() == 1;
  }));
  const std::string topic = backend.server.joinedChannels()[0].topic;
  for (const std::string& text :
       {std::string("not json"), std::string("[1,2]"), std::string(R"({"topic": 5, "event": []})"),
        R"({"topic":")" + topic + R"(","event":"postgres_changes","payload":[],"ref":null})",
        R"({"topic":")" + topic +
            R"(","event":"postgres_changes","payload":{"data":{"type":7}},"ref":null})"})
    backend.server.sendRaw(text);
  backend.server.sendChange("user_settings", "UPDATE", settingsRow("user-ada", 31));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher.emissions.size() == 2; }));
  EXPECT_EQ(watcher.emissions[1], (Rows{settingsRow("user-ada", 31)}));
}

// A refused join and a join with no answer within kJoinTimeout each give an error and a retry. The
// first retry waits retryDelay(0), the second retryDelay(1), and all of them use the same socket.
TEST(RealtimeClient, ARefusedOrUnansweredJoinIsAnErrorEventAndIsRetried) {
  TestBackend backend;
  auto& client = backend.start();
  backend.server.setJoinStatus("error");
  Watcher watcher(client.watch("user_settings", "user_id", "user-ada", "user_id"));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return !watcher.errors.empty(); }));
  EXPECT_NE(watcher.errors[0].find("The realtime join was refused"), std::string::npos);
  backend.server.setJoinStatus("none");
  backend.clock->advance(RealtimeClient::retryDelay(0));
  ASSERT_TRUE(FakeBackend::waitFor(
      [&]() { return backend.server.socketMessages("phx_join").size() == 2; }));
  backend.clock->advance(RealtimeClient::kJoinTimeout);
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return watcher.errors.size() == 2; }));
  EXPECT_NE(watcher.errors[1].find("The realtime join timed out"), std::string::npos);
  backend.server.setJoinStatus("ok");
  backend.clock->advance(RealtimeClient::retryDelay(1));
  ASSERT_TRUE(FakeBackend::waitFor([&]() { return backend.server.joinedChannels().size() == 1; }));
  EXPECT_EQ(backend.server.socketConnections(), 1) << "rejoined on the same socket";
}
