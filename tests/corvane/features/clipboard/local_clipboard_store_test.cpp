/*
 * Tests the local clipboard store against a real database: the history cap and its evictions, one
 * live row per content hash, wiping of removed content from disk, whole reads, shared debounced
 * list streams and how failures are reported. StoreFixture joins the database fixture with the
 * store and a recording analytics service, and evictions are counted from that service's events. A
 * fake clock drives the 100 ms debounce, so a test settles the live query, advances the clock and
 * flushes events before reading what a Recorder got. The expected lists put the newest item first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "corvane/core/analytics/analytics.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_store_impl.h"
#include "foundation/log/log.h"
#include "tests/corvane/features/clipboard/clipboard_db_fixture.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/recording_analytics.h"
#include "tests/support/no_room.h"
#include "tests/support/task_outcome.h"
#include "tests/support/wait.h"

using namespace corvane;
using namespace std::chrono_literals;
using clipboard_test::item;
using foundation::DateTime;
using foundation::Json;
using foundation::runUntilDone;

namespace {

using test_fakes::RecordingAnalytics;

// Without a hash, the rows end up with "hash-" plus the id, as the on-disk check below expects.
ClipboardItem entity(const std::string& id, int minute, const std::string& hash = {}) {
  return item(id, minute, hash).toEntity();
}

std::vector<std::string> idsOf(const std::vector<ClipboardItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

// The store is built from the fixture's data source and clock. The constructor installs the
// recorder as the global analytics service, and the destructor removes it so later events do not
// reach a recorder that is gone.
struct StoreFixture : clipboard_test::DbFixture {
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  LocalClipboardStoreImpl store{source, clock};

  StoreFixture() { Analytics::setService(analytics); }
  ~StoreFixture() { Analytics::setService(nullptr); }

  // A cap of 1000 is far above any count here, so put never evicts.
  void put(const ClipboardItem& i) { runUntilDone(store.upsertWithLimit(i, 1000)); }
  std::vector<std::string> live() { return idsOf(runUntilDone(store.getAll())); }
  // Lets the live query answer, then the 100 ms debounce run out.
  void publish() {
    settle();
    clock->advance(100ms);
    foundation::flushEvents();
  }
  // Counts only item_auto_deleted events whose parameters are exactly reason manual_cleanup.
  // Removals by a capture at the cap and by a trim are both counted this way.
  int evictions() const {
    int n = 0;
    for (const auto& [name, params] : analytics->events)
      if (name == "item_auto_deleted" && params == Json{{"reason", "manual_cleanup"}}) ++n;
    return n;
  }
};

// Subscribes on construction and stays subscribed as long as it lives. Each list is copied out as
// a vector, and each error is kept as text.
struct Recorder {
  std::vector<std::vector<ClipboardItem>> lists;  // copies, as listeners keep them
  std::vector<std::string> errors;
  foundation::Subscription sub;
  explicit Recorder(const foundation::Stream<ClipboardItemList>& s)
      : sub(s.listen(
            [this](const ClipboardItemList& l) { lists.push_back(l->toVector()); },
            [this](std::exception_ptr e) { errors.push_back(foundation::errorText(e)); })) {}
  // An empty result cannot tell "no list yet" from "an empty list", so tests that need to tell
  // them apart check lists.size().
  std::vector<std::string> last() const {
    return lists.empty() ? std::vector<std::string>{} : idsOf(lists.back());
  }
};

}  // namespace

TEST(LocalClipboardStore, CapEvictsTheOldestUnpinnedWhenARowIsAdded) {
  StoreFixture f;
  // With a cap of 0 the capture is not stored at all, and no row is evicted for it.
  runUntilDone(f.store.upsertWithLimit(entity("x", 0), 0));
  EXPECT_TRUE(f.live().empty()) << "a cap of 0 stores nothing";

  for (auto [id, minute] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}}) f.put(entity(id, minute));
  // A, B and C are stored and the cap is 3, so storing D removes A, the oldest unpinned item, and
  // records one eviction.
  runUntilDone(f.store.upsertWithLimit(entity("D", 4), 3));
  EXPECT_EQ(f.live(), (std::vector<std::string>{"D", "C", "B"}));
  EXPECT_EQ(f.evictions(), 1);

  // Storing content that is already live adds no row, so nothing else goes.
  auto b = runUntilDone(f.store.getAll())[2].copyWith({.usageCount = 5});
  // B sits at index 2 of the newest-first list D, C, B. Writing it back with usageCount 5 updates
  // its own row, so the count stays at 3.
  runUntilDone(f.store.upsertWithLimit(b, 3));
  EXPECT_EQ(f.live(), (std::vector<std::string>{"D", "C", "B"}));
  EXPECT_EQ(f.evictions(), 1);
  EXPECT_EQ(runUntilDone(f.store.getAll())[2].usageCount, 5);

  // Once every live item is pinned, the oldest of them goes.
  for (auto& i : runUntilDone(f.store.getAll()))
    runUntilDone(f.store.upsert(i.copyWith({.isPinned = true})));
  // D, C and B are all pinned. E makes a fourth row, so B, the oldest, goes even though it is
  // pinned.
  runUntilDone(f.store.upsertWithLimit(entity("E", 5), 3));
  EXPECT_EQ(f.live(), (std::vector<std::string>{"E", "D", "C"}));
  EXPECT_EQ(f.evictions(), 2);
}

// Above the cap, a trim (the user lowered the size) brings the store down to it: the oldest
// unpinned items go, each as the cap's removal. A capture removes one item, however far above
// the cap the history is (a cap lowered while stopped, another user's cap). Pinned items stay
// listed, beyond the cap when they alone are more.
TEST(LocalClipboardStore, AboveTheCapATrimRemovesTheOldestUnpinnedItemsAndACaptureOne) {
  struct Row {
    const char* id;
    int minute;
    bool pinned;
  };
  // Worked case "lowered": six rows with A and D pinned and a cap of 3. The oldest unpinned items
  // B, C and E go one at a time, leaving F, D and A with three evictions.
  struct Case {
    const char* name;
    std::vector<Row> rows;
    int cap;
    bool capture;  // a new item stored with the cap; otherwise the store is trimmed to it
    std::vector<std::string> live;
    int evictions;
    // The stream lists the newest cap items plus every pinned item. In "above the cap, then a
    // capture", A goes and X, E and D are the newest three. Pinned C is listed too, but unpinned B
    // is live yet not shown.
    std::vector<std::string> listed = {};  // when not every live item
  };
  // Five pinned rows, more than a cap of 3, so a trim has nothing it may remove.
  const std::vector<Row> allPinned{
      {"A", 1, true}, {"B", 2, true}, {"C", 3, true}, {"D", 4, true}, {"E", 5, true}};
  const Case cases[] = {
      {"lowered",
       {{"A", 1, true},
        {"B", 2, false},
        {"C", 3, false},
        {"D", 4, true},
        {"E", 5, false},
        {"F", 6, false}},
       3,
       false,
       {"F", "D", "A"},
       3},
      {"lowered below the pinned items",
       {{"A", 1, true},
        {"B", 2, true},
        {"C", 3, true},
        {"D", 4, true},
        {"E", 5, false},
        {"F", 6, false}},
       3,
       false,
       {"D", "C", "B", "A"},
       2},
      {"above the cap, then a capture",
       {{"A", 1, false}, {"B", 2, false}, {"C", 3, true}, {"D", 4, false}, {"E", 5, false}},
       3,
       true,
       {"X", "E", "D", "C", "B"},
       1,
       {"X", "E", "D", "C"}},
      {"all pinned", allPinned, 3, false, {"E", "D", "C", "B", "A"}, 0},
      // At the cap with nothing unpinned, a capture still makes room with the oldest item.
      {"all pinned, then a capture", allPinned, 3, true, {"X", "E", "D", "C", "B"}, 1},
      {"a cap of 0 removes nothing", allPinned, 0, false, {"E", "D", "C", "B", "A"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh database and recorder, so counts and evictions do not carry over.
    StoreFixture f;
    for (const Row& r : c.rows) {
      auto row = item(r.id, r.minute);
      row.isPinned = r.pinned;
      runUntilDone(f.source->put(row));  // straight into the database, no cap
    }
    // Subscribed before the change, so the last list shows the state after it.
    Recorder view(f.store.watchAll(c.cap));
    if (c.capture) {
      runUntilDone(f.store.upsertWithLimit(entity("X", 10), c.cap));
    } else {
      runUntilDone(f.store.trimToCap(c.cap));
    }
    f.publish();
    EXPECT_EQ(f.live(), c.live);
    // A cap of 0 gives no list to compare.
    if (c.cap > 0) {
      EXPECT_EQ(view.last(), c.listed.empty() ? c.live : c.listed);
    }
    EXPECT_EQ(f.evictions(), c.evictions);
  }
}

// A capture at the cap that cannot be written evicts nothing: the eviction and the write are
// stored together or not at all, so a full disk does not cost an item of the history.
TEST(LocalClipboardStore, ACaptureThatCannotBeWrittenAtTheCapEvictsNothing) {
  StoreFixture f;
  for (auto [id, minute] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}}) f.put(entity(id, minute));
  // Takes the larger of the database and -wal sizes, and the limit is set 32 KiB above it.
  std::uintmax_t size = 0;
  for (const char* suffix : {"", "-wal"})
    size = std::max(size, std::filesystem::file_size(f.file() + suffix));
  // Room for the eviction's few pages, not for the new item.
  std::optional<test_support::FileSizeLimit> limit(std::in_place, size + 32 * 1024);
  auto large = entity("D", 4);
  // 512 KiB of content, far beyond the 32 KiB of headroom.
  large.content = std::string(512 * 1024, 'd');
  const auto error = test_support::errorOf(f.store.upsertWithLimit(large, 3));
  // Lifted before the checks and the last write, so these run without the limit.
  limit.reset();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("Failed to upsert clipboard item"), std::string::npos) << *error;
  EXPECT_EQ(f.live(), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(f.evictions(), 0);
  // A normal-size D then evicts A as usual, so the failed write left the store usable.
  runUntilDone(f.store.upsertWithLimit(entity("D", 4), 3));
  EXPECT_EQ(f.live(), (std::vector<std::string>{"D", "C", "B"}));
}

namespace {

// How many of the texts the bytes of the database and its -wal file hold.
int foundInFiles(const clipboard_test::DbFixture& f, const std::vector<std::string>& texts) {
  // Concatenates both files and counts each text once, however often its bytes appear.
  std::string bytes;
  for (const char* suffix : {"", "-wal"}) {
    std::ifstream in(f.file() + suffix, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), {});
  }
  return int(std::count_if(texts.begin(), texts.end(), [&](const std::string& text) {
    return bytes.find(text) != std::string::npos;
  }));
}

}  // namespace

// Deleted, evicted and cleared items keep no content on disk: their rows keep id, hash and times
// only, and after the next checkpoint (at once after a deletion by the user) no byte of their
// content is in the database or its -wal file.
TEST(LocalClipboardStore, DeletedItemsLeaveNoByteOfTheirContentOnDisk) {
  StoreFixture f;
  std::vector<std::string> secrets;
  // Every part of an item carries the marker "secret-<id>-". For every tenth item, the image bytes
  // repeat the marker, and the searched text becomes the Base64 of their first 48 bytes. 48 is a
  // multiple of 3, so those 64 characters show up unchanged at the start of the whole image's
  // encoding.
  auto secretItem = [&](int n) {
    const std::string id = "item" + std::to_string(n);
    const std::string secret = "secret-" + id + "-";
    auto m = item(id, n);
    m.content = secret + std::string(900, 'c');
    m.htmlContent = "<b>" + secret + "html</b>";
    m.filePath = "/home/me/" + secret + "file";
    m.metadata = Json{{"title", secret + "meta"}};
    secrets.push_back(secret);
    if (n % 10 == 0) {
      // Stored as Base64: looked for in that form.
      std::string pixels;
      while (pixels.size() < 2000) pixels += secret;
      m.imageBytes = foundation::Bytes(pixels.begin(), pixels.end());
      secrets.back() =
          foundation::base64Encode(foundation::Bytes(pixels.begin(), pixels.begin() + 48));
    }
    return m.toEntity();
  };
  // Sixty captures at a cap of 50: each capture past the fiftieth evicts one item, so item0 to
  // item9 go and item10 to item59 stay.
  for (int n = 0; n < 60; ++n) runUntilDone(f.store.upsertWithLimit(secretItem(n), 50));
  ASSERT_EQ(runUntilDone(f.store.getCount()), 50);
  for (const char* id : {"item20", "item33", "item59"}) runUntilDone(f.store.deleteItem(id));
  // Lowering the cap then (item10..16 go) checkpoints as a Delete does.
  runUntilDone(f.store.trimToCap(40));

  // These are the markers of item0 to item16: ten evicted by captures and seven by the trim.
  const std::vector<std::string> gone = {secrets.begin(), secrets.begin() + 17};
  const std::vector<std::string> deleted = {secrets[20], secrets[33], secrets[59]};
  EXPECT_EQ(foundInFiles(f, gone), 0);
  EXPECT_EQ(foundInFiles(f, deleted), 0);
  // item17 and item58 are still live, so finding their markers shows that the search itself works.
  EXPECT_EQ(foundInFiles(f, {secrets[17], secrets[58]}), 2) << "what is live stays";
  platform::sqlite::Connection c(f.file());
  // The rows cover items evicted by a capture (item0 and item9), by the trim (item16) and by
  // deletion (item33). Content becomes an empty string, the hash stays, and the other large
  // columns become NULL.
  const auto rows = c.query(
      "SELECT id, content, content_hash, html_content, image_bytes, file_path, metadata_json, "
      "created_at, deleted_at FROM clipboard_item_entries WHERE id IN ('item0', 'item9', "
      "'item16', 'item33') ORDER BY id;");
  ASSERT_EQ(rows.size(), 4u) << "the rows stay";
  for (const auto& row : rows) {
    SCOPED_TRACE(std::get<std::string>(row["id"]));
    EXPECT_EQ(row["content"], platform::sqlite::Value(std::string()));
    EXPECT_EQ(row["content_hash"],
              platform::sqlite::Value("hash-" + std::get<std::string>(row["id"])));
    for (const char* blank : {"html_content", "image_bytes", "file_path", "metadata_json"})
      EXPECT_EQ(row[blank], platform::sqlite::Value(nullptr)) << blank;
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(row["created_at"]));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(row["deleted_at"]));
  }

  runUntilDone(f.store.clear());
  EXPECT_EQ(foundInFiles(f, secrets), 0) << "clearing the history leaves nothing either";
}

TEST(LocalClipboardStore, OneLiveRowPerContentHash) {
  StoreFixture f;
  f.put(entity("A", 1, "same"));
  // B carries A's hash while A is live, so the upsert returns false and no row is added.
  EXPECT_FALSE(runUntilDone(f.store.upsert(entity("B", 2, "same"))));
  EXPECT_EQ(f.live(), std::vector<std::string>{"A"}) << "an edit onto live content is not stored";
  // The same id and hash with a pin is an edit of A's own row, so it is stored.
  EXPECT_TRUE(runUntilDone(f.store.upsert(entity("A", 1, "same").copyWith({.isPinned = true}))));

  // A capture of content live in sight under another id writes nothing.
  const auto before = runUntilDone(f.store.getAll());
  auto capture = entity("C", 3, "same");
  capture.lastUsedAt = DateTime::utc(2025, 3, 1, 12, 3);
  capture.usageCount = 7;
  // Even with a cap of 1 nothing is evicted, since no row is added, and A's counters and times are
  // left as they were.
  runUntilDone(f.store.upsertWithLimit(capture, 1));
  auto items = runUntilDone(f.store.getAll());
  ASSERT_EQ(idsOf(items), std::vector<std::string>{"A"});
  EXPECT_EQ(items[0].usageCount, before[0].usageCount);
  EXPECT_EQ(items[0].lastUsedAt, before[0].lastUsedAt);
  EXPECT_EQ(items[0].createdAt, before[0].createdAt);
  EXPECT_EQ(items[0].updatedAt, before[0].updatedAt);
  EXPECT_EQ(f.evictions(), 0);

  // Content whose rows were all deleted is stored again as a new row.
  runUntilDone(f.store.deleteItem("A"));
  // Once A is deleted, the hash has no live row, so D is added under its own id.
  f.put(entity("D", 4, "same"));
  EXPECT_EQ(f.live(), std::vector<std::string>{"D"});
}

// An item shown without its large parts is read whole by its id and content; it is never
// written back as it is.
TEST(LocalClipboardStore, ALiveItemIsReadWholeAndAPartialOneIsNeverStored) {
  StoreFixture f;
  auto whole = entity("A", 1, "hash-a");
  whole.content = std::string(300 * 1024, 'w');
  f.put(whole);
  // The lookup needs both the id and the hash to match, and it returns the full 300 KiB content.
  const auto read = runUntilDone(f.store.getLiveItem("A", "hash-a"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->content, whole.content);
  EXPECT_FALSE(runUntilDone(f.store.getLiveItem("A", "another hash")));
  EXPECT_FALSE(runUntilDone(f.store.getLiveItem("B", "hash-a")));

  auto partial = whole;
  partial.content = "www";
  partial.partial = true;
  // A partial item is refused with an error by both write paths, and the stored content stays
  // whole.
  EXPECT_TRUE(test_support::errorOf(f.store.upsert(partial)));
  EXPECT_TRUE(test_support::errorOf(f.store.upsertWithLimit(partial, 1000)));
  EXPECT_EQ(runUntilDone(f.store.getLiveItem("A", "hash-a"))->content, whole.content);

  runUntilDone(f.store.deleteItem("A"));
  EXPECT_FALSE(runUntilDone(f.store.getLiveItem("A", "hash-a")));
}

TEST(LocalClipboardStore, OverlappingCapturesOfNewContentMakeOneRow) {
  StoreFixture f;
  // Both captures start before either is awaited. They share a hash, so only A is stored.
  auto first = f.store.upsertWithLimit(entity("A", 1, "new"), 30);
  auto second = f.store.upsertWithLimit(entity("B", 1, "new"), 30);
  runUntilDone(std::move(first));
  runUntilDone(std::move(second));
  auto items = runUntilDone(f.store.getAll());
  ASSERT_EQ(idsOf(items), std::vector<std::string>{"A"});
  EXPECT_EQ(items[0].usageCount, 0) << "the second capture wrote nothing";
}

// Two live rows with one hash exist in older files: they must not block writes.
TEST(LocalClipboardStore, DuplicateLiveRowsAreNoPermanentError) {
  StoreFixture f;
  // Written straight through the data source, which lets two live rows share a hash.
  runUntilDone(f.source->put(item("old", 1, "dup")));
  runUntilDone(f.source->put(item("new", 2, "dup")));
  auto pinOld = entity("old", 1, "dup").copyWith({.isPinned = true});
  runUntilDone(f.store.upsert(pinOld));
  // Newest first puts new at index 0, so the pin landed on old's own row and not on the other row
  // with its hash.
  EXPECT_TRUE(runUntilDone(f.store.getAll())[1].isPinned) << "its own row is preferred";
  // The dup hash is live, so the third capture adds no row, and new's usage count stays at 0.
  runUntilDone(f.store.upsertWithLimit(entity("third", 3, "dup"), 30));
  auto items = runUntilDone(f.store.getAll());
  EXPECT_EQ(idsOf(items), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(items[0].usageCount, 0) << "live content: nothing written";
}

TEST(LocalClipboardStore, LoweredCapDoesNotHideRecapturedContent) {
  StoreFixture f;
  for (int i = 1; i <= 5; ++i) f.put(entity("i" + std::to_string(i), i));
  Recorder view(f.store.watchAll(2));
  f.publish();
  EXPECT_EQ(view.last(), (std::vector<std::string>{"i5", "i4"}));

  // i1's hash is live but outside the two items the view shows. The capture reuses i1's row,
  // raising usageCount to 1 and moving createdAt to the capture's time, so i1 goes back to the top
  // of the list.
  auto capture = entity("fresh-id", 10, "hash-i1");
  capture.lastUsedAt = capture.createdAt;
  runUntilDone(f.store.upsertWithLimit(capture, 2));
  f.publish();
  EXPECT_EQ(view.last(), (std::vector<std::string>{"i1", "i5"})) << "shown again, not lost";
  const auto reused = runUntilDone(f.store.getAll()).front();
  EXPECT_EQ(reused.usageCount, 1);
  EXPECT_EQ(reused.createdAt.secondsSinceEpoch(), capture.createdAt.secondsSinceEpoch());
  EXPECT_EQ(runUntilDone(f.store.getCount()), 5) << "no row added, none evicted";
  EXPECT_EQ(f.evictions(), 0);
}

TEST(LocalClipboardStore, ViewsShareTheLatestListAndDebounce) {
  StoreFixture f;
  f.put(entity("A", 1));
  Recorder a(f.store.watchAll(30));
  // Kept as a stream so that a later listener can subscribe to the same view.
  foundation::Stream<ClipboardItemList> secondView = f.store.watchAll(30);
  Recorder b(secondView);
  f.settle();
  // After 99 ms neither view has a list; one more millisecond delivers the first list to both.
  f.clock->advance(99ms);
  foundation::flushEvents();
  EXPECT_TRUE(a.lists.empty()) << "the first list also waits 100 ms";
  f.clock->advance(1ms);
  foundation::flushEvents();
  ASSERT_EQ(a.lists.size(), 1u);
  ASSERT_EQ(b.lists.size(), 1u);
  EXPECT_EQ(a.lists[0], b.lists[0]);

  // Subscribes after the first list was published, and gets it without waiting for the debounce.
  Recorder late(secondView);
  foundation::flushEvents();
  ASSERT_EQ(late.lists.size(), 1u) << "a later listener gets the latest list at once";
  EXPECT_EQ(late.last(), std::vector<std::string>{"A"});

  // Writes come at 0, 5, … 45 ms, and the clock stands at 50 after the loop. 94 more is 99 ms
  // after the last write, and nothing has come yet even though the first write is 144 ms old. So
  // each write restarts the 100 ms wait.
  for (int i = 0; i < 10; ++i) {
    f.put(entity("burst" + std::to_string(i), 10 + i));
    f.settle();
    f.clock->advance(5ms);
  }
  f.clock->advance(94ms);
  foundation::flushEvents();
  EXPECT_EQ(a.lists.size(), 1u);
  f.clock->advance(1ms);
  foundation::flushEvents();
  EXPECT_EQ(a.lists.size(), 2u) << "a burst of writes gives one list";
  EXPECT_EQ(b.lists.size(), 2u);
  // Eleven items: A plus the ten from the burst.
  EXPECT_EQ(a.lists.back().size(), 11u);
}

TEST(LocalClipboardStore, ClearRemovesEverythingAndStartsNewStreams) {
  StoreFixture f;
  auto pinned = entity("P", 1);
  pinned.isPinned = true;
  f.put(pinned);
  Recorder old(f.store.watchAll(30));
  f.publish();
  EXPECT_EQ(old.last(), std::vector<std::string>{"P"});

  // Clear removes pinned items too.
  runUntilDone(f.store.clear());
  f.publish();
  EXPECT_TRUE(old.last().empty()) << "existing views see the empty list";
  // The old view got exactly two lists: one before the clear and one after it.
  EXPECT_EQ(old.lists.size(), 2u);

  f.put(entity("N", 2));
  // Both the new view and the old one show N, so the old stream still follows the store after a
  // clear.
  Recorder fresh(f.store.watchAll(30));
  f.publish();
  EXPECT_EQ(fresh.last(), std::vector<std::string>{"N"});
  EXPECT_EQ(old.last(), std::vector<std::string>{"N"});
}

TEST(LocalClipboardStore, FailuresBecomeCacheExceptions) {
  auto clock = std::make_shared<foundation::FakeClock>();
  // The path provider throws "disk gone", so every query fails.
  auto db = std::make_shared<ClipboardDatabase>(
      []() -> std::string { throw foundation::Exception("disk gone"); }, clock);
  LocalClipboardStoreImpl store(std::make_shared<DriftClipboardLocalDataSource>(db), clock);
  // Captures log records from here on, so only the calls below are counted.
  foundation::CapturingLogSink logs;

  EXPECT_EQ(test_support::errorOf(store.getCount()),
            "CacheException -> Failed to get clipboard items count: disk gone");
  EXPECT_EQ(test_support::errorOf(store.deleteItem("x")),
            "CacheException -> Failed to delete clipboard item by id: disk gone");
  EXPECT_EQ(test_support::errorOf(store.getAll()),
            "CacheException -> Failed to get all clipboard items: disk gone");
  EXPECT_EQ(test_support::errorOf(store.getPotentiallyExpiredItems(clock->now())),
            "CacheException -> Failed to get potentially expired clipboard items: disk gone");
  EXPECT_EQ(test_support::errorOf(store.upsert(entity("a", 1))),
            "CacheException -> Failed to upsert clipboard item: disk gone");
  EXPECT_EQ(test_support::errorOf(store.upsertWithLimit(entity("a", 1), 30)),
            "CacheException -> Failed to upsert clipboard item: disk gone");
  EXPECT_EQ(test_support::errorOf(store.trimToCap(30)),
            "CacheException -> Failed to trim the clipboard history: disk gone");
  EXPECT_EQ(logs.matching("Error in trimToCap: disk gone", "LocalClipboardStoreImpl").size(), 1u);
  // upsert and upsertWithLimit both log as "Error in upsert", which gives two records.
  EXPECT_EQ(logs.matching("Error in upsert: disk gone", "LocalClipboardStoreImpl").size(), 2u);
  EXPECT_EQ(logs.matching("Error in getAll: disk gone", "LocalClipboardStoreImpl").size(), 1u);
  EXPECT_TRUE(logs.matching("Failed to get clipboard items count").empty()) << "not logged";
  EXPECT_TRUE(test_support::errorOf(store.clear())->find("disk gone") != std::string::npos)
      << "clear passes the error on unchanged";

  Recorder view(store.watchAll(30));
  // The error reaches the stream asynchronously, so the test polls for it.
  test_support::waitUntil([&] { return !view.errors.empty(); });
  ASSERT_EQ(view.errors.size(), 1u) << "a failing query arrives as a stream error";
  // The stream carries the raw message, without the CacheException prefix.
  EXPECT_EQ(view.errors[0], "disk gone");
}
