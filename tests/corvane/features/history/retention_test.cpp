/*
 * Tests the retention feature end to end. They cover how stored setting values map back to size
 * and duration choices and their labels, when an item counts as expired, which warning level and
 * compact remaining-time text an item gets, and how the cleanup service deletes expired items from
 * a fake store. A fake clock fixes "now", so every expiry is worked out from creation times built
 * by the helper below. The cleanup test runs the service against the shared history fixture. It
 * then checks the store's expiry queries and deletes, the analytics events, the observability
 * reports and the captured log lines.
 */
#include <gtest/gtest.h>

#include "corvane/core/domain/history_choices.h"
#include "corvane/features/clipboard/domain/retention/retention_cleanup_service.h"
#include "corvane/features/clipboard/domain/retention/retention_policy.h"
#include "corvane/features/clipboard/presentation/helpers/clipboard_ui_helper.h"
#include "foundation/log/log.h"
#include "tests/corvane/features/history/history_fixture.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"

using namespace corvane;
using namespace std::chrono_literals;
using std::chrono::hours;
using std::chrono::minutes;

namespace {

// Sets createdAt and updatedAt to the same instant, and derives the hash from the id so that items
// with different ids never share a hash.
ClipboardItem createdAt(foundation::DateTime t, const std::string& id = "x") {
  ClipboardItem i;
  i.id = id;
  i.createdAt = t;
  i.updatedAt = t;
  i.contentHash = "hash-" + id;
  return i;
}

}  // namespace

TEST(HistoryChoices, StoredValuesReadBack) {
  EXPECT_EQ(maxHistorySizeFromValue(2000), MaxHistorySize::size2000);
  // 100 is not one of the offered sizes, so it falls back to size30.
  EXPECT_EQ(maxHistorySizeFromValue(100), MaxHistorySize::size30);
  // 14 and 0 are not offered day counts and fall back to oneDay; 36500 stored days is how
  // unlimited is kept, as the next check confirms.
  const std::pair<int, RetentionDuration> days[] = {
      {1, RetentionDuration::oneDay},      {3, RetentionDuration::threeDays},
      {7, RetentionDuration::sevenDays},   {14, RetentionDuration::oneDay},
      {30, RetentionDuration::thirtyDays}, {36500, RetentionDuration::unlimited},
      {0, RetentionDuration::oneDay}};
  for (auto [stored, expected] : days) EXPECT_EQ(retentionFromDays(stored), expected) << stored;
  EXPECT_EQ(storedDays(RetentionDuration::unlimited), 36500);
  // Three days is 3 × 86400 s = 259200 s.
  EXPECT_EQ(duration(RetentionDuration::threeDays), std::chrono::seconds(259200));

  auto texts = AppLocalizations::delegate.load(QLocale(QLocale::English));
  EXPECT_EQ(resolveLabel(MaxHistorySize::size2000, *texts), "2000 items");
  EXPECT_EQ(resolveLabel(RetentionDuration::oneDay, *texts), "1 day");
  EXPECT_EQ(resolveLabel(RetentionDuration::thirtyDays, *texts), "30 days");
  EXPECT_EQ(resolveLabel(RetentionDuration::unlimited, *texts), "Unlimited");
}

// An item created on 1 March at 12:00 with a seven-day window expires at exactly 8 March 12:00,
// and at that instant it already counts as expired.
TEST(RetentionPolicy, ExpiresAtTheVeryInstant) {
  auto clock = std::make_shared<foundation::FakeClock>(foundation::DateTime::utc(2025, 3, 8, 12));
  RetentionExpirationPolicy week(clock, RetentionDuration::sevenDays);
  const auto item = createdAt(foundation::DateTime::utc(2025, 3, 1, 12));
  EXPECT_TRUE(week.evaluate(item).expired);
  EXPECT_EQ(week.evaluate(item).expiresAt, foundation::DateTime::utc(2025, 3, 8, 12));
  // A moment before the expiry instant, the same item is still live.
  clock->setNow(foundation::DateTime::utc(2025, 3, 8, 11, 59, 59, 999, 999));
  EXPECT_FALSE(week.evaluate(item).expired);
  // Unlimited retention never expires and gives no expiresAt, even for an item from 1970.
  RetentionExpirationPolicy forever(clock, RetentionDuration::unlimited);
  EXPECT_EQ(forever.evaluate(createdAt(foundation::DateTime::utc(1970))),
            (RetentionExpiration{false, std::nullopt}));
}

