#include <gtest/gtest.h>

#include <QCoreApplication>

#include "corvane/core/storage/state_store.h"
#include "corvane/core/storage/state_store_worker.h"
#include "corvane/features/clipboard/data/mappers/clipboard_mapper.h"
#include "corvane/features/clipboard/data/models/clipboard_item_model.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "foundation/bloc/held_writes.h"
#include "tests/corvane/features/history/history_fixture.h"
#include "tests/support/temp_dir.h"

using namespace corvane;
using namespace std::chrono_literals;
using foundation::DateTime;
using foundation::Json;

namespace {

struct CubitFixture : history_test::HistoryFixture {
  std::unique_ptr<ClipboardCubit> cubit;

  void start() {
    cubit = std::make_unique<ClipboardCubit>(ClipboardCubit::Collaborators{
        deviceId, auth, manager, store, outbox, cleanup, tracker, settings, clock});
    settle();
  }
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
  std::vector<std::string> contents() const {
    std::vector<std::string> out;
    for (const auto& i : *cubit->state().clipboardItems.value()) out.push_back(i.content);
    return out;
  }
};

}  // namespace

TEST(ClipboardCubit, QueuesFiftyEventsUntilTheFirstSettingsValue) {
  CubitFixture f;
  f.start();
  for (int i = 0; i < 60; ++i) f.manager->capture(f.text("text " + std::to_string(i)));
  f.settle();
  EXPECT_EQ(f.cubit->pendingEvents(), 50u);
  EXPECT_TRUE(f.store->upsertsWithLimit.empty());
  EXPECT_FALSE(f.store->watched(30)) << "no item subscription before settings";

  f.settings->put(f.userSettings());
  f.settle();
  ASSERT_EQ(f.store->upsertsWithLimit.size(), 50u);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(f.store->upsertsWithLimit[i].first.content, "text " + std::to_string(i));
  EXPECT_EQ(f.cubit->pendingEvents(), 0u);
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 30) << "the list is held to the cap";
  EXPECT_EQ(f.cubit->state().clipboardItems.status(), Status::success);
}

TEST(ClipboardCubit, PrivateSessionAndIgnoredApplicationsSkipStorage) {
  CubitFixture f;
  f.start();
  auto s = f.userSettings();
  s.excludedApps = {SourceApp{"com.example.secret", "Secret", {}}};
  f.settings->put(s);
  f.settle();

  f.copy(f.text("from the secret app", "com.example.secret"));
  EXPECT_TRUE(f.store->upsertsWithLimit.empty()) << "ignored application";
  f.copy(f.text("differs in case", "com.example.SECRET"));
  f.copy(f.text("blank bundle id", "  "));
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 2u) << "case counts; a blank id is never ignored";

  s.incognitoMode = true;
  f.settings->put(s);
  f.settle();
  f.copy(f.text("differs in case"));
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 2u) << "private session: not even a re-use";

  // An event without settings keeps the private session in force.
  f.settings->putNothing("anonymous");
  f.settle();
  f.copy(f.text("still private"));
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 2u);
  EXPECT_TRUE(f.cubit->currentSettings()->incognitoMode);
}

TEST(ClipboardCubit, NewItemGoesToStoreOutboxAndAnalytics) {
  CubitFixture f;
  f.auth->setUser(User{"user-7", "a@b.c", {}, {}, {}, {}, {}});
  f.start();
  f.settings->put(f.userSettings("user-7"));
  f.settle();
  f.clock->advance(1s);
  f.copy(f.text("hello"));

  ASSERT_EQ(f.store->upsertsWithLimit.size(), 1u);
  const auto& [item, cap] = f.store->upsertsWithLimit[0];
  EXPECT_EQ(cap, 30);
  EXPECT_EQ(item.userId, "user-7");
  EXPECT_EQ(item.content, "hello");
  EXPECT_EQ(item.lastUsedAt, f.clock->now());
  EXPECT_EQ(item.usageCount, 0);
  EXPECT_EQ(item.syncStatus, SyncStatus::pending);
  ASSERT_EQ(f.outbox->entries.size(), 1u);
  const auto& entry = f.outbox->entries[0];
  EXPECT_EQ(entry.operationType, ClipboardOperationType::insert);
  EXPECT_EQ(entry.entityId, item.id);
  EXPECT_EQ(entry.deviceId, "device-1");
  EXPECT_EQ(entry.userId, "user-7");
  EXPECT_EQ(entry.status, ClipboardOutboxStatus::unknown);
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 1);
  EXPECT_EQ(f.analytics->count("clipboard_first_item_captured"), 1);

  f.clock->advance(1s);
  f.copy(f.text("second"));
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 2);
  EXPECT_EQ(f.analytics->count("clipboard_first_item_captured"), 1) << "only the very first";
  EXPECT_EQ(f.contents(), (std::vector<std::string>{"second", "hello"}));
}

