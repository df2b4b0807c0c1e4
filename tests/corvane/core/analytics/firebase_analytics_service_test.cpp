/*
 * Tests the event-name cleaning of FirebaseAnalyticsService and its sending through an analytics
 * client whose HTTP transport only records requests. Also tests the Analytics facade, which
 * forwards to whichever service is set. sentEvents flushes the client and gathers the events from
 * every recorded request body, so a test sees exactly what went out.
 */
#include <gtest/gtest.h>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_events.h"
#include "corvane/core/analytics/firebase_analytics_service.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/recording_http_transport.h"

using corvane::Analytics;
using corvane::FirebaseAnalyticsService;
using foundation::Json;
using foundation::runUntilDone;

namespace {

TEST(EventNameCleaning, FollowsTheNameRules) {
  const std::string fortyFive = "abcdefghij_abcdefghij_abcdefghij_abcdefghij_a";
  ASSERT_EQ(fortyFive.size(), 45u);
  // The rule lowercases, turns each run of invalid characters into one underscore, trims
  // underscores at both ends, adds "event_" when a digit would lead, then cuts to 40 characters:
  // "7" plus 44 x becomes "event_7" plus 33 x, 40 in all.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Clipboard Item Captured", "clipboard_item_captured"},
      {"__Paste--To App__", "paste_to_app"},
      {"7days", "event_7days"},
      {fortyFive, fortyFive.substr(0, 40)},
      {"7" + std::string(44, 'x'), "event_7" + std::string(33, 'x')},  // prefix first, then cut
      {"!!! ###", ""},
      {"", ""},
      {"search_used", "search_used"},
      {"Search-Used!", "search_used"},
      {"a  b", "a_b"},
      {"caf\xc3\xa9", "caf"},  // each byte of a non-ASCII letter is invalid
      {"_x_", "x"},
      {"__9_lives", "event_9_lives"},
  };
  for (const auto& [raw, cleaned] : cases) {
    EXPECT_EQ(FirebaseAnalyticsService::sanitizeEventName(raw), cleaned) << raw;
  }
}

class FirebaseAnalyticsServiceTest : public ::testing::Test {
 protected:
  // The facade's service is global, so it is cleared after each test to keep one test's service
  // from receiving another test's events.
  void TearDown() override { Analytics::setService(nullptr); }

  Json sentEvents() {
    runUntilDone(client->flush());
    Json all = Json::array();
    for (const auto& request : transport->requests()) {
      const Json body = Json::parse(request.body.toStdString());
      for (const auto& e : body["events"]) all.push_back(e);
    }
    return all;
  }

  std::shared_ptr<sdk::RecordingHttpTransport> transport =
      std::make_shared<sdk::RecordingHttpTransport>();
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  std::shared_ptr<sdk::AnalyticsClient> client = std::make_shared<sdk::AnalyticsClient>(
      sdk::AnalyticsClientOptions{"https://collect.example.com/mp", "app", "secret"}, transport,
      clock);
  std::shared_ptr<FirebaseAnalyticsService> service =
      std::make_shared<FirebaseAnalyticsService>(client);
};

// Only catalogue events go out, each keeping only its own parameters: "path" is dropped from
// share_used, an unknown name is logged and dropped, and "!!!" cleans to an empty name and sends
// nothing.
TEST_F(FirebaseAnalyticsServiceTest, OnlyCatalogueEventsWithTheirOwnParametersAreSent) {
  foundation::CapturingLogSink logs;
  runUntilDone(service->track("Clipboard Item Captured"));
  runUntilDone(service->track("share_used", Json{{"content_type", "image"}, {"path", "/home/me"}}));
  runUntilDone(service->track("made_up_event"));
  runUntilDone(service->track("!!!"));
  EXPECT_EQ(sentEvents(),
            (Json::array({{{"name", "clipboard_item_captured"}, {"params", Json::object()}},
                          {{"name", "share_used"}, {"params", {{"content_type", "image"}}}}})));
  EXPECT_TRUE(logs.contains("Analytics event \"made_up_event\" is not one the system sends"));
}

TEST_F(FirebaseAnalyticsServiceTest, EveryCatalogueNameIsAlreadyClean) {
  for (const auto& event : corvane::analytics_events::catalogue()) {
    const std::string name(event.name);
    EXPECT_EQ(FirebaseAnalyticsService::sanitizeEventName(name), name);
    // violation gives a value when a name or its parameters break the client's rules; no catalogue
    // name, sent with empty parameters, may break them.
    EXPECT_FALSE(sdk::AnalyticsClient::violation(name, Json::object()).has_value()) << name;
  }
}

TEST_F(FirebaseAnalyticsServiceTest, TheFacadeDropsEventsUntilItHasItsService) {
  Analytics::setService(nullptr);
  runUntilDone(Analytics::track("search_used"));
  Analytics::log("paste_to_app_used");
  // flushEvents runs anything that log posted, so the zero count shows both calls were dropped,
  // not merely pending.
  foundation::flushEvents();
  EXPECT_EQ(client->queuedEvents(), 0u);

  Analytics::setService(service);
  Analytics::log("paste_to_app_used");
  foundation::flushEvents();
  EXPECT_EQ(sentEvents(),
            (Json::array({{{"name", "paste_to_app_used"}, {"params", Json::object()}}})));
}

}  // namespace
