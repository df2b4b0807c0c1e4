/*
 * Tests the analytics client: the static rule check on event names and parameters, batching of
 * logged events into JSON posts, an id for the run when the installation id is empty, dropping
 * invalid events, the off state, and one real post to a fake server that answers 500. The fixture
 * gives each test one recording transport and one fake clock, and every client it makes shares
 * them. makeClient sets the installation id source before any event is logged, so the first body
 * already carries it. Timed sends happen only when the fake clock is advanced;
 * foundation::flushEvents and runUntilDone drive the event loop.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "sdk/analytics/analytics_client.h"
#include "sdk/transport/qt_http_transport.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_http_server.h"
#include "tests/fakes/recording_http_transport.h"

using foundation::Json;
using sdk::AnalyticsClient;
using sdk::AnalyticsClientOptions;

namespace {

// The test at the end checks that this value reaches the server in the query string and appears in
// no log record.
constexpr const char* kSecret = "very-secret-api-key";

// A fixed installation id source: each body built with it is expected to carry "install-1" as
// app_instance_id.
QCoro::Task<std::string> installationId() { co_return "install-1"; }

// Table-driven check of AnalyticsClient::violation, where an empty optional means the event may be
// sent. The cases pin a name limit of 40 characters (41 fails), a text value limit of 100
// characters (101 fails), 26 parameters as too many, and refusal of an empty name, a leading digit
// or underscore, a dash, the reserved prefixes listed, boolean values and parameters that are not
// an object.
TEST(AnalyticsClientRules, EventsBreakingTheServiceRulesAreRefused) {
  const std::string forty(40, 'a');
  Json tooMany = Json::object();
  // Twenty-six distinct keys, p0 to p25, all with short text values.
  for (int i = 0; i < 26; ++i) tooMany["p" + std::to_string(i)] = "v";
  // Each appended pair is a two-byte UTF-8 sequence, so the case passes only if the 100 limit
  // counts characters rather than bytes.
  std::string hundredAccents;
  for (int i = 0; i < 100; ++i) hundredAccents += "\xc3\xa9";  // 100 characters, 200 bytes

  struct Case {
    std::string name;
    Json parameters;
    bool valid;
  };
  // A null Json() is accepted as "no parameters", so these cases test the name alone.
  const std::vector<Case> cases = {
      {"clipboard_item_captured", Json::object(), true},
      {"Screen1", Json{{"screen_name", "Home"}, {"count", 3}}, true},
      {forty, Json(), true},
      {forty + "a", Json(), false},
      {"", Json(), false},
      {"7days", Json(), false},
      {"_private", Json(), false},
      {"has-dash", Json(), false},
      {"firebase_event", Json(), false},
      {"google_event", Json(), false},
      {"ga_event", Json(), false},
      {"ok", tooMany, false},
      {"ok", Json{{"bad-name", "v"}}, false},
      {"ok", Json{{"ga_param", "v"}}, false},
      {"ok", Json{{"text", std::string(100, 'x')}}, true},
      {"ok", Json{{"text", std::string(101, 'x')}}, false},
      {"ok", Json{{"text", hundredAccents}}, true},
      {"ok", Json{{"flag", true}}, false},
      {"ok", Json::array({1}), false},
  };
  for (const auto& c : cases) {
    // Streaming the name and the dumped parameters identifies the failing row when a case
    // disagrees.
    EXPECT_EQ(!AnalyticsClient::violation(c.name, c.parameters).has_value(), c.valid)
        << c.name << " " << c.parameters.dump();
  }
}

class AnalyticsClientTest : public ::testing::Test {
 protected:
  std::shared_ptr<sdk::RecordingHttpTransport> transport =
      std::make_shared<sdk::RecordingHttpTransport>();
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();

  std::shared_ptr<AnalyticsClient> makeClient(AnalyticsClientOptions options) {
    auto client = std::make_shared<AnalyticsClient>(std::move(options), transport, clock);
    // Set before any logEvent, so every batch this client sends uses the fixed installation id.
    client->setInstanceIdSource(&installationId);
    return client;
  }
  static AnalyticsClientOptions options() {
    // The aggregate order is endpoint, app id, API secret; the delivery test relies on the same
    // order.
    return {"https://collect.example.com/mp/collect", "1:123:web:abc", kSecret};
  }
};

// Thirty events: the first 25 fill a batch and go out at once, and the other 5 wait in the queue
// for the timed send.
TEST_F(AnalyticsClientTest, EventsGoOutInBatchesOfAtMost25) {
  auto client = makeClient(options());
  for (int i = 0; i < 30; ++i) client->logEvent("event_" + std::to_string(i));
  foundation::flushEvents();
  ASSERT_EQ(transport->requests().size(), 1u);  // the 25th event sends at once
  EXPECT_EQ(client->queuedEvents(), 5u);

  // Two seconds of fake time are enough for the timed send to post the remaining 5 events as a
  // second request.
  clock->advance(std::chrono::seconds(2));
  const auto requests = transport->requests();
  ASSERT_EQ(requests.size(), 2u);
  const Json first = Json::parse(requests[0].body.toStdString());
  const Json second = Json::parse(requests[1].body.toStdString());
  EXPECT_EQ(first["app_instance_id"], "install-1");
  EXPECT_EQ(first["events"].size(), 25u);
  // An event logged without parameters is sent with an empty params object, not with null.
  EXPECT_EQ(first["events"][0], (Json{{"name", "event_0"}, {"params", Json::object()}}));
  EXPECT_EQ(second["events"].size(), 5u);
  // Order is kept across batches: the last event of the second body is event_29.
  EXPECT_EQ(second["events"][4]["name"], "event_29");
  EXPECT_EQ(client->queuedEvents(), 0u);
}

// When the installation id source yields an empty string, the client supplies a non-empty id and
// reuses it for every later request.
TEST_F(AnalyticsClientTest, WithoutAnInstallationIdOneIdStandsForTheWholeRun) {
  auto client = std::make_shared<AnalyticsClient>(options(), transport, clock);
  client->setInstanceIdSource([]() -> QCoro::Task<std::string> { co_return std::string(); });
  client->logEvent("search_used");
  // Each flush is run to completion, so the two events go out as two separate requests.
  foundation::runUntilDone(client->flush());
  client->logEvent("search_used");
  foundation::runUntilDone(client->flush());
  const auto requests = transport->requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string first = Json::parse(requests[0].body.toStdString())["app_instance_id"];
  const std::string second = Json::parse(requests[1].body.toStdString())["app_instance_id"];
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
}

// Invalid events are never queued: only the valid one is sent, and each drop is logged once,
// naming the event under the AnalyticsClient tag.
TEST_F(AnalyticsClientTest, AnInvalidEventIsLoggedAndDropped) {
  foundation::CapturingLogSink logs;
  auto client = makeClient(options());
  client->logEvent("ga_reserved");
  // 101 characters, one over the text limit, so this event is dropped even though its name is
  // valid.
  client->logEvent("search_used", Json{{"query", std::string(101, 'q')}});
  client->logEvent("search_used");
  foundation::runUntilDone(client->flush());
  ASSERT_EQ(transport->requests().size(), 1u);
  const Json body = Json::parse(transport->requests()[0].body.toStdString());
  EXPECT_EQ(body["events"], (Json::array({{{"name", "search_used"}, {"params", Json::object()}}})));
  EXPECT_EQ(logs.matching("Analytics event \"ga_reserved\" dropped", "AnalyticsClient").size(), 1u);
  EXPECT_EQ(logs.matching("Analytics event \"search_used\" dropped", "AnalyticsClient").size(), 1u);
}

TEST_F(AnalyticsClientTest, WithoutItsSettingsItIsOffAndSaysSoOnce) {
  // A pointer-to-member loop blanks one of the three settings per pass, so each missing setting is
  // tested on its own.
  for (auto missing : {&AnalyticsClientOptions::endpoint, &AnalyticsClientOptions::appId,
                       &AnalyticsClientOptions::apiSecret}) {
    // A fresh sink per pass, so the count of one record belongs to this client alone.
    foundation::CapturingLogSink logs;
    auto settings = options();
    settings.*missing = "";
    auto client = makeClient(settings);
    EXPECT_FALSE(client->isEnabled());
    // Thirty events would fill a batch if the client were on; here none are queued and no timer is
    // armed.
    for (int i = 0; i < 30; ++i) client->logEvent("search_used");
    foundation::runUntilDone(client->flush());
    EXPECT_EQ(client->queuedEvents(), 0u);
    EXPECT_EQ(clock->pendingTimers(), 0);
    // Exactly one record, the "off" notice, rather than one per logged event.
    EXPECT_EQ(logs.records().size(), 1u);
    EXPECT_TRUE(logs.contains("Analytics is off"));
  }
  // Across all three passes nothing reached the shared transport.
  EXPECT_TRUE(transport->requests().empty());
}

// Uses the real Qt transport against a local fake server that answers 500, so the URL, headers and
// body are checked as actually sent.
TEST(AnalyticsClientDelivery, PostsToTheEndpointWithAppIdAndSecretAndNeverLogsTheSecret) {
  test_support::FakeHttpServer server;
  server.setStatus(500);
  foundation::CapturingLogSink logs;
  auto clock = std::make_shared<foundation::FakeClock>();
  AnalyticsClientOptions options{server.url("/mp/collect").toString().toStdString(), "app-1",
                                 kSecret};
  auto client =
      std::make_shared<AnalyticsClient>(options, std::make_shared<sdk::QtHttpTransport>(), clock);
  client->setInstanceIdSource(&installationId);
  client->logEvent("share_used", Json{{"content_type", "url"}});
  foundation::runUntilDone(client->flush());

  ASSERT_EQ(server.requests().size(), 1u);
  const auto request = server.requests()[0];
  // The request target holds only the path and query, so a dummy scheme and host are prepended to
  // let QUrl parse it.
  const QUrl target("http://x" + QString::fromStdString(request.target));
  EXPECT_EQ(target.path(), "/mp/collect");
  const QUrlQuery query(target);
  EXPECT_EQ(query.queryItemValue("firebase_app_id"), "app-1");
  EXPECT_EQ(query.queryItemValue("api_secret"), kSecret);
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(Json::parse(request.body.toStdString()),
            (Json{{"app_instance_id", "install-1"},
                  {"events", {{{"name", "share_used"}, {"params", {{"content_type", "url"}}}}}}}));

  // A failed delivery is logged with its HTTP status.
  EXPECT_TRUE(logs.contains("was not delivered: HTTP 500"));
  // Each log record is scanned, since the secret travels in the query string and could leak
  // through a logged URL.
  for (const auto& r : logs.records()) EXPECT_EQ(r.message.find(kSecret), std::string::npos);
}

}  // namespace