TEST(ClipboardCubit, ReuseWithinThreeSecondsIsQuietAndAfterIsReported) {
  CubitFixture f;
  f.start();
  f.settings->put(f.userSettings());
  f.settle();
  f.copy(f.text("again"));
  ASSERT_EQ(f.outbox->entries.size(), 1u);
  const std::string id = f.store->upsertsWithLimit[0].first.id;

  struct Step {
    foundation::Duration after;
    bool reported;
  };
  int uses = 0;
  std::size_t entries = 1;
  for (Step step : {Step{2s, false}, Step{3s, false}, Step{3100ms, true}}) {
    f.clock->advance(step.after);
    f.copy(f.text("again"));
    const auto& stored = f.store->upsertsWithLimit.back().first;
    EXPECT_EQ(stored.id, id);
    EXPECT_EQ(stored.usageCount, ++uses);
    EXPECT_EQ(stored.lastUsedAt, f.clock->now());
    if (step.reported) ++entries;
    EXPECT_EQ(f.outbox->entries.size(), entries) << step.after.count();
    EXPECT_EQ(f.analytics->count("clipboard_item_used"), step.reported ? 1 : 0);
  }
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 1);
}

TEST(ClipboardCubit, ReusePicksTheMostRecentlyUsedOlderOnTies) {
  CubitFixture f;
  auto make = [&](const std::string& id, int minute, std::optional<int> usedMinute) {
    ClipboardItem i;
    i.id = id;
    i.content = "dup";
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

TEST(ClipboardCubit, ReuseFindsTheItemOfTheContentAmongManyOthers) {
  CubitFixture f;
  // Enough rows that their hashes share places in the list's index.
  for (int i = 0; i < 500; ++i) {
    ClipboardItem item;
    item.id = "row-" + std::to_string(i);
    item.content = "content " + std::to_string(i);
    item.contentHash = f.text(item.content).contentHash.value();
    item.createdAt = DateTime::utc(2025, 3, 1, 11, 0).add(std::chrono::seconds(500 - i));
    item.updatedAt = item.createdAt;
    f.store->rows.push_back(item);
  }
  f.start();
  auto settings = f.userSettings();
  settings.maxHistoryItems = 1000;
  f.settings->put(settings);
  f.settle();
  for (const int row : {0, 137, 499}) {
    f.copy(f.text("content " + std::to_string(row)));
    EXPECT_EQ(f.store->upsertsWithLimit.back().first.id, "row-" + std::to_string(row));
  }
  f.copy(f.text("content 500"));
  EXPECT_EQ(f.store->upsertsWithLimit.back().first.content, "content 500");
  EXPECT_EQ(f.store->upsertsWithLimit.back().first.usageCount, 0) << "a new item";
}

TEST(ClipboardCubit, SettingsErrorPublishesTheListButKeepsQueueing) {
  CubitFixture f;
  f.start();
  f.settings->fail("anonymous", "settings table locked");
  f.settle();
  EXPECT_TRUE(f.store->watched(30)) << "the list is published with the cap 30";
  EXPECT_TRUE(f.store->trims.empty()) << "the stand-in cap trims nothing";
  f.settings->putNothing("anonymous");
  f.settle();
  f.copy(f.text("queued"));
  EXPECT_EQ(f.cubit->pendingEvents(), 1u) << "no settings value yet";
  f.settings->put(f.userSettings());
  f.settle();
  EXPECT_EQ(f.cubit->pendingEvents(), 0u);
  EXPECT_EQ(f.store->upsertsWithLimit.size(), 1u);
}

TEST(ClipboardCubit, StorageFailuresAreReportedAndCaptureGoesOn) {
  CubitFixture f;
  f.start();
  f.settings->put(f.userSettings());
  f.settle();
  f.store->upsertError = "disk full";
  f.outbox->error = "outbox full";
  f.copy(f.text("lost"));
  EXPECT_TRUE(f.observability->reported("upsert_clipboard_item"));
  EXPECT_TRUE(f.observability->reported("enqueue_outbox"));
  EXPECT_EQ(f.analytics->count("clipboard_item_captured"), 1);

  f.manager->fail("watcher broke");
  f.settle();
  EXPECT_TRUE(f.observability->reported("watch_clipboard_stream"));
  f.store->upsertError.reset();
  f.copy(f.text("kept"));
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 1);

  f.store->failWatch(30, "query failed");
  f.settle();
  const auto& items = f.cubit->state().clipboardItems;
  EXPECT_EQ(items.status(), Status::error);
  EXPECT_EQ(items.error()->message(), "Error watching local clipboard items: query failed");
  EXPECT_EQ(items.value()->size(), 1u) << "the current list is kept";
  EXPECT_TRUE(f.observability->reported("watch_local_clipboard_items"));
}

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
  s.maxHistoryItems = 2000;
  f.settings->put(s);
  f.settle();
  EXPECT_TRUE(f.store->watched(2000));
  f.copy(f.text("big history"));
  EXPECT_EQ(f.store->upsertsWithLimit.back().second, 2000);
}

