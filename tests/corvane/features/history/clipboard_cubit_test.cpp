/*
 * Exercises the clipboard cubit against the history fixture's fakes. Captures go from the fake
 * manager through the cubit into the fake store's upserts, the outbox entries and the analytics
 * and observability counts, while the settings fake decides when queued captures are handled and
 * which cap applies. The fake clock drives the cubit's timers: the snapshot's quiet time and
 * deadline, and the cleanup schedule. Snapshot tests write through the storage fake or a real
 * state store in a temporary directory, then build a second fixture that restores from that JSON.
 * Each test calls settle() after a step before it checks that step's effects.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "corvane/core/storage/box_file.h"
#include "corvane/core/storage/state_store.h"
#include "corvane/core/storage/state_store_worker.h"
#include "corvane/features/clipboard/data/mappers/clipboard_mapper.h"
#include "corvane/features/clipboard/data/models/clipboard_item_model.h"
#include "corvane/features/clipboard/domain/entities/clipboard_item_helper.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "foundation/bloc/held_writes.h"
#include "tests/corvane/features/history/history_fixture.h"
#include "tests/support/temp_dir.h"

using namespace corvane;
using namespace std::chrono_literals;
using foundation::DateTime;
using foundation::Json;

namespace {

// Adds the cubit under test to the history fixture. start() builds it, so a test can first seed
// store rows or a stored snapshot that construction then reads.
struct CubitFixture : history_test::HistoryFixture {
  std::unique_ptr<ClipboardCubit> cubit;

  void start() {
    // The collaborators go into the aggregate in this order; the restore test at the snapshot
    // check builds the same aggregate by hand.
    cubit = std::make_unique<ClipboardCubit>(ClipboardCubit::Collaborators{
        deviceId, auth, manager, store, outbox, cleanup, tracker, settings, clock});
    // Lets the work the constructor started run before the test acts, so subscriptions made at
    // construction are in place.
    settle();
  }
  // The cubit is closed while the base fixture's collaborators still exist; close also stops the
  // cleanup timer, as the cleanup test checks.
  ~CubitFixture() {
    if (cubit) cubit->close();
    settle();
  }
  // Started with settings, the first snapshot written; the store's writes so far.
  int startWithTheFirstSnapshotWritten() {
    start();
    settings->put(userSettings());
    settle();
    clock->advance(ClipboardCubit::kSnapshotQuiet);
    settle();
    return storage->writes();
  }
  void copy(const ClipboardData& d) {
    manager->capture(d);
    settle();
  }
  // Reads the cubit's list in its own order, newest first: after copying "hello" then "second",
  // this gives {"second", "hello"}.
  std::vector<std::string> contents() const {
    std::vector<std::string> out;
    // Dereferences the list's value, so it is called only after the cubit holds a list.
    for (const auto& i : *cubit->state().clipboardItems.value()) out.push_back(i.content);
    return out;
  }
};

}  // namespace

// Captures that come before any settings value wait in a queue of at most 50, which is drained in
// arrival order once settings arrive.
TEST(ClipboardCubit, QueuesFiftyEventsUntilTheFirstSettingsValue) {
  CubitFixture f;
  f.start();
  // All 60 captures arrive before one settle, so none is handled between them; events 50 to 59
  // find the queue full and are dropped, not the oldest ones.
  for (int i = 0; i < 60; ++i) f.manager->capture(f.text("text " + std::to_string(i)));
  f.settle();
  EXPECT_EQ(f.cubit->pendingEvents(), 50u);
  EXPECT_TRUE(f.store->upsertsWithLimit.empty());
  // A watch of the default cap 30 exists only after settings arrive.
  EXPECT_FALSE(f.store->watched(30)) << "no item subscription before settings";

  f.settings->put(f.userSettings());
  f.settle();
  // The 50 replayed upserts hold "text 0" to "text 49" in order, which shows the earliest events
  // were kept.
  ASSERT_EQ(f.store->upsertsWithLimit.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(f.store->upsertsWithLimit[i].first.content, "text " + std::to_string(i));
  EXPECT_EQ(f.cubit->pendingEvents(), 0u);
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 30) << "the list is held to the cap";
  EXPECT_EQ(f.cubit->state().clipboardItems.status(), Status::success);
}

// Excluded applications match the bundle id exactly, and a private session stops every write,
// reuse of stored content too.
TEST(ClipboardCubit, PrivateSessionAndIgnoredApplicationsSkipStorage) {
  CubitFixture f;
  f.start();
  auto s = f.userSettings();
  s.excludedApps = {SourceApp{"com.example.secret", "Secret", {}}};
  f.settings->put(s);
  f.settle();

  // The bundle id equals the excluded entry exactly, so nothing is upserted.
  f.copy(f.text("from the secret app", "com.example.secret"));
  EXPECT_TRUE(f.store->upsertsWithLimit.empty()) << "ignored application";
  // Only the letter case differs from the excluded id; together with the whitespace-only id below
  // it gives the two upserts counted next.
  f.copy(f.text("differs in case", "com.example.SECRET"));
  f.copy(f.text("blank bundle id", "  "));
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 2u) << "case counts; a blank id is never ignored";

  s.incognitoMode = true;
  f.settings->put(s);
  f.settle();
  // The same content as an earlier capture would normally be upserted again as a reuse; with
  // incognito set there is no upsert at all.
  f.copy(f.text("differs in case"));
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 2u) << "private session: not even a re-use";

  // An event without settings keeps the private session in force.
  f.settings->putNothing("anonymous");
  f.settle();
  f.copy(f.text("still private"));
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 2u);
  EXPECT_TRUE(f.cubit->currentSettings()->incognitoMode);
}

// A first capture checks every field the cubit fills in, the single outbox insert and both
// analytics events.
TEST(ClipboardCubit, NewItemGoesToStoreOutboxAndAnalytics) {
  CubitFixture f;
  // The signed-in user's id, not the anonymous one, goes onto the stored item and onto its outbox
  // entry.
  f.auth->setUser(User{"user-7", "a@b.c", {}, {}, {}, {}, {}});
  f.start();
  f.settings->put(f.userSettings("user-7"));
  f.settle();
  // Moving the clock first makes the capture time differ from the start time, so lastUsedAt is
  // checked against the advanced clock.
  f.clock->advance(1s);
  f.copy(f.text("hello"));

  ASSERT_EQ(f.store->upsertsWithLimit.size(), 1u);
  const auto& [item, cap] = f.store->upsertsWithLimit[0];
  // Each upsert carries the cap it was made with, here the default of 30 from the fixture's
  // settings.
  EXPECT_EQ(cap, 30);
  EXPECT_EQ(item.userId, "user-7");
  EXPECT_EQ(item.content, "hello");
  EXPECT_EQ(item.lastUsedAt, f.clock->now());
  EXPECT_EQ(item.usageCount, 0);
  EXPECT_EQ(item.syncStatus, SyncStatus::pending);
  ASSERT_EQ(f.outbox->entries.size(), 1u);
  const auto& entry = f.outbox->entries[0];
  EXPECT_EQ(entry.operationType, ClipboardOperationType::insert);
  // The outbox entry refers to the item by the id the cubit gave it.
  EXPECT_EQ(entry.entityId, item.id);
  EXPECT_EQ(entry.deviceId, "device-1");
  EXPECT_EQ(entry.userId, "user-7");
  EXPECT_EQ(entry.status, ClipboardOutboxStatus::unknown);
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 1);
  EXPECT_EQ(f.analytics->count("clipboard_first_item_captured"), 1);

  // A later time makes "second" the newer item, so it is listed before "hello".
  f.clock->advance(1s);
  f.copy(f.text("second"));
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 2);
  EXPECT_EQ(f.analytics->count("clipboard_first_item_captured"), 1) << "only the very first";
  EXPECT_EQ(f.contents(), (std::vector<std::string>{"second", "hello"}));
}

// Copying stored content again upserts the same item with a higher usage count and new lastUsedAt,
// but only a reuse more than 3 s after the previous use adds an outbox entry and a
// "clipboard_item_used" event.
TEST(ClipboardCubit, ReuseWithinThreeSecondsIsQuietAndAfterIsReported) {
  CubitFixture f;
  f.start();
  f.settings->put(f.userSettings());
  f.settle();
  f.copy(f.text("again"));
  ASSERT_EQ(f.outbox->entries.size(), 1u);
  const std::string id = f.store->upsertsWithLimit[0].first.id;

  // Each step is the time since the previous copy, not since the first capture.
  struct Step {
    foundation::Duration after;
    bool reported;
  };
  int uses = 0;
  std::size_t entries = 1;
  // Trace: reuse at +2 s is quiet; at +3 s more (5 s after the capture) it is still quiet, so the
  // gap is measured from the previous use and exactly 3 s counts as within; at +3.1 s it is
  // reported.
  for (Step step : {Step{2s, false}, Step{3s, false}, Step{3100ms, true}}) {
    f.clock->advance(step.after);
    f.copy(f.text("again"));
    // The latest upsert is the reuse just made; its id must stay that of the first capture.
    const auto& stored = f.store->upsertsWithLimit.back().first;
    EXPECT_EQ(stored.id, id);
    EXPECT_EQ(stored.usageCount, ++uses);
    EXPECT_EQ(stored.lastUsedAt, f.clock->now());
    if (step.reported) ++entries;
    EXPECT_EQ(f.outbox->entries.size(), entries) << step.after.count();
    // The event count is cumulative, so it reads 0, 0 and then 1.
    EXPECT_EQ(f.analytics->count("clipboard_item_used"), step.reported ? 1 : 0);
  }
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 1);
}

// When several stored items share a content, reuse picks the one with the latest use-or-creation
// time, and on a tie the one created earlier.
TEST(ClipboardCubit, ReusePicksTheMostRecentlyUsedOlderOnTies) {
  CubitFixture f;
  auto make = [&](const std::string& id, int minute, std::optional<int> usedMinute) {
    ClipboardItem i;
    i.id = id;
    i.content = "dup";
    // Takes the hash a capture of "dup" computes, so a later capture matches these rows.
    i.contentHash = f.text("dup").contentHash.value();
    i.createdAt = DateTime::utc(2025, 3, 1, 11, minute);
    i.updatedAt = i.createdAt;
    if (usedMinute) i.lastUsedAt = DateTime::utc(2025, 3, 1, 11, *usedMinute);
    return i;
  };
  // Rows a store of an older version may hold: three live rows of one content.
  f.store->rows = {make("newest", 30, std::nullopt), make("used", 20, 30), make("old", 10, 5)};
  f.start();
  f.settings->put(f.userSettings());
  f.settle();
  f.copy(f.text("dup"));
  ASSERT_EQ(f.store->upsertsWithLimit.size(), 1u);
  EXPECT_EQ(f.store->upsertsWithLimit[0].first.id, "used") << "equal times: the older item";
}

// Reuse looks up a content among 500 stored rows and falls back to a new item when none matches.
TEST(ClipboardCubit, ReuseFindsTheItemOfTheContentAmongManyOthers) {
  CubitFixture f;
  // Enough rows that their hashes share places in the list's index.
  for (int i = 0; i < 500; ++i) {
    ClipboardItem item;
    item.id = "row-" + std::to_string(i);
    item.content = "content " + std::to_string(i);
    item.contentHash = f.text(item.content).contentHash.value();
    // Creation times fall as the index grows, so row-0 is the newest and row-499 the oldest.
    item.createdAt = DateTime::utc(2025, 3, 1, 11, 0).add(std::chrono::seconds(500 - i));
    item.updatedAt = item.createdAt;
    f.store->rows.push_back(item);
  }
  f.start();
  auto settings = f.userSettings();
  // A cap of 1000 keeps all 500 rows under the cap.
  settings.maxHistoryItems = 1000;
  f.settings->put(settings);
  f.settle();
  // The first, a middle and the last row are each found by content and upserted under their own
  // ids.
  for (const int row : {0, 137, 499}) {
    f.copy(f.text("content " + std::to_string(row)));
    EXPECT_EQ(f.store->upsertsWithLimit.back().first.id, "row-" + std::to_string(row));
  }
  f.copy(f.text("content 500"));
  EXPECT_EQ(f.store->upsertsWithLimit.back().first.content, "content 500");
  EXPECT_EQ(f.store->upsertsWithLimit.back().first.usageCount, 0) << "a new item";
}

// A failing settings read still starts the list with the default cap of 30, but captures keep
// waiting until a real settings value comes.
TEST(ClipboardCubit, SettingsErrorPublishesTheListButKeepsQueueing) {
  CubitFixture f;
  f.start();
  f.settings->fail("anonymous", "settings table locked");
  f.settle();
  EXPECT_TRUE(f.store->watched(30)) << "the list is published with the cap 30";
  EXPECT_TRUE(f.store->trims.empty()) << "the stand-in cap trims nothing";
  // A settings event with no value counts as no settings yet, so the capture after it is queued.
  f.settings->putNothing("anonymous");
  f.settle();
  f.copy(f.text("queued"));
  EXPECT_EQ(f.cubit->pendingEvents(), 1u) << "no settings value yet";
  // The first real value drains the queue into one upsert.
  f.settings->put(f.userSettings());
  f.settle();
  EXPECT_EQ(f.cubit->pendingEvents(), 0u);
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 1u);
}

// Failing storage steps are reported under their own names and do not stop later captures or the
// analytics event.
TEST(ClipboardCubit, StorageFailuresAreReportedAndCaptureGoesOn) {
  CubitFixture f;
  f.start();
  f.settings->put(f.userSettings());
  f.settle();
  // Both writes of this capture fail; the analytics count shows the capture was still handled.
  f.store->upsertError = "disk full";
  f.outbox->error = "outbox full";
  f.copy(f.text("lost"));
  EXPECT_TRUE(f.observability->reported("upsert_clipboard_item"));
  EXPECT_TRUE(f.observability->reported("enqueue_outbox"));
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 1);

  // A failure of the manager's stream is reported, yet the copy below still reaches the store.
  f.manager->fail("watcher broke");
  f.settle();
  EXPECT_TRUE(f.observability->reported("watch_clipboard_stream"));
  f.store->upsertError.reset();
  f.copy(f.text("kept"));
  // Only "kept" is listed, since the upsert of "lost" failed.
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 1);

  // A failing watch of the cap-30 list turns the status to error but keeps the last list as its
  // value.
  f.store->failWatch(30, "query failed");
  f.settle();
  const auto& items = f.cubit->state().clipboardItems;
  EXPECT_EQ(items.status(), Status::error);
  EXPECT_EQ(items.error()->message(), "Error watching local clipboard items: query failed");
  EXPECT_EQ(items.value()->size(), 1u) << "the current list is kept";
  EXPECT_TRUE(f.observability->reported("watch_local_clipboard_items"));
}

// With no user, or a user whose id is empty, the cubit works as "anonymous"; raising the cap
// changes both the watch and each upsert's cap.
TEST(ClipboardCubit, AnonymousUserIdAndCapChanges) {
  CubitFixture f;
  f.start();
  EXPECT_EQ(f.cubit->currentUserId(), "anonymous");
  f.auth->setUser(User{"", {}, {}, {}, {}, {}, {}});
  f.settle();
  EXPECT_EQ(f.cubit->currentUserId(), "anonymous");

  auto s = f.userSettings();
  f.settings->put(s);
  f.settle();
  // A new cap of 2000 starts a watch with that limit, and later upserts carry it.
  s.maxHistoryItems = 2000;
  f.settings->put(s);
  f.settle();
  EXPECT_TRUE(f.store->watched(2000));
  f.copy(f.text("big history"));
  EXPECT_EQ(f.store->upsertsWithLimit.back().second, 2000);
}

// Cleanup runs first after kFirstCleanupDelay, then every 6 h of running time, checked every
// kCleanupCheckInterval so a run missed during sleep comes soon after waking.
TEST(ClipboardCubit, CleanupRunsShortlyAfterStartThenEverySixHoursAlsoAcrossSleep) {
  CubitFixture f;
  f.start();
  EXPECT_EQ(f.cleanup->runs, 0) << "not on the start-up's path";
  // One second short of the first delay nothing has run; the next second brings the first run.
  f.clock->advance(ClipboardCubit::kFirstCleanupDelay - 1s);
  EXPECT_EQ(f.cleanup->runs, 0);
  f.clock->advance(1s);
  EXPECT_EQ(f.cleanup->runs, 1) << "the first run, shortly after start";
  // The next run comes exactly 6 h after the first.
  f.clock->advance(6h - 1s);
  EXPECT_EQ(f.cleanup->runs, 1);
  f.clock->advance(1s);
  EXPECT_EQ(f.cleanup->runs, 2);

  // Asleep for 7 hours (timers stand still): the due run comes soon after waking.
  f.clock->sleep(7h);
  EXPECT_EQ(f.cleanup->runs, 2);
  f.clock->advance(ClipboardCubit::kCleanupCheckInterval);
  EXPECT_EQ(f.cleanup->runs, 3);
  // The wall clock set back a day: 6 hours awake still bring the next run.
  f.clock->sleep(-24h);
  f.clock->advance(6h);
  EXPECT_EQ(f.cleanup->runs, 4);

  // After close, 12 h more bring no run.
  f.cubit->close();
  f.clock->advance(12h);
  EXPECT_EQ(f.cleanup->runs, 4) << "close stops the timer";
}

// The snapshot is stored under the key "ClipboardCubit" with six keys in a fixed order, and a new
// cubit rebuilds its list from it during construction.
TEST(ClipboardCubit, SnapshotIsWrittenAndRestoredUnderItsName) {
  std::string id;
  Json written;
  {
    CubitFixture f;
    f.start();
    f.settings->put(f.userSettings());
    f.settle();
    f.copy(f.text("remember me"));
    id = f.store->upsertsWithLimit[0].first.id;
    f.clock->advance(ClipboardCubit::kSnapshotQuiet);
    f.settle();
    auto stored = f.storage->read("ClipboardCubit");
    ASSERT_TRUE(stored);
    written = *stored;
  }
  std::vector<std::string> keys;
  // The expected keys are not sorted ("tags" before "clipboardItemTags"), so this relies on the
  // Json keeping the order keys were written in.
  for (const auto& [k, v] : written.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"clipboardHistory", "clipboardItems", "excludeAppResult",
                                      "includeAppResult", "tags", "clipboardItemTags"}));
  EXPECT_TRUE(written["excludeAppResult"].is_null());
  ASSERT_EQ(written["clipboardItems"].size(), 1u);
  EXPECT_EQ(written["clipboardItems"][0]["id"], id);

  CubitFixture g;
  // The snapshot is written before the cubit exists, and the state is read right after the
  // constructor with no settle, so restoring happens in the constructor.
  g.storage->write("ClipboardCubit", written);
  g.cubit = std::make_unique<ClipboardCubit>(ClipboardCubit::Collaborators{
      g.deviceId, g.auth, g.manager, g.store, g.outbox, g.cleanup, g.tracker, g.settings, g.clock});
  const auto& restored = g.cubit->state().clipboardItems;
  // A restored list keeps the initial status until the store's own list arrives.
  EXPECT_EQ(restored.status(), Status::initial);
  ASSERT_EQ(restored.value()->size(), 1u);
  EXPECT_EQ((*restored.value())[0].content, "remember me");
}

namespace {
// 150 live items, item-000 the newest.
void fill150(CubitFixture& f) {
  for (int i = 0; i < 150; ++i) {
    ClipboardItem item;
    char id[16];
    std::snprintf(id, sizeof id, "item-%03d", i);
    item.id = id;
    item.content = "content of " + item.id;
    item.contentHash = "hash-" + item.id;
    item.userId = "anonymous";
    item.type = ClipboardItemType::text;
    item.createdAt = f.clock->now().subtract(std::chrono::seconds(i + 1));
    item.updatedAt = item.createdAt;
    f.store->rows.push_back(item);
  }
}

// Keeps the list's order, so comparing results checks both membership and order.
std::vector<std::string> idsOf(const ItemSlice& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}
}  // namespace

// The user lowering the history size brings the store down to it; the first value of a run (a
// size lowered while the program was stopped), the same size again or a higher one trims nothing.
TEST(ClipboardCubit, TheStoreIsTrimmedWhenTheUserLowersTheCap) {
  // Trims follow only a lowered cap within one run: the first value, an equal one and a raised one
  // do not trim.
  CubitFixture f;
  fill150(f);
  // Rows are pushed newest first, so back() is item-149, the oldest.
  f.store->rows.back().isPinned = true;  // the oldest
  f.start();
  auto s = f.userSettings();
  s.maxHistoryItems = 30;
  f.settings->put(s);
  f.settle();
  // Even a first cap of 30 below the 150 stored rows does not trim.
  EXPECT_TRUE(f.store->trims.empty()) << "the first value of the run";
  s.maxHistoryItems = 2000;
  f.settings->put(s);
  // The second put repeats the same value, which must trim nothing either.
  f.settings->put(s);
  f.settle();
  EXPECT_TRUE(f.store->trims.empty()) << "a higher cap, then the same";
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 150);

  // Lowering from 2000 to 30 trims once, with 30.
  s.maxHistoryItems = 30;
  f.settings->put(s);
  f.settle();
  EXPECT_EQ(f.store->trims, std::vector<int>{30});
  const auto& items = *f.cubit->state().clipboardItems.value();
  ASSERT_EQ(items.size(), 30u);
  EXPECT_EQ(items[0].id, "item-000");
  // The list holds the 29 newest items and the pinned oldest one, 30 in all.
  EXPECT_EQ(items[29].id, "item-149") << "the pinned item stays listed";
}

// With 150 items under the cap, the snapshot carries only the first 100 of the list, in list
// order; a restore shows those 100 until the store's list replaces them with all 150.
TEST(ClipboardCubit, SnapshotHoldsTheFirstHundredItemsUntilTheStoreListArrives) {
  Json written;
  std::vector<std::string> all;
  {
    CubitFixture f;
    fill150(f);
    f.start();
    auto s = f.userSettings();
    s.maxHistoryItems = 2000;
    f.settings->put(s);
    f.settle();
    all = idsOf(*f.cubit->state().clipboardItems.value());
    ASSERT_EQ(all.size(), 150u);
    f.clock->advance(ClipboardCubit::kSnapshotQuiet);
    f.settle();
    written = *f.storage->read("ClipboardCubit");
  }
  std::vector<std::string> snapshotIds;
  for (const auto& item : written["clipboardItems"]) snapshotIds.push_back(item["id"]);
  EXPECT_EQ(snapshotIds, std::vector<std::string>(all.begin(), all.begin() + 100));

  // Restored, it shows those hundred; the store's list then gives all of them.
  CubitFixture g;
  fill150(g);
  g.storage->write("ClipboardCubit", written);
  // No settings value has come, so the list still comes from the snapshot.
  g.start();
  EXPECT_EQ(g.cubit->state().clipboardItems.status(), Status::initial);
  EXPECT_EQ(idsOf(*g.cubit->state().clipboardItems.value()), snapshotIds);
  auto s = g.userSettings();
  s.maxHistoryItems = 2000;
  g.settings->put(s);
  g.settle();
  EXPECT_EQ(g.cubit->state().clipboardItems.status(), Status::success);
  EXPECT_EQ(idsOf(*g.cubit->state().clipboardItems.value()), all);
}

namespace {
// A stored row, hashed as its capture would be, `age` seconds old.
ClipboardItem storedRow(CubitFixture& f, const std::string& id, int age, ClipboardItemType type,
                        std::string content, std::optional<std::string> html = std::nullopt,
                        std::optional<foundation::Bytes> image = std::nullopt) {
  ClipboardItem item;
  item.id = id;
  item.type = type;
  item.content = std::move(content);
  item.htmlContent = std::move(html);
  item.imageBytes = std::move(image);
  item.contentHash = ClipboardDetailCubit::computeContentHash(
      item.content, item.filePath, item.htmlContent, item.imageBytes, item.type);
  item.userId = "anonymous";
  item.metadata = Json{{"source_app", {{"bundle_id", "org.example.editor"}, {"name", "Editor"}}}};
  item.createdAt = f.clock->now().subtract(std::chrono::seconds(age));
  item.updatedAt = item.createdAt;
  // A never-reused row has lastUsedAt equal to its creation time.
  item.lastUsedAt = item.createdAt;
  return item;
}

// Appends whole units, so the result can exceed the size by less than one unit: 1 << 20 with a
// 14-byte unit gives 74899 units, 1048586 bytes.
std::string repeated(const std::string& unit, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += unit;
  return out;
}

// A large text, image and HTML among the first items, then 150 texts of 3 KB: whole, the
// snapshot would take more than 4 MB.
void fillLarge(CubitFixture& f) {
  f.store->rows.push_back(storedRow(f, "large-text", 1, ClipboardItemType::text,
                                    "caf\u00e9 " + repeated("a large text, ", 1 << 20)));
  f.store->rows.push_back(storedRow(f, "large-image", 2, ClipboardItemType::image, "", std::nullopt,
                                    foundation::Bytes(300 * 1024, 0x89)));
  // The same page of about 500 KiB is both the content and the HTML of the row.
  const std::string page = "<p>" + repeated("markup of a page ", 500 * 1024) + "</p>";
  f.store->rows.push_back(storedRow(f, "large-html", 3, ClipboardItemType::html, page, page));
  for (int i = 0; i < 150; ++i)
    f.store->rows.push_back(storedRow(f, "small-" + std::to_string(i), 10 + i,
                                      ClipboardItemType::text,
                                      std::to_string(i) + repeated(" three kilobytes", 3000)));
}

// Sends one settings value with the given cap; in a restore test this is also what brings the
// store's list and drains the captures queued before it.
void startWithCap(CubitFixture& f, int cap) {
  auto s = f.userSettings();
  s.maxHistoryItems = cap;
  f.settings->put(s);
  f.settle();
}

// The ids of the snapshot's items, once it is checked to be within its bound and to keep its keys
// in their order.
std::vector<std::string> boundedSnapshotIds(const Json& written) {
  EXPECT_LE(BoxFile::frameLength(BoxKey::text("ClipboardCubit"), written),
            ClipboardCubit::kSnapshotMaxBytes);
  std::vector<std::string> keys;
  for (const auto& [k, v] : written.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"clipboardHistory", "clipboardItems", "excludeAppResult",
                                      "includeAppResult", "tags", "clipboardItemTags"}));
  std::vector<std::string> ids;
  for (const auto& item : written["clipboardItems"]) ids.push_back(item["id"]);
  return ids;
}
}  // namespace

// Large items among the first ones cost the snapshot what their rows show: it stays within its
// bound, keeps the list's order, and the restored list's items that lack their large parts get
// them from the store's list, and from the store itself when captured again before it.
TEST(ClipboardCubit, SnapshotOfLargeItemsStaysWithinItsBoundAndRestoresThemWhole) {
  Json written;
  std::vector<std::string> all;
  {
    CubitFixture f;
    fillLarge(f);
    f.start();
    startWithCap(f, 2000);
    all = idsOf(*f.cubit->state().clipboardItems.value());
    f.clock->advance(ClipboardCubit::kSnapshotQuiet);
    f.settle();
    written = *f.storage->read("ClipboardCubit");
    // Nothing the program does by itself writes it again while no copy comes.
    const int writes = f.storage->writes();
    // An hour of idle time with no copy adds no write.
    for (int i = 0; i < 6; ++i) {
      f.clock->advance(std::chrono::minutes(10));
      f.settle();
    }
    EXPECT_EQ(f.storage->writes(), writes);
  }
  const std::vector<std::string> ids = boundedSnapshotIds(written);
  const Json& items = written["clipboardItems"];
  ASSERT_GT(ids.size(), 50u) << "the small items after the large ones fill the rest";
  ASSERT_LT(ids.size(), 100u);
  // The carried ids are exactly the first ids of the full list.
  EXPECT_EQ(ids, std::vector<std::string>(all.begin(), all.begin() + std::ptrdiff_t(ids.size())));

  CubitFixture g;
  fillLarge(g);
  const ClipboardItem text = g.store->rows[0], image = g.store->rows[1], html = g.store->rows[2];
  // The content hash is carried whole, so a restored partial item can still be matched for reuse.
  EXPECT_EQ(items[0]["content_hash"], text.contentHash);
  EXPECT_LE(items[0]["content"].get<std::string>().size(), ClipboardCubit::kCutTextBytes);
  // rfind at position 0 returning 0 means the full text starts with the carried piece.
  EXPECT_EQ(text.content.rfind(items[0]["content"].get<std::string>(), 0), 0u);
  // The image bytes are dropped, while the type and source metadata stay so the row still shows as
  // an image.
  EXPECT_TRUE(items[1]["image_bytes"].is_null());
  EXPECT_EQ(items[1]["type"], "image");
  EXPECT_EQ(items[1]["metadata"]["source_app"]["name"], "Editor");
  EXPECT_LE(items[2]["html_content"].get<std::string>().size(), ClipboardCubit::kCutTextBytes);
  EXPECT_EQ(items[3]["content"], g.store->rows[3].content) << "a small item is carried whole";

  g.storage->write("ClipboardCubit", written);
  g.start();
  const ItemSlice shown = *g.cubit->state().clipboardItems.value();
  ASSERT_EQ(idsOf(shown), ids);
  // The three cut items are marked partial, meaning their large parts must be read from the store
  // before use.
  EXPECT_TRUE(shown[0].partial && shown[1].partial && shown[2].partial);
  EXPECT_FALSE(shown[3].partial);
  // A small item is restored equal to its stored row.
  EXPECT_EQ(shown[3], g.store->rows[3]);
  EXPECT_TRUE(ClipboardItemHelper::showsImage(shown[1])) << "its row stays a picture row";

  // Copied again while the list is the snapshot's: the stored item is used again, whole.
  g.copy(g.text(text.content));
  startWithCap(g, 2000);
  ASSERT_EQ(g.store->upsertsWithLimit.size(), 1u);
  const ClipboardItem& reused = g.store->upsertsWithLimit[0].first;
  // Reuse takes the stored row whole, not the cut snapshot copy, and counts the use.
  EXPECT_EQ(reused.id, "large-text");
  EXPECT_EQ(reused.content, text.content);
  EXPECT_FALSE(reused.partial);
  EXPECT_EQ(reused.usageCount, 1);

  // The store's list replaces it: every item whole.
  const ItemSlice stored = *g.cubit->state().clipboardItems.value();
  EXPECT_EQ(g.cubit->state().clipboardItems.status(), Status::success);
  ASSERT_EQ(stored.size(), all.size());
  EXPECT_EQ(stored[0].content, text.content);
  EXPECT_EQ(stored[1].imageBytes, image.imageBytes);
  EXPECT_EQ(stored[2].htmlContent, html.htmlContent);
  for (const auto& item : stored) EXPECT_FALSE(item.partial);
}

namespace {
// The "source_app" entry of an application with an icon of that many bytes of Base64.
Json appWithIcon(const std::string& name, std::size_t base64Bytes) {
  const foundation::Bytes png(base64Bytes / 4 * 3, 0x42);
  return Json{{"bundle_id", "org.example." + name},
              {"name", name},
              {"icon", foundation::base64Encode(png)}};
}

// Twelve texts copied from three applications with icons of 80 KB.
void fillWithIcons(CubitFixture& f) {
  for (int i = 0; i < 12; ++i) {
    ClipboardItem row = storedRow(f, "icon-" + std::to_string(i), 10 + i, ClipboardItemType::text,
                                  "copied from app " + std::to_string(i));
    row.metadata = Json{{"source_app", appWithIcon("app" + std::to_string(i % 3), 80 * 1024)}};
    row.shareSourceAppIcon();  // as the store's rows hold it
    f.store->rows.push_back(row);
  }
}
}  // namespace

// Applications such as a browser, an editor or a file manager give their items icons of 16-80 KB:
// the snapshot carries those items without their icons (which come back with the store's list),
// and an item that does not fit even so is left out without ending the list.
TEST(ClipboardCubit, ASnapshotOfItemsWithLargeIconsCarriesThemAllAndTheStoreGivesTheIconsBack) {
  Json written;
  std::vector<std::string> all;
  {
    CubitFixture f;
    fillWithIcons(f);
    // Metadata that no cut makes small, among them.
    ClipboardItem odd = storedRow(f, "odd", 15, ClipboardItemType::text, "odd metadata");
    odd.metadata = Json{{"notes", repeated("n", 40 * 1024)}};
    f.store->rows.push_back(odd);
    f.start();
    startWithCap(f, 2000);
    all = idsOf(*f.cubit->state().clipboardItems.value());
    ASSERT_EQ(all.size(), 13u);
    // A capture from such an application, stored before its list arrives: a quit then.
    f.store->listsHeld = true;
    ClipboardData copy = f.text("copied just before the quit");
    copy.metadata = Json{{"source_app", appWithIcon("browser", 80 * 1024)}};
    f.copy(copy);
    foundation::flushHeldWrites();
    f.settle();
    written = *f.storage->read("ClipboardCubit");
  }
  const std::vector<std::string> ids = boundedSnapshotIds(written);
  const Json& items = written["clipboardItems"];
  std::vector<std::string> expected = all;
  expected.erase(std::find(expected.begin(), expected.end(), "odd"));
  // One more id than the list minus "odd": the held capture comes first.
  ASSERT_EQ(ids.size(), expected.size() + 1) << "every item but the odd one, the capture first";
  EXPECT_EQ(items[0]["content"], "copied just before the quit");
  EXPECT_EQ(std::vector<std::string>(ids.begin() + 1, ids.end()), expected);
  for (const auto& item : items) {
    // Each carried item keeps its application's name but not its icon.
    EXPECT_TRUE(item["metadata"]["source_app"]["icon"].is_null()) << item["id"];
    EXPECT_TRUE(item["metadata"]["source_app"]["name"].is_string()) << item["id"];
  }

  // Restored: shown at once without the icons, as items to read whole before use; the store's
  // list brings them back whole.
  CubitFixture g;
  g.storage->write("ClipboardCubit", written);
  // The rows are added after the snapshot is written, which is fine since the cubit is only built
  // by start() below.
  fillWithIcons(g);
  g.start();
  const ItemSlice shown = *g.cubit->state().clipboardItems.value();
  ASSERT_EQ(idsOf(shown), ids);
  // Every restored item is partial, since each one lost its icon.
  for (const auto& item : shown) {
    EXPECT_TRUE(item.partial) << item.id;
    ASSERT_TRUE(item.sourceApp()) << item.id;
    EXPECT_FALSE(item.sourceApp()->icon) << item.id;
  }
  // Queued until the settings below; its content matches row icon-3, so that stored row is reused
  // with its icon.
  g.copy(g.text("copied from app 3"));
  startWithCap(g, 2000);
  ASSERT_EQ(g.store->upsertsWithLimit.size(), 1u);
  const ClipboardItem& reused = g.store->upsertsWithLimit[0].first;
  EXPECT_EQ(reused.id, "icon-3") << "used again from the store, with its icon";
  ASSERT_TRUE(reused.sharedIcon);
  EXPECT_EQ(reused.sharedIcon->base64.size(), 80u * 1024);
  const ItemSlice stored = *g.cubit->state().clipboardItems.value();
  // This fixture's store holds only the 12 icon rows, neither the odd row nor the held capture.
  ASSERT_EQ(stored.size(), 12u);
  for (const auto& item : stored) {
    EXPECT_FALSE(item.partial) << item.id;
    ASSERT_TRUE(item.sharedIcon) << item.id;
    EXPECT_EQ(item.sharedIcon->base64.size(), 80u * 1024) << item.id;
  }
}

// During a burst the snapshot waits for a quiet time after the last copy, but is written no later
// than 10 s after the burst's first copy.
TEST(ClipboardCubit, ABurstOfCapturesWritesOneSnapshot) {
  CubitFixture f;
  // The baseline count includes the first snapshot, written before any copy.
  const int before = f.startWithTheFirstSnapshotWritten();

  // One copy a second: nothing while they come, until 10 s after the first.
  for (int i = 0; i < 9; ++i) {
    f.copy(f.text("copy " + std::to_string(i)));
    f.clock->advance(std::chrono::seconds(1));
    f.settle();
  }
  EXPECT_EQ(f.storage->writes(), before);
  // Copy 9 at 9 s; the second after it reaches 10 s from the first copy, which forces one write
  // holding all ten copies.
  f.copy(f.text("copy 9"));
  f.clock->advance(std::chrono::seconds(1));
  f.settle();
  EXPECT_EQ(f.storage->writes(), before + 1);
  EXPECT_EQ((*f.storage->read("ClipboardCubit"))["clipboardItems"].size(), 10u);

  // Then quiet: the last copy is written 2 s after it.
  f.copy(f.text("copy 10"));
  // One millisecond before the quiet time ends the write is still pending, which snapshotBusy()
  // reports.
  f.clock->advance(ClipboardCubit::kSnapshotQuiet - std::chrono::milliseconds(1));
  f.settle();
  EXPECT_TRUE(f.cubit->snapshotBusy());
  f.clock->advance(std::chrono::milliseconds(1));
  f.settle();
  EXPECT_FALSE(f.cubit->snapshotBusy());
  EXPECT_EQ(f.storage->writes(), before + 2);
  EXPECT_EQ((*f.storage->read("ClipboardCubit"))["clipboardItems"][0]["content"], "copy 10");
}

// The snapshot still waiting for its quiet time is not lost: closing the
// store (the tray's Quit) or the drain at the event loop's end (a signal)
// writes it first, into the real file, within its bound with a large item in
// the list.
TEST(ClipboardCubit, AWaitingSnapshotIsWrittenWhenTheStoreClosesOrAtQuit) {
  // Runs once with the store simply closed and once with the quit signal raised before the close.
  for (const bool atQuit : {false, true}) {
    SCOPED_TRACE(atQuit ? "at quit" : "store closed");
    test_support::TempDir dir;
    // A real state store in a temporary directory, so the check reads the bytes actually on disk.
    auto store = foundation::runUntilDone(StateStore::open(dir.path()));
    {
      CubitFixture f;
      // Points the cubit's persistence at this store instead of the fixture's storage.
      foundation::setHydratedStorage(store);
      f.start();
      f.settings->put(f.userSettings());
      f.settle();
      // A copy of about 4 MiB, which the written snapshot has to cut to stay within its bound.
      f.copy(f.text(repeated("a large copy ", 4 << 20)));
      f.clock->advance(std::chrono::seconds(1));
      f.copy(f.text("the last copy"));
      // One second after the large copy the quiet time has not passed, so a snapshot is still
      // waiting.
      ASSERT_TRUE(f.cubit->snapshotBusy());
      if (atQuit) {
        // Makes sure the state store's worker exists before the quit signal is raised.
        StateStoreWorker::instance();
        // Invoking "aboutToQuit" with a direct connection raises the application's signal at once
        // on this thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                  Qt::DirectConnection);
      }
      foundation::runUntilDone(store->close());
      EXPECT_FALSE(f.cubit->snapshotBusy());
    }
    // Even with the 4 MiB copy listed, the file stays within twice the snapshot bound.
    EXPECT_LE(std::filesystem::file_size(dir.path() + "/hydrated_box.hive"),
              2 * ClipboardCubit::kSnapshotMaxBytes);
    // Reopening the store reads what was written to disk, not any in-memory copy.
    auto again = foundation::runUntilDone(StateStore::open(dir.path()));
    const auto snapshot = again->read("ClipboardCubit");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ((*snapshot)["clipboardItems"][0]["content"], "the last copy");
    EXPECT_LE((*snapshot)["clipboardItems"][1]["content"].get<std::string>().size(),
              ClipboardCubit::kCutTextBytes);
    foundation::runUntilDone(again->close());
  }
}

// A quit right after a copy is stored, before the store's list holds it, still writes it
// first; the list's own snapshot then replaces that one.
TEST(ClipboardCubit, ACaptureStoredBeforeItsListArrivesIsInTheSnapshotWrittenAtQuit) {
  CubitFixture f;
  f.startWithTheFirstSnapshotWritten();
  f.copy(f.text("listed"));
  f.clock->advance(ClipboardCubit::kSnapshotQuiet);
  f.settle();
  f.store->listsHeld = true;
  // About 1 MiB, so it has to be cut in the snapshot.
  const std::string large = repeated("stored, not listed yet ", 1 << 20);
  f.copy(f.text(large));
  // The published list still lacks the capture; only the held store knows it.
  ASSERT_EQ(f.contents(), std::vector<std::string>{"listed"});
  foundation::flushHeldWrites();
  f.settle();
  const Json atQuit = *f.storage->read("ClipboardCubit");
  ASSERT_EQ(atQuit["clipboardItems"].size(), 2u);
  const std::string carried = atQuit["clipboardItems"][0]["content"];
  EXPECT_LE(carried.size(), ClipboardCubit::kCutTextBytes);
  EXPECT_EQ(large.rfind(carried, 0), 0u);
  EXPECT_EQ(atQuit["clipboardItems"][1]["content"], "listed");

  // Releasing and publishing the list, then waiting the quiet time, writes the list's own
  // snapshot, whose first item has the same id as the one written at quit.
  f.store->listsHeld = false;
  f.store->publish();
  f.settle();
  f.clock->advance(ClipboardCubit::kSnapshotQuiet);
  f.settle();
  const Json listed = *f.storage->read("ClipboardCubit");
  ASSERT_EQ(listed["clipboardItems"].size(), 2u);
  EXPECT_EQ(listed["clipboardItems"][0]["id"], atQuit["clipboardItems"][0]["id"]);
  EXPECT_EQ(listed["clipboardItems"][1]["content"], "listed");
}

// The store's file is append-only: a snapshot written after a deletion comes with a compaction,
// so the deleted content is in no older snapshot left in the file. Captures alone leave them.
TEST(ClipboardCubit, ADeletedItemLeavesTheStateStoresFile) {
  test_support::TempDir dir;
  auto store = foundation::runUntilDone(StateStore::open(dir.path()));
  // Counts matches in the raw file after the worker has finished; searching again from at + 1 also
  // counts overlapping matches.
  auto timesInFile = [&](const std::string& text) {
    StateStore::waitForPendingWork();
    std::ifstream in(dir.file("hydrated_box.hive"), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    int n = 0;
    for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++n;
    return n;
  };
  {
    CubitFixture f;
    foundation::setHydratedStorage(store);
    // A snapshot's write ends on the state store's worker, which settle() does not wait for;
    // until its completion is handled the next snapshot would be folded into a later write.
    const auto written = [&] {
      f.settle();
      StateStore::waitForPendingWork();
      f.settle();
    };
    f.start();
    f.settings->put(f.userSettings());
    written();
    // One snapshot per copy, each after the quiet time; all three snapshots include the first
    // text.
    for (const char* text : {"a password to delete", "kept", "kept too"}) {
      f.copy(f.text(text));
      f.clock->advance(ClipboardCubit::kSnapshotQuiet);
      written();
    }
    EXPECT_EQ(timesInFile("a password to delete"), 3) << "earlier snapshots stay in the file";
    // Finds the stored row by content to delete it through the fake store.
    const auto secret = std::find_if(f.store->rows.begin(), f.store->rows.end(),
                                     [](auto& r) { return r.content == "a password to delete"; });
    ASSERT_NE(secret, f.store->rows.end());
    // Deleting the item changes the store's list; the next snapshot after that must come with a
    // compaction of the file.
    foundation::runUntilDone(f.store->deleteItem(secret->id));
    written();
    f.clock->advance(ClipboardCubit::kSnapshotQuiet);
    written();
    EXPECT_EQ(timesInFile("a password to delete"), 0);
    // One match of the newest text shows that only the latest snapshot remains after compaction.
    EXPECT_EQ(timesInFile("kept too"), 1) << "the file holds the newest snapshot alone";
    // Detaches the store from the cubit's persistence before the fixture closes the cubit.
    foundation::setHydratedStorage(nullptr);
  }
  foundation::runUntilDone(store->close());
}

// When a flush comes while the due snapshot is still being encoded in the background, exactly one
// write happens.
TEST(ClipboardCubit, AFlushOvertakingABackgroundEncodingWritesOnce) {
  CubitFixture f;
  const int before = f.startWithTheFirstSnapshotWritten();
  f.copy(f.text("first"));
  f.clock->advance(std::chrono::seconds(1));
  f.copy(f.text("second"));
  // Due now: the encoding starts on a pool thread, its result not yet taken.
  f.clock->advance(ClipboardCubit::kSnapshotQuiet);
  // The flush writes at once, with the background result not yet taken.
  foundation::flushHeldWrites();
  EXPECT_EQ(f.storage->writes(), before + 1);
  f.settle();
  // Handling the background result later adds no second write.
  EXPECT_EQ(f.storage->writes(), before + 1);
  EXPECT_FALSE(f.cubit->snapshotBusy());
  EXPECT_EQ((*f.storage->read("ClipboardCubit"))["clipboardItems"][0]["content"], "second");
  foundation::flushHeldWrites();
  // A second flush finds nothing waiting.
  EXPECT_EQ(f.storage->writes(), before + 1) << "nothing is left to write";
}

// Earlier versions wrote every item whole, large ones too: they restore whole, not partial.
TEST(ClipboardCubit, FullSnapshotOfEarlierVersionsStillRestores) {
  CubitFixture f;
  fill150(f);
  // Two large rows go at the front, so the whole snapshot holds more than 100 items and large
  // content.
  f.store->rows.insert(f.store->rows.begin(),
                       {storedRow(f, "whole-text", 0, ClipboardItemType::text,
                                  repeated("a long text, ", 200 * 1024)),
                        storedRow(f, "whole-image", 0, ClipboardItemType::image, "", std::nullopt,
                                  foundation::Bytes(4096, 0x50))});
  Json items = Json::array();
  for (const auto& row : f.store->rows)
    items.push_back(ClipboardItemModel::fromEntity(row).toJson());
  // All six keys are written as the cubit's own snapshot holds them.
  f.storage->write("ClipboardCubit", Json{{"clipboardHistory", Json::array()},
                                          {"clipboardItems", items},
                                          {"excludeAppResult", nullptr},
                                          {"includeAppResult", nullptr},
                                          {"tags", Json::array()},
                                          {"clipboardItemTags", Json::array()}});
  f.start();
  const auto& restored = f.cubit->state().clipboardItems;
  EXPECT_EQ(restored.status(), Status::initial);
  ASSERT_EQ(restored.value()->size(), 152u);
  // The last item is item-149, so none of the 152 was dropped on restore.
  EXPECT_EQ((*restored.value())[151].content, "content of item-149");
  EXPECT_EQ((*restored.value())[0], f.store->rows[0]);
  EXPECT_EQ((*restored.value())[1], f.store->rows[1]);
  EXPECT_FALSE((*restored.value())[0].partial || (*restored.value())[1].partial);
}

// A snapshot whose values have the wrong shape gives the default state rather than part of one.
TEST(ClipboardCubit, UnreadableSnapshotGivesTheInitialState) {
  for (const Json& snapshot :
       {Json{{"clipboardItems", "not a list"}}, Json{{"clipboardItems", Json::array({1, 2})}},
        Json{{"excludeAppResult", {{"bundle_id", 3}}}}}) {
    CubitFixture f;
    f.storage->write("ClipboardCubit", snapshot);
    f.start();
    EXPECT_EQ(f.cubit->state(), ClipboardState{}) << snapshot.dump();
  }
  CubitFixture f;
  // Null values for the keys read as empty and also give the default state.
  f.storage->write("ClipboardCubit", Json{{"clipboardItems", nullptr},
                                          {"excludeAppResult", nullptr},
                                          {"includeAppResult", nullptr}});
  f.start();
  EXPECT_EQ(f.cubit->state(), ClipboardState{});
}

// Clearing empties the store, pinned rows included, but leaves the outbox entry from the earlier
// capture.
TEST(ClipboardCubit, ClearClipboardEmptiesTheStoreAndLeavesTheOutbox) {
  CubitFixture f;
  f.start();
  f.settings->put(f.userSettings());
  f.settle();
  f.copy(f.text("one"));
  // Pins the stored row directly in the fake store, so the clear has to remove a pinned row.
  f.store->rows[0].isPinned = true;
  foundation::runUntilDone(f.cubit->clearClipboard());
  f.settle();
  EXPECT_EQ(f.store->clears, 1);
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 0);
  EXPECT_EQ(f.outbox->entries.size(), 1u);
}

// closeAsync disposes the manager exactly once and leaves the cubit closed.
TEST(ClipboardCubit, CloseAsyncDisposesTheManager) {
  CubitFixture f;
  f.start();
  foundation::runUntilDone(f.cubit->closeAsync());
  EXPECT_EQ(f.manager->disposals, 1);
  EXPECT_TRUE(f.cubit->isClosed());
}