TEST(RetentionPolicy, WarningsAndCompactUnits) {
  const auto now = foundation::DateTime::utc(2025, 3, 8, 12);
  auto clock = std::make_shared<foundation::FakeClock>(now);
  RetentionWarningPolicy week(clock, RetentionDuration::sevenDays);
  // Builds an item whose seven-day window ends `left` after now: for 5 h left, the item was
  // created 6 days and 19 h ago.
  const auto createdLeft = [&](foundation::Duration left) {
    return createdAt(now.add(left).subtract(hours(24 * 7)));
  };
  struct Case {
    foundation::Duration left;
    RetentionDisplayMode mode;
    RetentionWarningLevel level;
    int value;
    std::string unit;  // empty: no text
  };
  using L = RetentionWarningLevel;
  using M = RetentionDisplayMode;
  // The cases bound the thresholds. In badgeOnly mode 7 h left gives no warning, 5 h gives a
  // warning and 1 h is already danger; details mode warns at 7 h. Counts are truncated: 5 h 10 min
  // reads 5 h, 50 min 30 s reads 50 min, and 7 days minus 1 s reads 6 days.
  const Case cases[] = {
      {hours(5), M::badgeOnly, L::warning, 5, "h"},
      {minutes(50) + 30s, M::badgeOnly, L::danger, 50, "min"},
      {hours(1), M::badgeOnly, L::danger, 1, "h"},
      {hours(7), M::badgeOnly, L::none, 0, ""},
      {hours(7), M::details, L::warning, 7, "h"},
      {hours(5) + minutes(10), M::details, L::warning, 5, "h"},
      {hours(24 * 7) - 1s, M::details, L::warning, 6, "days"},
      {hours(24 * 3), M::details, L::warning, 3, "days"},
  };
  for (const auto& c : cases) {
    const auto w = week.evaluate(createdLeft(c.left), c.mode);
    EXPECT_EQ(w.level, c.level) << c.left.count();
    // An empty unit in a case means no text is expected at all.
    if (c.unit.empty()) {
      EXPECT_FALSE(w.text);
      continue;
    }
    ASSERT_TRUE(w.text);
    EXPECT_EQ(w.text->key, "retentionExpiresIn");
    EXPECT_EQ(w.text->intParams.at("value"), c.value) << c.left.count();
    EXPECT_EQ(w.text->stringParams.at("unit"), c.unit) << c.left.count();
  }
  // One second past expiry gives danger in both modes, and the label resolves to "Expired".
  for (auto mode : {M::badgeOnly, M::details}) {
    const auto expired = week.evaluate(createdLeft(-1s), mode);
    EXPECT_EQ(expired.level, L::danger);
    EXPECT_EQ(ClipboardUiHelper::resolveLabel(expired), "Expired");
  }
  RetentionWarningPolicy forever(clock, RetentionDuration::unlimited);
  // An item created 407 days ago still gets an all-default warning under unlimited retention.
  EXPECT_EQ(forever.evaluate(createdLeft(-hours(24 * 400)), M::details), RetentionWarning{});

  // Months and years count calendar units from now.
  EXPECT_EQ(compactRemaining(now, hours(24 * 45)), (CompactRemaining{1, "months"}));
  // Months are calendar months counted from now, so 364 days is 11 months rather than 12.
  EXPECT_EQ(compactRemaining(now, hours(24 * 364)), (CompactRemaining{11, "months"}));
  // 100 calendar years hold about 24 leap days, so 36500 days falls short of 100 years and reads
  // 99.
  EXPECT_EQ(compactRemaining(now, hours(24 * 36500)), (CompactRemaining{99, "years"}));
  EXPECT_EQ(
      I18nTextResolver::resolve(I18nText{"retentionExpiresIn", {{"unit", "h"}}, {{"value", 5}}}),
      "Auto-Removed in 5 h");
  // A key with no translation resolves to the key itself.
  EXPECT_EQ(I18nTextResolver::resolve(I18nText{"someOtherKey", {}, {}}), "someOtherKey");
}