TEST(ClipboardCubit, CleanupRunsShortlyAfterStartThenEverySixHoursAlsoAcrossSleep) {
  CubitFixture f;
  f.start();
  EXPECT_EQ(f.cleanup->runs, 0) << "not on the start-up's path";
  f.clock->advance(ClipboardCubit::kFirstCleanupDelay - 1s);
  EXPECT_EQ(f.cleanup->runs, 0);
  f.clock->advance(1s);
  EXPECT_EQ(f.cleanup->runs, 1) << "the first run, shortly after start";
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

  f.cubit->close();
  f.clock->advance(12h);
  EXPECT_EQ(f.cleanup->runs, 4) << "close stops the timer";
}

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
  for (const auto& [k, v] : written.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"clipboardHistory", "clipboardItems", "excludeAppResult",
                                      "includeAppResult", "tags", "clipboardItemTags"}));
  EXPECT_TRUE(written["excludeAppResult"].is_null());
  ASSERT_EQ(written["clipboardItems"].size(), 1u);
  EXPECT_EQ(written["clipboardItems"][0]["id"], id);

  CubitFixture g;
  g.storage->write("ClipboardCubit", written);
  g.cubit = std::make_unique<ClipboardCubit>(ClipboardCubit::Collaborators{
      g.deviceId, g.auth, g.manager, g.store, g.outbox, g.cleanup, g.tracker, g.settings, g.clock});
  const auto& restored = g.cubit->state().clipboardItems;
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

std::vector<std::string> idsOf(const ItemSlice& items) {
  std::vector<std::string> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}
}  // namespace

// A lowered history size, or rows from elsewhere: the store is brought down to the user's cap
// whenever that cap is first known or changes.
TEST(ClipboardCubit, TheStoreIsTrimmedToEachNewCapOfTheUser) {
  CubitFixture f;
  fill150(f);
  f.store->rows.back().isPinned = true;  // the oldest
  f.start();
  auto s = f.userSettings();
  s.maxHistoryItems = 2000;
  f.settings->put(s);
  f.settle();
  EXPECT_EQ(f.store->trims, std::vector<int>{2000});
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 150);
  f.settings->put(s);
  f.settle();
  EXPECT_EQ(f.store->trims, std::vector<int>{2000}) << "the same cap: no second trim";

  s.maxHistoryItems = 30;
  f.settings->put(s);
  f.settle();
  EXPECT_EQ(f.store->trims, (std::vector<int>{2000, 30}));
  const auto& items = *f.cubit->state().clipboardItems.value();
  ASSERT_EQ(items.size(), 30u);
  EXPECT_EQ(items[0].id, "item-000");
  EXPECT_EQ(items[29].id, "item-149") << "the pinned item stays listed";
}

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

