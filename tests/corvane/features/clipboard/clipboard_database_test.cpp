/*
 * Tests the clipboard SQLite store through DbFixture, which opens it in a temporary folder with a
 * fake clock. The tests cover the schema and user_version of a fresh file, the upgrade of a
 * version 1 file, and the indexes added to an older version 2 file. They also check how columns
 * are encoded and decoded, lookups and expiry, and the live lists that watchAll and
 * watchAllEntriesAs publish after item writes. A raw Connection on the same file, opened after the
 * database has done its work, checks the stored rows directly. settle() is called before every
 * check of a watched list so that queued worker jobs have run and their events have arrived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"
#include "platform/sqlite/connection.h"
#include "tests/corvane/features/clipboard/clipboard_db_fixture.h"
#include "tests/support/task_outcome.h"

using namespace corvane;
using namespace clipboard_test;
using foundation::DateTime;
using foundation::runUntilDone;
using platform::sqlite::Connection;
using platform::sqlite::RowView;

namespace {

struct Column {
  std::string name, type;
  bool notNull;
  std::string dflt;
  int pk;
  bool operator==(const Column&) const = default;
};

std::vector<Column> tableInfo(Connection& c, const std::string& table) {
  std::vector<Column> out;
  // notnull is quoted because it is an SQL keyword.
  c.forEachRow("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?);", {table},
               [&](const RowView& r) {
                 out.push_back({r.getText(0), r.getText(1), r.getInt(2) != 0, r.getText(3),
                                static_cast<int>(r.getInt(4))});
               });
  return out;
}

// Returns the ids of the latest published list only, and an empty vector before anything has been
// published.
std::vector<std::string> watchIds(const std::vector<ClipboardItemList>& lists) {
  std::vector<std::string> out;
  if (!lists.empty())
    for (const auto& i : *lists.back()) out.push_back(i.id);
  return out;
}

}  // namespace

// The live rows' indexes of the queries each capture runs.
const std::vector<std::string> kIndexes = {
    "clipboard_item_entries_live_by_content_hash",
    "clipboard_item_entries_live_by_created_at",
    "clipboard_item_entries_live_by_pin_and_created_at",
};

// Returns the names of the explicitly created indexes, sorted so they compare against kIndexes.
// SQLite's automatic primary-key indexes are filtered out by their name prefix.
std::vector<std::string> indexNames(Connection& c) {
  std::vector<std::string> names;
  c.forEachRow(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex%' "
      "ORDER BY name;",
      {}, [&](const platform::sqlite::RowView& r) { names.push_back(r.getText(0)); });
  return names;
}

TEST(ClipboardDatabase, FreshFileHasBothTablesAtVersion2) {
  DbFixture f;
  // The count query makes the database create and open the file before the raw connection reads
  // it.
  EXPECT_EQ(runUntilDone(f.db->getCountNonDeleted()), 0);
  Connection c(f.file());
  EXPECT_EQ(c.userVersion(), 2);
  // The expected columns are in declaration order. Defaults are SQL text, so sync_status keeps the
  // quotes of its string default.
  const std::vector<Column> items = {
      {"id", "TEXT", true, "", 1},
      {"content", "TEXT", true, "", 0},
      {"content_hash", "TEXT", true, "", 0},
      {"user_id", "TEXT", true, "", 0},
      {"usage_count", "INTEGER", true, "0", 0},
      {"type", "TEXT", true, "", 0},
      {"created_at", "INTEGER", true, "", 0},
      {"updated_at", "INTEGER", true, "", 0},
      {"deleted_at", "INTEGER", false, "", 0},
      {"version", "INTEGER", true, "0", 0},
      {"sync_status", "TEXT", true, "'clean'", 0},
      {"last_modified_by_device_id", "TEXT", false, "", 0},
      {"last_used_at", "INTEGER", false, "", 0},
      {"html_content", "TEXT", false, "", 0},
      {"image_bytes", "TEXT", false, "", 0},
      {"file_path", "TEXT", false, "", 0},
      {"is_pinned", "INTEGER", true, "0", 0},
      {"is_snippet", "INTEGER", true, "0", 0},
      {"metadata_json", "TEXT", false, "", 0},
  };
  const std::vector<Column> outbox = {
      {"operation_id", "TEXT", true, "", 1},    {"entity_id", "TEXT", true, "", 0},
      {"user_id", "TEXT", true, "", 0},         {"operation_type", "TEXT", true, "", 0},
      {"payload", "TEXT", false, "", 0},        {"device_id", "TEXT", true, "", 0},
      {"status", "TEXT", true, "'pending'", 0}, {"sent_at", "INTEGER", false, "", 0},
      {"retry_count", "INTEGER", true, "0", 0}, {"last_error", "TEXT", false, "", 0},
      {"created_at", "INTEGER", true, "", 0},
  };
  EXPECT_EQ(tableInfo(c, "clipboard_item_entries"), items);
  EXPECT_EQ(tableInfo(c, "clipboard_outbox_entries"), outbox);
  EXPECT_EQ(indexNames(c), kIndexes);
  // The schema must reject 2 in is_pinned and in is_snippet, so these flags hold only 0 and 1.
  for (const char* column : {"is_pinned", "is_snippet"}) {
    EXPECT_ANY_THROW(
        c.execute(std::string("INSERT INTO clipboard_item_entries (id, content, "
                              "content_hash, user_id, type, created_at, updated_at, ") +
                  column + ") VALUES ('x', '', '', 'u', 'text', 0, 0, 2);"))
        << column;
  }
  // Only the columns without a default are required.
  c.execute(
      "INSERT INTO clipboard_item_entries (id, content, content_hash, user_id, type, "
      "created_at, updated_at) VALUES ('a', '', '', 'u', 'text', 0, 0);");
  // The outbox also accepts a row giving only its six columns that lack defaults; status and
  // retry_count take their defaults.
  c.execute(
      "INSERT INTO clipboard_outbox_entries (operation_id, entity_id, user_id, "
      "operation_type, device_id, created_at) VALUES ('o', 'a', 'u', 'insert', 'd', 0);");
  // Leaving out type, which has no default, must fail the NOT NULL rule.
  EXPECT_ANY_THROW(
      c.execute("INSERT INTO clipboard_item_entries (id, content, content_hash, "
                "user_id, created_at, updated_at) VALUES ('b', '', '', 'u', 0, 0);"));
}

// A version 1 file holds only the items table. Opening it must add the outbox table and the
// indexes, raise user_version to 2 and keep the old rows readable.
TEST(ClipboardDatabase, UpgradesAVersion1FileKeepingItsRows) {
  test_support::TempDir dir;
  {
    // This connection is scoped so that it closes before the database opens the same file.
    Connection c(dir.file("clipboard_db.sqlite"));
    c.execute(ClipboardDatabase::createItemsTableSql());
    c.execute(
        "INSERT INTO clipboard_item_entries (id, content, content_hash, user_id, type, "
        "created_at, updated_at, metadata_json) VALUES "
        "('old-1', 'kept', 'h1', 'anonymous', 'text', 1700000000, 1700000000, NULL), "
        "('old-2', 'also', 'h2', 'someone', 'url', 1700000100, 1700000100, '{\"a\":1}');");
    c.setUserVersion(1);
  }
  // The database gets a function that returns the folder, and it finds clipboard_db.sqlite there.
  ClipboardDatabase db([p = dir.path()]() { return p; });
  const auto rows = runUntilDone(db.getAllEntries());
  // The newest row comes first: old-2 was created 100 seconds after old-1.
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"old-2", "old-1"}));
  // The metadata_json text is parsed back into a JSON object.
  EXPECT_EQ(rows[0].metadata, foundation::Json({{"a", 1}}));
  // A successful outbox write shows that the upgrade created a usable outbox table.
  runUntilDone(db.upsertOutbox(ClipboardOutboxEntry{"op", "old-1", "anonymous", "insert",
                                                    std::nullopt, "dev", "pending", std::nullopt, 0,
                                                    std::nullopt, DateTime::utc(2025)}));
  Connection c(dir.file("clipboard_db.sqlite"));
  EXPECT_EQ(c.userVersion(), 2);
  EXPECT_EQ(c.queryInt("SELECT COUNT(*) FROM clipboard_outbox_entries;"), 1);
  EXPECT_EQ(indexNames(c), kIndexes);
}

// A file of the current version made before the indexes gets them when it
// opens, and keeps its version.
TEST(ClipboardDatabase, AnExistingFileGetsTheIndexesWhenItOpens) {
  test_support::TempDir dir;
  {
    Connection c(dir.file("clipboard_db.sqlite"));
    c.execute(ClipboardDatabase::createItemsTableSql());
    c.execute(ClipboardDatabase::createOutboxTableSql());
    c.setUserVersion(2);
  }
  ClipboardDatabase db([p = dir.path()]() { return p; });
  // Any query opens the file, and opening adds the missing indexes while keeping version 2.
  EXPECT_EQ(runUntilDone(db.getCountNonDeleted()), 0);
  Connection c(dir.file("clipboard_db.sqlite"));
  EXPECT_EQ(c.userVersion(), 2);
  EXPECT_EQ(indexNames(c), kIndexes);
  // EXPLAIN QUERY PLAN puts its detail text in column 3. Each step of the newest-live-rows query
  // must mention USING, that is, go through an index.
  c.forEachRow(
      "EXPLAIN QUERY PLAN SELECT rowid FROM clipboard_item_entries WHERE deleted_at IS NULL "
      "ORDER BY created_at DESC LIMIT 10;",
      {}, [](const platform::sqlite::RowView& r) {
        EXPECT_NE(r.getText(3).find("USING"), std::string::npos) << r.getText(3);
      });
}

TEST(ClipboardDatabase, StoredEncodings) {
  DbFixture f;
  ClipboardItemModel m = item("a", 0);
  // The 900 ms is dropped because created_at is stored in whole seconds, so the column holds
  // 12:00:00.
  m.createdAt = DateTime::utc(2025, 3, 1, 12, 0, 0, 900);
  // An empty byte buffer and an empty map are set to check that each is stored as NULL rather than
  // as empty text.
  m.imageBytes = foundation::Bytes{};
  m.metadata = foundation::Json::object();
  m.isPinned = true;
  runUntilDone(f.source->put(m));
  ClipboardItemModel img = item("b", 1);
  // These four bytes are expected to be stored as the Base64 text checked below.
  img.imageBytes = foundation::Bytes{0x89, 'P', 'N', 'G'};
  img.metadata = foundation::Json{{"source_app", {{"bundle_id", "com.a"}, {"name", "A"}}}};
  img.lastUsedAt = DateTime::utc(2025, 3, 1, 12, 5);
  runUntilDone(f.source->put(img));
  {
    Connection c(f.file());
    c.forEachRow(
        "SELECT id, created_at, image_bytes, metadata_json, is_pinned, type, "
        "sync_status FROM clipboard_item_entries ORDER BY id;",
        {}, [&](const RowView& r) {
          // Rows are ordered by id, so "a" is checked before "b".
          if (r.getText(0) == "a") {
            EXPECT_EQ(r.getInt(1), DateTime::utc(2025, 3, 1, 12).secondsSinceEpoch());
            EXPECT_TRUE(r.isNull(2)) << "empty bytes are stored as NULL";
            EXPECT_TRUE(r.isNull(3)) << "an empty map is stored as NULL";
            EXPECT_EQ(r.getInt(4), 1);
          } else {
            EXPECT_EQ(r.getText(2), "iVBORw==");
            EXPECT_EQ(r.getText(3), R"({"source_app":{"bundle_id":"com.a","name":"A"}})");
          }
          // Both items got the text type and pending status from item(), and the columns hold the
          // names, not numbers.
          EXPECT_EQ(r.getText(5), "text");
          EXPECT_EQ(r.getText(6), "pending");
        });
  }
  // getAll lists newest first, so b (minute 1) comes before a (minute 0).
  const auto rows = runUntilDone(f.source->getAll());
  ASSERT_EQ(ids(rows), (std::vector<std::string>{"b", "a"}));
  // The value reads back as local time and without the 900 ms, so it no longer equals what was
  // written.
  EXPECT_EQ(rows[1].createdAt, DateTime::utc(2025, 3, 1, 12).toLocal())
      << "whole seconds, read back as local";
  EXPECT_NE(rows[1].createdAt, m.createdAt);
  // A NULL image column reads back as empty bytes, never as absent.
  EXPECT_EQ(rows[1].imageBytes, foundation::Bytes{}) << "never absent when read";
  EXPECT_TRUE(rows[1].metadata.empty());
  EXPECT_EQ(rows[0].imageBytes, img.imageBytes);
  EXPECT_EQ(rows[0].metadata, img.metadata);
  EXPECT_EQ(rows[0].lastUsedAt, img.lastUsedAt->toLocal());
}

// entryToModel maps unknown type and sync names to unknown. It throws on bad Base64 or on metadata
// that is not a JSON object.
TEST(ClipboardDatabase, RowsThatCannotBeReadFailTheRead) {
  ClipboardItemEntry e;
  e.id = "x";
  e.type = "sticker";
  e.syncStatus = "later";
  auto m = ClipboardDatabase::entryToModel(e);
  EXPECT_EQ(m.type, ClipboardItemTypeModel::unknown);
  // The JSON form reads an unknown sync status as clean (see ReadsDefaultsAndLenientNames), while
  // the row form keeps unknown.
  EXPECT_EQ(m.syncStatus, SyncStatusModel::unknown) << "unlike the JSON form";
  // Empty image text reads as empty bytes, the same as NULL.
  e.imageBytes = "";
  EXPECT_EQ(ClipboardDatabase::entryToModel(e).imageBytes, foundation::Bytes{});
  // Three malformed variants are tried: short padding, an inner space and a changed final
  // character.
  for (const char* base64 : {"iVBORw=", "iVBO Rw==", "iVBORx=="}) {
    e.imageBytes = base64;
    EXPECT_ANY_THROW(ClipboardDatabase::entryToModel(e)) << base64;
  }
  // image_bytes is cleared so that only the metadata can fail in the next loop.
  e.imageBytes.reset();
  // An array, broken JSON and a JSON string are each refused; only an object passes.
  for (const char* meta : {"[1]", "{", "\"text\""}) {
    e.metadataJson = meta;
    EXPECT_ANY_THROW(ClipboardDatabase::entryToModel(e)) << meta;
  }
}

TEST(ClipboardDatabase, WatchFollowsItemWritesOnly) {
  DbFixture f;
  // Five live items run from i1, the oldest, to i5. i6 is the newest of all but is deleted, so it
  // is never listed.
  for (int i = 1; i <= 5; ++i) runUntilDone(f.source->put(item("i" + std::to_string(i), i)));
  auto gone = item("i6", 6);
  gone.deletedAt = DateTime::utc(2025, 3, 2);
  runUntilDone(f.source->put(gone));

  std::vector<ClipboardItemList> lists;
  std::vector<std::string> errors;
  // watchAll(3) lists the three newest live rows, and the second callback receives read errors.
  auto sub = f.source->watchAll(3).listen(
      [&](const ClipboardItemList& l) { lists.push_back(l); },
      [&](std::exception_ptr e) { errors.push_back(foundation::errorText(e)); });
  f.settle();
  // Subscribing publishes one list at once.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(watchIds(lists), (std::vector<std::string>{"i5", "i4", "i3"}));

  // Deleting i4 lets i2 into the window of three.
  runUntilDone(f.source->deleteById("i4"));
  f.settle();
  EXPECT_EQ(watchIds(lists), (std::vector<std::string>{"i5", "i3", "i2"}));

  // An outbox write on the same database must not republish the item list. The count stays at 2:
  // the first list and the one after the delete.
  auto outbox = DriftClipboardOutboxLocalDataSource(f.db);
  ClipboardOutboxModel op;
  op.id = "op";
  op.entityId = "i5";
  runUntilDone(outbox.enqueue(op));
  f.settle();
  EXPECT_EQ(lists.size(), 2u) << "an outbox write publishes no list";

  runUntilDone(f.source->put(item("i7", 7)));
  f.settle();
  EXPECT_EQ(watchIds(lists), (std::vector<std::string>{"i7", "i5", "i3"}));

  // This row is written straight to the table with image text that entryToModel cannot read. It is
  // dated 2030 so that it falls inside the window.
  runUntilDone(f.db->upsertItem(
      ClipboardItemEntry{"bad", "", "h", "u", 0, "text", DateTime::utc(2030), DateTime::utc(2030),
                         std::nullopt, 0, "clean", std::nullopt, std::nullopt, std::nullopt, "%%%%",
                         std::nullopt, false, false, std::nullopt}));
  f.settle();
  // The failed re-read reaches the error callback instead of a list, and the subscription stays
  // open.
  EXPECT_EQ(errors.size(), 1u) << "an unreadable row is an error event";
  runUntilDone(f.source->deleteById("bad"));
  f.settle();
  EXPECT_EQ(watchIds(lists), (std::vector<std::string>{"i7", "i5", "i3"})) << "and it goes on";

  std::vector<ClipboardItemList> negative;
  // A negative cap publishes an empty list rather than every row.
  auto subNegative =
      f.source->watchAll(-1).listen([&](const ClipboardItemList& l) { negative.push_back(l); });
  f.settle();
  ASSERT_EQ(negative.size(), 1u);
  EXPECT_TRUE(negative[0]->empty()) << "a negative cap lists nothing, not everything";

  // clear removes every item, so the last list is empty.
  runUntilDone(f.source->clear());
  f.settle();
  EXPECT_TRUE(watchIds(lists).empty());
  // The five lists come from: subscribing, deleting i4, putting i7, deleting "bad" and clearing.
  // The bad row's write produced an error, not a list.
  EXPECT_EQ(lists.size(), 5u);
}

// A write re-reads only the rows it changed; the rest of the list comes from
// the rows converted before.
TEST(ClipboardDatabase, TheLiveListConvertsOnlyChangedRows) {
  DbFixture f;
  for (int i = 1; i <= 4; ++i) runUntilDone(f.source->put(item("i" + std::to_string(i), i)));
  auto converted = std::make_shared<std::vector<std::string>>();  // touched on the worker only
  std::vector<std::vector<std::string>> lists;
  std::vector<std::vector<std::shared_ptr<const std::string>>> shared;
  // watchAllEntriesAs takes a cap, a per-row converter run on the worker, and a function that
  // builds the published value from the shared converted rows. Here the row pointers are published
  // as they are.
  auto sub = f.db->watchAllEntriesAs(
                     3,
                     [converted](ClipboardItemModel&& m) {
                       converted->push_back(m.id);
                       return m.id + ":" + m.content;
                     },
                     [](std::vector<std::shared_ptr<const std::string>>&& rows) { return rows; })
                 .listen([&](const std::vector<std::shared_ptr<const std::string>>& l) {
                   lists.push_back({});
                   for (const auto& row : l) lists.back().push_back(*row);
                   shared.push_back(l);
                 });
  f.settle();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists.back(),
            (std::vector<std::string>{"i4:content of i4", "i3:content of i3", "i2:content of i2"}));
  // The first list converts exactly the three rows in the window.
  EXPECT_EQ(*converted, (std::vector<std::string>{"i4", "i3", "i2"}));

  converted->clear();
  auto edited = item("i3", 3);
  edited.content = "edited";
  runUntilDone(f.source->put(edited));
  f.settle();
  EXPECT_EQ(lists.back(),
            (std::vector<std::string>{"i4:content of i4", "i3:edited", "i2:content of i2"}));
  // Only the edited row is converted again.
  EXPECT_EQ(*converted, std::vector<std::string>{"i3"});
  // The rows it kept are the ones of the list before, not copies.
  ASSERT_EQ(shared.size(), 2u);
  // Pointer identity: positions 0 and 2 reuse the earlier rows, and position 1 holds a new one.
  EXPECT_EQ(shared[1][0], shared[0][0]);
  EXPECT_NE(shared[1][1], shared[0][1]);
  EXPECT_EQ(shared[1][2], shared[0][2]);

  converted->clear();
  // i4 leaves the list. i3 and i2 are kept, and i1 is the only row converted.
  runUntilDone(f.source->deleteById("i4"));
  f.settle();
  EXPECT_EQ(lists.back(),
            (std::vector<std::string>{"i3:edited", "i2:content of i2", "i1:content of i1"}));
  EXPECT_EQ(*converted, std::vector<std::string>{"i1"}) << "i1 comes into the window";

  runUntilDone(f.source->clear());
  f.settle();
  EXPECT_TRUE(lists.back().empty());
}

// The row a capture inserts is listed from the values it bound, not read back: it equals what a
// read of the file gives, in every column the model has, and its content is the buffer that was
// stored, not a copy. A write that updates a row is read back as before.
TEST(ClipboardDatabase, TheLiveRowOfAnInsertIsTheRowAReadGives) {
  DbFixture f;
  std::vector<std::vector<std::shared_ptr<const ClipboardItemModel>>> lists;
  // The converter returns the model itself, so each listed row can be compared with a fresh read
  // of the file.
  auto sub =
      f.db->watchAllEntriesAs(
              10, [](ClipboardItemModel&& m) { return std::move(m); },
              [](std::vector<std::shared_ptr<const ClipboardItemModel>>&& rows) { return rows; })
          .listen([&](const std::vector<std::shared_ptr<const ClipboardItemModel>>& l) {
            lists.push_back(l);
          });
  f.settle();

  ClipboardItemModel full = item("full", 1);
  // 64 KiB of content, above the 1000-byte mark used below for the buffer check.
  full.content = std::string(1 << 16, 'c');
  full.createdAt = DateTime::utc(2025, 3, 1, 12, 1, 0, 900);  // stored in whole seconds
  // An empty html content, as distinct from an absent one, must come back empty.
  full.htmlContent = "";
  full.filePath = "/tmp/a file";
  full.imageBytes = foundation::Bytes{0x89, 'P', 'N', 'G'};
  full.metadata = foundation::Json{{"source_app", {{"bundle_id", "com.a"}, {"name", "A"}}}};
  full.lastUsedAt = DateTime::utc(2025, 3, 1, 12, 5);
  full.isPinned = true;
  full.isSnippet = true;
  full.usageCount = 3;
  full.version = 2;
  full.type = ClipboardItemTypeModel::html;
  // updated keeps the id and hash of the minimal item, so the third write updates the row the
  // second write inserted.
  ClipboardItemModel updated = item("minimal", 2);
  updated.content = "updated";
  updated.usageCount = 1;
  const struct {
    const char* what;
    ClipboardItemModel model;
  } writes[] = {{"every column set", full},
                {"optional columns absent", item("minimal", 2)},
                {"an update of a stored row", updated}};
  for (const auto& write : writes) {
    SCOPED_TRACE(write.what);
    ClipboardItemModel stored = write.model;
    // Takes the buffer address before the move. Only large content is compared, because a short
    // string may sit inside the string object and be copied on move.
    const char* buffer = stored.content.data();
    const bool large = stored.content.size() > 1000;
    runUntilDone(f.source->put(std::move(stored)));
    f.settle();
    ASSERT_FALSE(lists.empty());
    const auto listed = std::find_if(lists.back().begin(), lists.back().end(),
                                     [&](const auto& row) { return row->id == write.model.id; });
    ASSERT_NE(listed, lists.back().end());
    // getByContentHash reads the row from the file; the listed row must equal it in every field.
    const auto read = runUntilDone(f.db->getByContentHash(write.model.contentHash));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(**listed, *read);
    if (large) {
      EXPECT_EQ((*listed)->content.data(), buffer) << "the stored text itself";
    }
  }
}

// The first list of many rows (at launch) gives way to a write that comes while it is read: the
// write goes first, no list is delivered halfway, and the list then holds every row, the new one
// first.
TEST(ClipboardDatabase, TheFirstLongReadLetsAWriteGoFirst) {
  DbFixture f;
  constexpr int kRows = 300;
  // Writes all 300 rows in one item transaction through the static upsert on the given connection.
  runUntilDone(f.db->itemTransaction([](Connection& c) {
    for (int i = 0; i < kRows; ++i)
      ClipboardDatabase::upsertItemOn(
          c, ClipboardDatabase::modelToCompanion(item("i" + std::to_string(i), i)));
  }));
  std::promise<void> queued;
  auto writeQueued = queued.get_future().share();
  std::vector<std::vector<std::string>> lists;
  // The cap of kRows + 1 leaves room for every row plus the new one.
  auto sub = f.db->watchAllEntriesAs(
                     kRows + 1,
                     [writeQueued](ClipboardItemModel&& m) {
                       // Slow rows, read while the write waits.
                       writeQueued.wait();
                       // Each row then sleeps 100 µs, so converting 300 rows lasts long enough for
                       // the write to be waiting.
                       std::this_thread::sleep_for(std::chrono::microseconds(100));
                       return m.id;
                     },
                     [](std::vector<std::shared_ptr<const std::string>>&& rows) {
                       std::vector<std::string> ids;
                       for (const auto& row : rows) ids.push_back(*row);
                       return ids;
                     })
                 .listen([&](const std::vector<std::string>& l) { lists.push_back(l); });
  // The put is queued before the conversions are released, so the write is already waiting while
  // the first read converts.
  auto write = f.source->put(item("new", kRows));
  queued.set_value();
  runUntilDone(std::move(write));
  // A job waiting behind it (as this wait's own) makes it give way again, so it is waited for.
  ASSERT_TRUE(foundation::runUntil([&] { return !lists.empty(); }, 30000));
  f.settle();
  std::vector<std::string> expected{"new"};
  for (int i = kRows - 1; i >= 0; --i) expected.push_back("i" + std::to_string(i));
  // Exactly one list must arrive: the interrupted read delivered nothing. That list is "new"
  // followed by i299 down to i0.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], expected);
}

TEST(ClipboardDatabase, LookupsCountsAndExpiry) {
  DbFixture f;
  EXPECT_EQ(runUntilDone(f.source->getCountNonDeleted()), 0);
  // old shares the hash "same" but is deleted, so the hash lookup skips it.
  auto deleted = item("old", 0, "same");
  deleted.deletedAt = DateTime::utc(2025, 3, 1, 13);
  runUntilDone(f.source->put(deleted));
  EXPECT_FALSE(runUntilDone(f.source->getByContentHash("same")));

  // Two live rows with one hash (possible in existing files): no error; the
  // preferred id wins, else the newest.
  runUntilDone(f.source->put(item("first", 1, "same")));
  runUntilDone(f.source->put(item("second", 2, "same")));
  // With no preferred id, the newer row wins: second, at minute 2.
  EXPECT_EQ(runUntilDone(f.source->getByContentHash("same"))->id, "second");
  EXPECT_EQ(runUntilDone(f.source->getByContentHash("same", "first"))->id, "first");
  // A preferred id that matches no row falls back to the newest row.
  EXPECT_EQ(runUntilDone(f.source->getByContentHash("same", "nobody"))->id, "second");

  // Writing a deleted row without a deletion time makes it live again.
  deleted.deletedAt.reset();
  runUntilDone(f.source->put(deleted));
  EXPECT_TRUE(runUntilDone(f.db->isLive("old")));
  // Three rows are live: old, first and second.
  EXPECT_EQ(runUntilDone(f.source->getCountNonDeleted()), 3);

  // The fake clock supplies the deletion time that deleteById writes.
  f.clock->setNow(DateTime::utc(2025, 3, 1, 14));
  runUntilDone(f.source->deleteById("second"));
  Connection c(f.file());
  EXPECT_EQ(c.queryInt("SELECT deleted_at FROM clipboard_item_entries WHERE id = 'second';"),
            DateTime::utc(2025, 3, 1, 14).secondsSinceEpoch());

  auto pinned = item("pinned", 3);
  pinned.isPinned = true;
  auto snippet = item("snippet", 4);
  snippet.isSnippet = true;
  runUntilDone(f.source->put(pinned));
  runUntilDone(f.source->put(snippet));
  // edge is created at 12:10:00.
  runUntilDone(f.source->put(item("edge", 10)));
  const auto cutoff = DateTime::utc(2025, 3, 1, 12, 10, 0, 700);  // same second as "edge"
  // Only first and old are listed, newest first. second is deleted, pinned and snippet are left
  // out, and edge, in the cutoff's own second, is not counted as before it.
  EXPECT_EQ(ids(runUntilDone(f.source->getPotentiallyExpiredItems(cutoff))),
            (std::vector<std::string>{"first", "old"}));

  // old is the oldest live row and is the one returned.
  EXPECT_EQ(runUntilDone(f.db->getEvictionCandidate())->id, "old");
  // From 12:01 on, pinned, snippet and edge are counted. first, created at 12:01 and passed as the
  // second argument, is not.
  EXPECT_EQ(runUntilDone(f.db->countLiveCreatedSince(DateTime::utc(2025, 3, 1, 12, 1), "first")),
            3);
}

TEST(ClipboardDatabase, ClearAllLeavesTheOutbox) {
  DbFixture f;
  auto pinned = item("p", 0);
  pinned.isPinned = true;
  // clear must remove this pinned row of another user and also the deleted row q, so it ignores
  // pin, owner and deletion.
  pinned.userId = "other-user";
  runUntilDone(f.source->put(pinned));
  runUntilDone(f.source->put(item("q", 1)));
  runUntilDone(f.source->deleteById("q"));
  DriftClipboardOutboxLocalDataSource outbox(f.db);
  ClipboardOutboxModel op;
  op.id = "op";
  runUntilDone(outbox.enqueue(op));
  runUntilDone(f.source->clear());
  Connection c(f.file());
  EXPECT_EQ(c.queryInt("SELECT COUNT(*) FROM clipboard_item_entries;"), 0);
  // The outbox row stays untouched.
  EXPECT_EQ(c.queryInt("SELECT COUNT(*) FROM clipboard_outbox_entries;"), 1);
}