TEST(RetentionCleanup, RemovesExpiredUnpinnedItemsAndSurvivesFailures) {
  history_test::HistoryFixture f;
  foundation::CapturingLogSink logs;
  const auto now = f.clock->now();
  // "old" is one second past the seven days and "almost" is an hour short. "pinned" and "snippet"
  // are well past the window, but the test expects neither to be deleted. "stuck" and "older" are
  // past it too.
  auto old = createdAt(now.subtract(hours(24 * 7) + 1s), "old");
  auto almost = createdAt(now.subtract(hours(24 * 7) - hours(1)), "almost");
  auto pinned = createdAt(now.subtract(hours(24 * 30)), "pinned");
  pinned.isPinned = true;
  auto snippet = createdAt(now.subtract(hours(24 * 30)), "snippet");
  snippet.isSnippet = true;
  auto stuck = createdAt(now.subtract(hours(24 * 8)), "stuck");
  auto older = createdAt(now.subtract(hours(24 * 9)), "older");
  f.store->rows = {old, almost, pinned, snippet, stuck, older};
  // Deleting "stuck" fails, so the test can check that the run carries on to "older".
  f.store->deleteFailsFor = {"stuck"};
  f.auth->current = User{"user-3", {}, {}, {}, {}, {}, {}};
  auto s = f.userSettings("user-3");
  s.retentionDays = 7;
  f.settings->rows["user-3"] = s;

  RetentionCleanupServiceImpl cleanup(f.store, f.settings, f.auth, f.clock);
  foundation::runUntilDone(cleanup.cleanupExpiredItems());
  f.settle();
  // The service makes a single query, whose cutoff is now minus the user's seven days.
  EXPECT_EQ(f.store->expiryQueries, std::vector<foundation::DateTime>{now.subtract(hours(24 * 7))});
  // Deletes are tried in store order and only for expired, unpinned, non-snippet items; the failed
  // delete of "stuck" is still recorded as an attempt.
  EXPECT_EQ(f.store->deletes, (std::vector<std::string>{"old", "stuck", "older"}));
  // Only the two deletes that succeeded raise an item_auto_deleted event.
  EXPECT_EQ(f.analytics->count("item_auto_deleted"), 2);
  EXPECT_EQ(f.analytics->events[0].second, (foundation::Json{{"reason", "retention"}}));
  // The failed delete is reported to observability under "evaluateRetention".
  EXPECT_TRUE(f.observability->reported("evaluateRetention"));
  EXPECT_TRUE(logs.contains("Cleanup completed: 2 item(s) deleted"));

  // An unlimited retention.
  f.settings->rows.clear();
  f.store->rows.clear();
  f.store->deleteFailsFor.clear();
  RetentionCleanupServiceImpl unlimited(f.store, f.settings, f.auth, f.clock);
  auto forever = f.userSettings("user-3");
  forever.retentionDays = 36500;
  f.settings->rows["user-3"] = forever;
  f.store->rows = {createdAt(now.subtract(hours(24 * 3650)), "ancient")};
  foundation::runUntilDone(unlimited.cleanupExpiredItems());
  // A count still at 3 shows that the ten-year-old item was not deleted under unlimited retention.
  EXPECT_EQ(f.store->deletes.size(), 3u) << "unlimited removes nothing";
}