TEST(ClipboardCubit, ABurstOfCapturesWritesOneSnapshot) {
  CubitFixture f;
  const int before = f.startWithTheFirstSnapshotWritten();

  // One copy a second: nothing while they come, until 10 s after the first.
  for (int i = 0; i < 9; ++i) {
    f.copy(f.text("copy " + std::to_string(i)));
    f.clock->advance(std::chrono::seconds(1));
    f.settle();
  }
  EXPECT_EQ(f.storage->writes(), before);
  f.copy(f.text("copy 9"));
  f.clock->advance(std::chrono::seconds(1));
  f.settle();
  EXPECT_EQ(f.storage->writes(), before + 1);
  EXPECT_EQ((*f.storage->read("ClipboardCubit"))["clipboardItems"].size(), 10u);

  // Then quiet: the last copy is written 2 s after it.
  f.copy(f.text("copy 10"));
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
// writes it first, into the real file.
TEST(ClipboardCubit, AWaitingSnapshotIsWrittenWhenTheStoreClosesOrAtQuit) {
  for (const bool atQuit : {false, true}) {
    SCOPED_TRACE(atQuit ? "at quit" : "store closed");
    test_support::TempDir dir;
    auto store = foundation::runUntilDone(StateStore::open(dir.path()));
    {
      CubitFixture f;
      foundation::setHydratedStorage(store);
      f.start();
      f.settings->put(f.userSettings());
      f.settle();
      f.copy(f.text("the last copy"));
      ASSERT_TRUE(f.cubit->snapshotBusy());
      if (atQuit) {
        StateStoreWorker::instance();
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                  Qt::DirectConnection);
      }
      foundation::runUntilDone(store->close());
      EXPECT_FALSE(f.cubit->snapshotBusy());
    }
    auto again = foundation::runUntilDone(StateStore::open(dir.path()));
    const auto snapshot = again->read("ClipboardCubit");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ((*snapshot)["clipboardItems"][0]["content"], "the last copy");
    foundation::runUntilDone(again->close());
  }
}

TEST(ClipboardCubit, AFlushOvertakingABackgroundEncodingWritesOnce) {
  CubitFixture f;
  const int before = f.startWithTheFirstSnapshotWritten();
  f.copy(f.text("first"));
  f.clock->advance(std::chrono::seconds(1));
  f.copy(f.text("second"));
  // Due now: the encoding starts on a pool thread, its result not yet taken.
  f.clock->advance(ClipboardCubit::kSnapshotQuiet);
  foundation::flushHeldWrites();
  EXPECT_EQ(f.storage->writes(), before + 1);
  f.settle();
  EXPECT_EQ(f.storage->writes(), before + 1);
  EXPECT_FALSE(f.cubit->snapshotBusy());
  EXPECT_EQ((*f.storage->read("ClipboardCubit"))["clipboardItems"][0]["content"], "second");
  foundation::flushHeldWrites();
  EXPECT_EQ(f.storage->writes(), before + 1) << "nothing is left to write";
}

TEST(ClipboardCubit, FullSnapshotOfEarlierVersionsStillRestores) {
  CubitFixture f;
  fill150(f);
  Json items = Json::array();
  for (const auto& row : f.store->rows)
    items.push_back(ClipboardItemModel::fromEntity(row).toJson());
  f.storage->write("ClipboardCubit", Json{{"clipboardHistory", Json::array()},
                                          {"clipboardItems", items},
                                          {"excludeAppResult", nullptr},
                                          {"includeAppResult", nullptr},
                                          {"tags", Json::array()},
                                          {"clipboardItemTags", Json::array()}});
  f.start();
  const auto& restored = f.cubit->state().clipboardItems;
  EXPECT_EQ(restored.status(), Status::initial);
  ASSERT_EQ(restored.value()->size(), 150u);
  EXPECT_EQ((*restored.value())[149].content, "content of item-149");
}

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
  f.storage->write("ClipboardCubit", Json{{"clipboardItems", nullptr},
                                          {"excludeAppResult", nullptr},
                                          {"includeAppResult", nullptr}});
  f.start();
  EXPECT_EQ(f.cubit->state(), ClipboardState{});
}

TEST(ClipboardCubit, ClearClipboardEmptiesTheStoreAndLeavesTheOutbox) {
  CubitFixture f;
  f.start();
  f.settings->put(f.userSettings());
  f.settle();
  f.copy(f.text("one"));
  f.store->rows[0].isPinned = true;
  foundation::runUntilDone(f.cubit->clearClipboard());
  f.settle();
  EXPECT_EQ(f.store->clears, 1);
  EXPECT_EQ(f.cubit->state().totalItemsCount(), 0);
  EXPECT_EQ(f.outbox->entries.size(), 1u);
}

TEST(ClipboardCubit, CloseAsyncDisposesTheManager) {
  CubitFixture f;
  f.start();
  foundation::runUntilDone(f.cubit->closeAsync());
  EXPECT_EQ(f.manager->disposals, 1);
  EXPECT_TRUE(f.cubit->isClosed());
}
