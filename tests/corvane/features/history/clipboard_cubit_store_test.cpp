// The history state holder over the real store on a real database file: who is signed in, the
// order in which start-up learns it, and the size lowered by the user.
#include <gtest/gtest.h>

#include <functional>

#include "corvane/features/clipboard/data/database/clipboard_database.h"
#include "corvane/features/clipboard/data/datasources/drift_clipboard_local_data_source.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_store_impl.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "tests/corvane/features/clipboard/clipboard_db_fixture.h"
#include "tests/corvane/features/history/history_fixture.h"
#include "tests/support/temp_dir.h"

using namespace corvane;
using namespace std::chrono_literals;
using foundation::runUntilDone;

namespace {

constexpr int kItems = 150;

struct StoreCubitFixture : history_test::HistoryFixture {
  test_support::TempDir dir;
  std::shared_ptr<ClipboardDatabase> db =
      std::make_shared<ClipboardDatabase>([p = dir.path()]() { return p; }, clock);
  std::shared_ptr<DriftClipboardLocalDataSource> source =
      std::make_shared<DriftClipboardLocalDataSource>(db);
  std::shared_ptr<LocalClipboardStoreImpl> realStore =
      std::make_shared<LocalClipboardStoreImpl>(source, clock);
  std::unique_ptr<ClipboardCubit> cubit;

  // item-000 the newest, the oldest pinned.
  StoreCubitFixture() {
    for (int i = 0; i < kItems; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "item-%03d", i);
      auto row = clipboard_test::item(id, 0);
      row.createdAt = clock->now().subtract(std::chrono::minutes(i + 1));
      row.updatedAt = row.createdAt;
      row.isPinned = i == kItems - 1;
      runUntilDone(source->put(row));
    }
  }
  ~StoreCubitFixture() {
    if (cubit) cubit->close();
    settleStore();
  }

  void start() {
    cubit = std::make_unique<ClipboardCubit>(ClipboardCubit::Collaborators{
        deviceId, auth, manager, realStore, outbox, cleanup, tracker, settings, clock});
    settleStore();
  }
  // The store's work so far has run (a trim is a few steps on the database's worker) and its
  // lists have passed their 100 ms debounce.
  void settleStore() {
    for (int i = 0; i < 4; ++i) {
      runUntilDone(db->getCountNonDeleted());
      settle();
      clock->advance(100ms);
      settle();
    }
  }
  void signIn(const std::string& userId) {
    auth->setUser(User{userId, {}, {}, {}, {}, {}, {}});
    settleStore();
  }
  // The user's local record, as a save or a synced row writes it.
  void settingsOf(const std::string& userId, int cap) {
    auto s = userSettings(userId);
    s.maxHistoryItems = cap;
    settings->put(s);
    settleStore();
  }
  void copy(const std::string& text) {
    manager->capture(this->text(text));
    settleStore();
  }
  int live() { return runUntilDone(realStore->getCount()); }
  bool isLive(const std::string& id) {
    for (const auto& item : runUntilDone(realStore->getAll()))
      if (item.id == id) return true;
    return false;
  }
  int listed() const { return cubit->state().totalItemsCount(); }
};

}  // namespace

// The history is one table for every user: a change of who is signed in, a new record, or the
// order in which start-up learns the user and the settings only changes what is listed (the
// newest within the size, the pinned item still listed); the hidden items come back with a size
// that allows them.
TEST(ClipboardCubitOverTheStore, AChangeOfUserANewRecordOrTheStartUpOrderDeletesNothing) {
  struct Case {
    const char* name;
    std::function<void(StoreCubitFixture&)> steps;
    int listed;
  };
  const Case cases[] = {
      {"signed out, then in again",
       [](StoreCubitFixture& f) {
         f.start();
         f.signIn("user-a");
         f.settingsOf("user-a", 2000);
         EXPECT_EQ(f.listed(), kItems);
         f.signIn(User::kAnonymousId);
         f.settingsOf(User::kAnonymousId, 30);
         EXPECT_EQ(f.live(), kItems);
         EXPECT_EQ(f.listed(), 31) << "the newest 30 and the pinned item";
         f.signIn("user-a");
       },
       kItems},
      {"a first sign-in with a new record",
       [](StoreCubitFixture& f) {
         f.start();
         f.settingsOf(User::kAnonymousId, 2000);
         f.signIn("user-b");
         f.settingsOf("user-b", SettingsDefaults::kMaxHistoryItems);
       },
       31},
      {"start-up learning the signed-out record first",
       [](StoreCubitFixture& f) {
         f.settingsOf(User::kAnonymousId, 30);
         f.settingsOf("user-a", 2000);
         f.start();
         EXPECT_EQ(f.listed(), 31);
         f.signIn("user-a");
       },
       kItems},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreCubitFixture f;
    c.steps(f);
    EXPECT_EQ(f.live(), kItems) << "every item still live";
    EXPECT_EQ(f.listed(), c.listed);
    EXPECT_EQ(f.analytics->count("item_auto_deleted"), 0);
  }
}

// Only the same user's size going down while the program runs trims, pinned items kept; a copy
// above the size (another user's smaller size) makes room for itself alone.
TEST(ClipboardCubitOverTheStore, TheSameUserLoweringTheSizeTrimsAndACopyAboveItRemovesOne) {
  {
    StoreCubitFixture f;
    f.start();
    f.signIn("user-a");
    f.settingsOf("user-a", 2000);
    f.signIn(User::kAnonymousId);
    f.settingsOf(User::kAnonymousId, 30);
    ASSERT_EQ(f.live(), kItems);
    f.copy("copied under the smaller size");
    EXPECT_EQ(f.live(), kItems) << "one item in, one out";
    EXPECT_FALSE(f.isLive("item-148")) << "the oldest unpinned item";
    EXPECT_TRUE(f.isLive("item-149")) << "the pinned one";
    EXPECT_EQ(f.analytics->count("item_auto_deleted"), 1);
  }
  {
    StoreCubitFixture f;
    f.start();
    f.settingsOf(User::kAnonymousId, 2000);
    f.settingsOf(User::kAnonymousId, 30);
    EXPECT_EQ(f.live(), 30);
    EXPECT_TRUE(f.isLive("item-149")) << "the pinned item stays";
    EXPECT_TRUE(f.isLive("item-028"));
    EXPECT_FALSE(f.isLive("item-029"));
    EXPECT_EQ(f.listed(), 30);
    EXPECT_EQ(f.analytics->count("item_auto_deleted"), kItems - 30);
  }
}
