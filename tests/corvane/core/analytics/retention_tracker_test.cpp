/*
 * Tests RetentionTracker, which keeps launch times and a first-capture flag in secure storage and
 * reports launches through the global Analytics facade, here pointed at a recording fake. The fake
 * clock sets both the stored local timestamps and the age that picks each launch's day bucket.
 * Storage can be preloaded, or made to fail, to steer each case.
 */
#include <gtest/gtest.h>

#include "corvane/core/analytics/analytics.h"
#include "corvane/core/analytics/analytics_params.h"
#include "corvane/core/analytics/retention_tracker.h"
#include "foundation/async/event_loop.h"
#include "foundation/errors/exception.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/memory_secure_storage.h"
#include "tests/fakes/recording_analytics.h"
#include "tests/support/task_outcome.h"

using corvane::Analytics;
using corvane::DayBucket;
using corvane::RetentionTracker;
using foundation::DateTime;
using foundation::Json;
using foundation::runUntilDone;
using namespace std::chrono_literals;

namespace {

using RecordingAnalyticsService = test_fakes::RecordingAnalytics;

class RetentionTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override { Analytics::setService(analytics); }
  void TearDown() override { Analytics::setService(nullptr); }

  std::shared_ptr<RecordingAnalyticsService> analytics =
      std::make_shared<RecordingAnalyticsService>();
  std::shared_ptr<test_support::MemorySecureStorage> storage =
      std::make_shared<test_support::MemorySecureStorage>();
  std::shared_ptr<foundation::FakeClock> clock = std::make_shared<foundation::FakeClock>();
  RetentionTracker tracker{storage, clock};
};

TEST_F(RetentionTrackerTest, TheFirstLaunchIsReportedThenOpenedWithD0) {
  // With empty storage, the first launch sends app_first_launch with no parameters, then
  // app_opened in bucket d0, and stores the same local time under both keys.
  runUntilDone(tracker.trackAppOpened());
  ASSERT_EQ(analytics->events.size(), 2u);
  EXPECT_EQ(analytics->events[0].first, "app_first_launch");
  EXPECT_TRUE(analytics->events[0].second.is_null());
  EXPECT_EQ(analytics->events[1],
            (std::pair<std::string, Json>{"app_opened", {{"day_bucket", "d0"}}}));
  const std::string local = clock->now().toLocal().toIso8601String();
  EXPECT_EQ(storage->values.at(RetentionTracker::kFirstLaunchKey), local);
  EXPECT_EQ(storage->values.at(RetentionTracker::kLastLaunchKey), local);
  EXPECT_EQ(local.find('Z'), std::string::npos);  // local time: no zone designator

  // Thirty hours later the first-launch time stays fixed while the last-launch time moves on, and
  // the age puts this launch in d1.
  clock->advance(30h);
  runUntilDone(tracker.trackAppOpened());
  ASSERT_EQ(analytics->events.size(), 3u);
  EXPECT_EQ(analytics->events[2].second, (Json{{"day_bucket", "d1"}}));
  EXPECT_EQ(storage->values.at(RetentionTracker::kFirstLaunchKey), local);
  EXPECT_EQ(storage->values.at(RetentionTracker::kLastLaunchKey),
            clock->now().toLocal().toIso8601String());
}

TEST_F(RetentionTrackerTest, LaunchAgeGivesItsDayBucket) {
  // Buckets by launch age: under 24 hours gives d0, 24 to 47 hours d1, 48 hours up to eight days
  // d7 (191 hours is still d7), and eight days or more d30. A first launch 20 hours ahead is still
  // d0, but one a full day or more ahead gives d30.
  const std::vector<std::pair<foundation::Duration, std::string>> cases = {
      {0h, "d0"},       {23h, "d0"},        {-20h, "d0"},  {24h, "d1"},
      {30h, "d1"},      {47h, "d1"},        {48h, "d7"},   {7 * 24h + 23h, "d7"},
      {8 * 24h, "d30"}, {400 * 24h, "d30"}, {-24h, "d30"}, {-48h, "d30"},
  };
  for (const auto& [age, bucket] : cases) {
    const DateTime firstLaunch = clock->now().subtract(age).toLocal();
    // Only the first-launch key is preloaded, so each run is a returning launch and sends a single
    // app_opened event.
    storage->values = {{RetentionTracker::kFirstLaunchKey, firstLaunch.toIso8601String()}};
    analytics->events.clear();
    runUntilDone(tracker.trackAppOpened());
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].second, (Json{{"day_bucket", bucket}}))
        << std::chrono::duration_cast<std::chrono::hours>(age).count() << "h";
  }
}

TEST_F(RetentionTrackerTest, FailuresPassToTheCallerAndStopTheBookkeeping) {
  // An unparseable first-launch time fails the call before any event is sent or the last-launch
  // time is written.
  storage->values = {{RetentionTracker::kFirstLaunchKey, "yesterday-ish"}};
  EXPECT_TRUE(test_support::errorOf(tracker.trackAppOpened()).has_value());
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_EQ(storage->values.count(RetentionTracker::kLastLaunchKey), 0u);

  // A storage error reaches the caller, with its text formatted by StateError.
  storage->failWith = std::make_exception_ptr(foundation::StateError("locked"));
  EXPECT_EQ(test_support::errorOf(tracker.trackAppOpened()), "Bad state: locked");
}

TEST_F(RetentionTrackerTest, TheFirstClipboardCaptureIsReportedOnce) {
  EXPECT_TRUE(runUntilDone(tracker.isFirstClipboardCapture()));
  EXPECT_EQ(storage->values.at(RetentionTracker::kFirstCaptureKey), "true");
  EXPECT_FALSE(runUntilDone(tracker.isFirstClipboardCapture()));
  // A new tracker on the same storage also answers false, so the flag lives in storage rather than
  // in the tracker.
  RetentionTracker afterRestart(storage, clock);
  EXPECT_FALSE(runUntilDone(afterRestart.isFirstClipboardCapture()));
}

TEST(AnalyticsParams, MapsAndTextForms) {
  // toMap gives snake_case values under snake_case keys, while toString gives the type name, a dot
  // and the camelCase enumerator.
  EXPECT_EQ(corvane::AppOpenedParams{DayBucket::d7}.toMap(), (Json{{"day_bucket", "d7"}}));
  EXPECT_EQ(corvane::ItemAutoDeletedParams{corvane::DeletionReason::manualCleanup}.toMap(),
            (Json{{"reason", "manual_cleanup"}}));
  EXPECT_EQ(corvane::ItemAutoDeletedParams{corvane::DeletionReason::retention}.toMap(),
            (Json{{"reason", "retention"}}));
  EXPECT_EQ(corvane::ClipboardItemSharedParams{"url"}.toMap(), (Json{{"content_type", "url"}}));
  EXPECT_EQ(corvane::toString(DayBucket::d30), "DayBucket.d30");
  EXPECT_EQ(corvane::toString(corvane::DeletionReason::manualCleanup),
            "DeletionReason.manualCleanup");
}

}  // namespace
