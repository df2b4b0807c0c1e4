/*
 * Tests the local clipboard outbox against a real SQLite file. Entries go in through the outbox
 * implementation and its data source, and a separate connection reads the table back. The tests
 * check that every entry is stored as pending, that enqueueing an existing operation id updates
 * the row but keeps its status, and that clear empties the table. They also check that a database
 * whose path lookup throws reports a CacheException.
 */
#include <gtest/gtest.h>

#include "corvane/features/clipboard/data/datasources/drift_clipboard_outbox_local_data_source.h"
#include "corvane/features/clipboard/data/repositories/local_clipboard_outbox_impl.h"
#include "platform/sqlite/connection.h"
#include "tests/corvane/features/clipboard/clipboard_db_fixture.h"
#include "tests/support/task_outcome.h"

using namespace corvane;
using foundation::DateTime;
using foundation::runUntilDone;
using platform::sqlite::Connection;
using platform::sqlite::RowView;

namespace {

// Builds a pin entry whose time carries 400 ms. Its status is unknown, so the test can show that
// the stored status never comes from the entry.
ClipboardOutbox entry(const std::string& id) {
  ClipboardOutbox e;
  e.operationType = ClipboardOperationType::pin;
  e.entityId = "item-1";
  e.createdAt = DateTime::utc(2025, 3, 1, 12, 0, 0, 400);
  e.deviceId = "device";
  e.id = id;
  e.userId = "anonymous";
  e.status = ClipboardOutboxStatus::unknown;
  return e;
}

struct Row {
  std::string entity, type, status;
  std::optional<std::string> payload;
  std::int64_t createdAt;
};

// Reads the table through its own connection, ordered by operation_id so op-1 comes before op-2.
// The payload is optional because an entry without one is read back as NULL.
std::vector<Row> rows(const std::string& file) {
  Connection c(file);
  std::vector<Row> out;
  c.forEachRow(
      "SELECT entity_id, operation_type, status, payload, created_at "
      "FROM clipboard_outbox_entries ORDER BY operation_id;",
      {}, [&](const RowView& r) {
        out.push_back(
            {r.getText(0), r.getText(1), r.getText(2), r.getOptionalText(3), r.getInt(4)});
      });
  return out;
}

}  // namespace

TEST(LocalClipboardOutbox, StoresPendingEntriesAndKeepsTheFirstStatus) {
  clipboard_test::DbFixture f;
  LocalClipboardOutboxImpl outbox(std::make_shared<DriftClipboardOutboxLocalDataSource>(f.db));
  auto withPayload = entry("op-2");
  withPayload.payload = foundation::Json{{"content", "x"}};
  runUntilDone(outbox.enqueue(entry("op-1")));
  runUntilDone(outbox.enqueue(withPayload));
  auto stored = rows(f.file());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].status, "pending") << "whatever the entry says";
  EXPECT_EQ(stored[0].type, "pin");
  EXPECT_FALSE(stored[0].payload);
  // Stored as whole seconds: the expected value is 12:00:00, so the entry's 400 ms are dropped.
  EXPECT_EQ(stored[0].createdAt, DateTime::utc(2025, 3, 1, 12).secondsSinceEpoch());
  // The payload is stored as compact JSON text.
  EXPECT_EQ(stored[1].payload, R"({"content":"x"})");

  {
    // Marks op-1 sent in plain SQL, outside the outbox. The block closes this connection before
    // the outbox writes again.
    Connection c(f.file());
    c.execute("UPDATE clipboard_outbox_entries SET status = 'sent' WHERE operation_id = 'op-1';");
  }
  auto again = entry("op-1");
  again.entityId = "item-2";
  again.operationType = ClipboardOperationType::delete_;
  // Same id op-1 with another entity and type: the count stays at 2, so the existing row is
  // updated in place rather than added.
  runUntilDone(outbox.enqueue(again));
  stored = rows(f.file());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].entity, "item-2");
  EXPECT_EQ(stored[0].type, "delete");
  EXPECT_EQ(stored[0].status, "sent") << "an update keeps the row's status";

  runUntilDone(outbox.clear());
  EXPECT_TRUE(rows(f.file()).empty());
}

TEST(LocalClipboardOutbox, FailureBecomesCacheException) {
  // The path provider throws, so every database access fails. The error names the operation id
  // ("op") and carries the provider's message.
  auto db = std::make_shared<ClipboardDatabase>(
      []() -> std::string { throw foundation::Exception("no support folder"); });
  LocalClipboardOutboxImpl outbox(std::make_shared<DriftClipboardOutboxLocalDataSource>(db));
  auto error = test_support::errorOf(outbox.enqueue(entry("op")));
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, "CacheException -> Failed to enqueue outbox op: no support folder");
}
