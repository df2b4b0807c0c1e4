/*
 * Keeps the clipboard history and a sync outbox in SQLite through db_. The table DDL, column
 * lists, row reads and upsert bindings are all generated from the CORVANE_ITEM_FIELDS and
 * CORVANE_OUTBOX_FIELDS macro lists, so they share one column order. Each public coroutine wraps a
 * matching "On" function that runs on a Connection inside db_.read, db_.write or db_.transaction,
 * and writes pass the set of tables they change. Ordered queries first select rowids and then read
 * each row by rowid. entryToModel converts rows into models, decoding enumerations by name, Base64
 * images and JSON metadata. Deleting one item keeps its row but sets deleted_at and empties its
 * content; clearing removes all rows, and both end with a checkpoint.
 */
#include "corvane/features/clipboard/data/database/clipboard_database.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "corvane/features/clipboard/data/database/released_off_thread.h"
#include "foundation/bytes/bytes.h"
#include "foundation/errors/exception.h"
#include "foundation/json/json.h"

namespace corvane {

namespace {

using foundation::DateTime;
using foundation::Json;
using platform::sqlite::Connection;
using platform::sqlite::nullable;
using platform::sqlite::RowView;
using platform::sqlite::Value;

// Stored times are whole seconds since the epoch; every read goes through this helper, so all
// reads convert them the same way.
DateTime localAt(std::int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, false); }

std::optional<DateTime> optionalTime(const RowView& r, int i) {
  if (r.isNull(i)) return std::nullopt;
  return localAt(r.getInt(i));
}

Value seconds(const DateTime& t) { return Value(t.secondsSinceEpoch()); }

Value optionalSeconds(const std::optional<DateTime>& t) { return t ? seconds(*t) : Value(nullptr); }

// Wraps a column name in double quotes as an SQL identifier.
std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

// The row's columns in table order, the row's own ones too.
const std::string& itemColumns() {
  // Built once. For columns a and b it yields "a", "b" in declaration order, row-only columns
  // included, which is exactly the order readItem consumes.
  static const std::string list = [] {
    std::string out;
#define CORVANE_ITEM_NAME(member, kind, key, column, ...) \
  out += (out.empty() ? "" : ", ") + quoted(column);
#define CORVANE_ITEM_ROW_ONLY_NAME(member, kind, column) CORVANE_ITEM_NAME(member, kind, "", column)
    CORVANE_ITEM_FIELDS(CORVANE_ITEM_NAME, CORVANE_ITEM_ROW_ONLY_NAME)
#undef CORVANE_ITEM_ROW_ONLY_NAME
#undef CORVANE_ITEM_NAME
    return out;
  }();
  return list;
}

// How each type of item column is read at place i of a row.
void readColumn(const RowView& r, int i, std::string& out) { out = r.getText(i); }
void readColumn(const RowView& r, int i, std::optional<std::string>& out) {
  out = r.getOptionalText(i);
}
void readColumn(const RowView& r, int i, int& out) { out = static_cast<int>(r.getInt(i)); }
void readColumn(const RowView& r, int i, bool& out) { out = r.getInt(i) != 0; }
void readColumn(const RowView& r, int i, DateTime& out) { out = localAt(r.getInt(i)); }
void readColumn(const RowView& r, int i, std::optional<DateTime>& out) { out = optionalTime(r, i); }

// i must follow itemColumns' order; both expand the same macro list with a handler for normal and
// row-only fields.
ClipboardItemEntry readItem(const RowView& r) {
  ClipboardItemEntry e;
  int i = 0;
#define CORVANE_ITEM_READ(member, kind, key, column, rowMember, ...) \
  readColumn(r, i++, e.rowMember);
#define CORVANE_ITEM_ROW_ONLY_READ(member, ...) readColumn(r, i++, e.member);
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_READ, CORVANE_ITEM_ROW_ONLY_READ)
#undef CORVANE_ITEM_ROW_ONLY_READ
#undef CORVANE_ITEM_READ
  return e;
}

// whereOrderLimit is appended verbatim after the table name; params bind its ? marks in order.
std::vector<std::int64_t> selectRowids(Connection& c, const std::string& whereOrderLimit,
                                       const platform::sqlite::Params& params) {
  std::vector<std::int64_t> rowids;
  c.forEachRow("SELECT rowid FROM \"clipboard_item_entries\" " + whereOrderLimit, params,
               [&](const RowView& r) { rowids.push_back(r.getInt(0)); });
  return rowids;
}

// rowid is unique, so at most one row matches; nullopt means the row no longer exists.
std::optional<ClipboardItemModel> selectByRowid(Connection& c, std::int64_t rowid) {
  std::optional<ClipboardItemModel> out;
  static const std::string sql =
      "SELECT " + itemColumns() + " FROM \"clipboard_item_entries\" WHERE rowid = ?;";
  c.forEachRow(sql, {rowid},
               [&](const RowView& r) { out = ClipboardDatabase::entryToModel(readItem(r)); });
  return out;
}

// Sorting whole rows (1 KB texts, 50 KB images) costs far more than sorting
// their rowids and then reading each row by rowid.
std::vector<ClipboardItemModel> selectOrdered(Connection& c, const std::string& whereOrderLimit,
                                              const platform::sqlite::Params& params) {
  // A rowid whose row is gone by the second step is skipped here, whereas readRow throws.
  std::vector<ClipboardItemModel> out;
  for (const std::int64_t rowid : selectRowids(c, whereOrderLimit, params))
    if (auto model = selectByRowid(c, rowid)) out.push_back(std::move(*model));
  return out;
}

// The live list is newest first; liveRowids extends it with a LIMIT and pinned rows.
constexpr const char* kLiveNewestFirst =
    "WHERE \"deleted_at\" IS NULL ORDER BY \"created_at\" DESC";

std::optional<ClipboardItemModel> selectFirst(Connection& c, const std::string& whereOrderLimit,
                                              const platform::sqlite::Params& params) {
  // Reads every row the query selects, so callers add LIMIT 1 to read only one.
  auto models = selectOrdered(c, whereOrderLimit, params);
  if (models.empty()) return std::nullopt;
  return std::move(models.front());
}

// Indexes of the queries the history runs on every capture (the live list,
// the count, the lookup by hash, the eviction pick). Made at every opening, so
// files of every version get them and the schema version stays.
void createIndexes(Connection& c) {
  c.execute(
      "CREATE INDEX IF NOT EXISTS \"clipboard_item_entries_live_by_created_at\" "
      "ON \"clipboard_item_entries\" (\"created_at\") WHERE \"deleted_at\" IS NULL;");
  c.execute(
      "CREATE INDEX IF NOT EXISTS \"clipboard_item_entries_live_by_content_hash\" "
      "ON \"clipboard_item_entries\" (\"content_hash\") WHERE \"deleted_at\" IS NULL;");
  c.execute(
      "CREATE INDEX IF NOT EXISTS \"clipboard_item_entries_live_by_pin_and_created_at\" "
      "ON \"clipboard_item_entries\" (\"is_pinned\", \"created_at\") "
      "WHERE \"deleted_at\" IS NULL;");
}

// from is the stored schema version. A new file (0) gets both tables; a version-1 file had only
// items, so it gains the outbox. The target version is ignored, and IF NOT EXISTS makes a repeated
// run harmless.
void migrate(Connection& c, int from, int) {
  if (from == 0) {
    c.execute(ClipboardDatabase::createItemsTableSql());
    c.execute(ClipboardDatabase::createOutboxTableSql());
  } else if (from == 1) {
    c.execute(ClipboardDatabase::createOutboxTableSql());
  }
}

}  // namespace

namespace {

// How each kind of item field is declared in the table.
std::string declaredText(const char* name) { return quoted(name) + " TEXT NOT NULL"; }
// Long text and type share plain text's declaration; only the field kind in the macro list
// differs.
std::string declaredLongText(const char* name) { return declaredText(name); }
std::string declaredType(const char* name) { return declaredText(name); }
std::string declaredSync(const char* name) {
  // The default is ItemRowInitial::kSync spliced in single quotes.
  return declaredText(name) + " DEFAULT '" + ItemRowInitial::kSync + "'";
}
std::string declaredMaybeText(const char* name) { return quoted(name) + " TEXT NULL"; }
std::string declaredMaybeLongText(const char* name) { return declaredMaybeText(name); }
std::string declaredImage(const char* name) { return declaredMaybeText(name); }  // Base64
std::string declaredMetadata(const char* name) { return declaredMaybeText(name); }
std::string declaredCount(const char* name) { return quoted(name) + " INTEGER NOT NULL DEFAULT 0"; }
std::string declaredTime(const char* name) { return quoted(name) + " INTEGER NOT NULL"; }
std::string declaredMaybeTime(const char* name) { return quoted(name) + " INTEGER NULL"; }
// Holds 0 or 1 and nothing else.
std::string declaredFlag(const char* name) {
  // For is_pinned this gives "is_pinned" INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)).
  return quoted(name) + " INTEGER NOT NULL DEFAULT 0 CHECK (" + quoted(name) + " IN (0, 1))";
}

}  // namespace

const char* ClipboardDatabase::createItemsTableSql() {
  // declared##kind pastes the field kind onto the function name, so kind Flag calls declaredFlag.
  // Every column ends in ", ", which the primary key clause closes.
  static const std::string sql = [] {
    std::string out = "CREATE TABLE IF NOT EXISTS \"clipboard_item_entries\" (";
#define CORVANE_ITEM_COLUMN(member, kind, key, column, ...) out += declared##kind(column) + ", ";
#define CORVANE_ITEM_ROW_ONLY_COLUMN(member, kind, column) \
  CORVANE_ITEM_COLUMN(member, kind, "", column)
    CORVANE_ITEM_FIELDS(CORVANE_ITEM_COLUMN, CORVANE_ITEM_ROW_ONLY_COLUMN)
#undef CORVANE_ITEM_ROW_ONLY_COLUMN
#undef CORVANE_ITEM_COLUMN
    return out + "PRIMARY KEY (\"id\"));";
  }();
  // The string is a function-local static, so the returned pointer stays valid for the program's
  // life.
  return sql.c_str();
}

namespace {

// How each kind of outbox field is declared in the table.
const char* outboxColumnType(const std::string&) { return "TEXT NOT NULL"; }
const char* outboxColumnType(const std::optional<std::string>&) { return "TEXT NULL"; }
const char* outboxColumnType(int) { return "INTEGER NOT NULL DEFAULT 0"; }
const char* outboxColumnType(const DateTime&) { return "INTEGER NOT NULL"; }
const char* outboxColumnType(const std::optional<DateTime>&) { return "INTEGER NULL"; }

}  // namespace

const char* ClipboardDatabase::createOutboxTableSql() {
  static const std::string sql = [] {
    // Exists only so row.member has a type to choose outboxColumnType by.
    const ClipboardOutboxEntry row;
    std::string out = "CREATE TABLE IF NOT EXISTS \"clipboard_outbox_entries\" (";
// A Status field always becomes text defaulting to 'pending'; every other field gets its type's
// declaration and a trailing ", ".
#define CORVANE_OUTBOX_COLUMN(member, kind, key, column, ...)                     \
  out += std::string("\"") + column + "\" " +                                     \
         (std::string_view(#kind) == "Status" ? "TEXT NOT NULL DEFAULT 'pending'" \
                                              : outboxColumnType(row.member)) +   \
         ", ";
    CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_COLUMN)
#undef CORVANE_OUTBOX_COLUMN
    return out + "PRIMARY KEY (\"operation_id\"));";
  }();
  return sql.c_str();
}

ClipboardDatabase::ClipboardDatabase(std::function<std::string()> applicationSupportDir,
                                     std::shared_ptr<foundation::Clock> clock,
                                     std::shared_ptr<StorageHealthCubit> health)
    : clock_(std::move(clock)), db_([&]() {
        platform::sqlite::DatabaseOptions o;
        o.path = [dir = std::move(applicationSupportDir)]() {
          // If dir returns "/data", the path is "/data/" followed by kFileName.
          return dir() + "/" + ClipboardDatabase::kFileName;
        };
        o.schemaVersion = kSchemaVersion;
        o.migrate = migrate;
        o.prepare = createIndexes;
        if (health) health->watch(o, kFileName);
        return o;
      }()) {}

std::vector<std::int64_t> ClipboardDatabase::liveRowids(Connection& c, std::optional<int> limit) {
  // Without a limit, every live rowid is returned newest first, with no pinned pass.
  if (!limit) return selectRowids(c, std::string(kLiveNewestFirst) + ";", {});
  // SQLite reads a negative LIMIT as none at all.
  std::vector<std::int64_t> rowids = selectRowids(c, std::string(kLiveNewestFirst) + " LIMIT ?;",
                                                  {std::int64_t{std::max(*limit, 0)}});
  // Fewer rows than the limit means every live row, pinned ones included, is already listed. A
  // limit of zero or less binds 0 and returns the empty list.
  if (*limit <= 0 || rowids.size() < static_cast<std::size_t>(*limit)) return rowids;
  // Pinned rows never drop out of sight: those older than the newest rows follow them.
  const std::vector<std::int64_t> pinned = selectRowids(
      c, "WHERE \"deleted_at\" IS NULL AND \"is_pinned\" = 1 ORDER BY \"created_at\" DESC;", {});
  if (pinned.empty()) return rowids;
  // beyond holds pinned rowids not already present; they are appended in pinned order, newest
  // first. With limit 3, live A B C D E and E pinned, the result is A B C E.
  std::unordered_set<std::int64_t> beyond(pinned.begin(), pinned.end());
  for (const std::int64_t rowid : rowids) beyond.erase(rowid);
  for (const std::int64_t rowid : pinned)
    if (beyond.count(rowid)) rowids.push_back(rowid);
  return rowids;
}

// Used by selectLive and liveRow, where the rowid comes from the same job.
ClipboardItemModel ClipboardDatabase::readRow(Connection& c, std::int64_t rowid) {
  auto model = selectByRowid(c, rowid);
  // The rowid was listed in the same job: only a bug could lose the row.
  if (!model)
    throw foundation::Exception("clipboard_item_entries row " + std::to_string(rowid) +
                                " vanished while it was read");
  return std::move(*model);
}

namespace {
// How each type of item column is taken back from the value upsertItemOn bound for it.
void unbound(Value& v, std::string& out) { out = std::get<std::string>(std::move(v)); }
// NULL leaves the optional empty.
void unbound(Value& v, std::optional<std::string>& out) {
  if (!std::holds_alternative<std::nullptr_t>(v)) out = std::get<std::string>(std::move(v));
}
void unbound(Value& v, int& out) { out = static_cast<int>(std::get<std::int64_t>(v)); }
void unbound(Value& v, bool& out) { out = std::get<std::int64_t>(v) != 0; }
void unbound(Value& v, DateTime& out) { out = localAt(std::get<std::int64_t>(v)); }
void unbound(Value& v, std::optional<DateTime>& out) {
  if (!std::holds_alternative<std::nullptr_t>(v)) out = localAt(std::get<std::int64_t>(v));
}

// The row an insert of upsertItemOn added, from the values it bound (in their order); the
// row's own column, last_modified_by_device_id, is NULL in a new row.
ClipboardItemEntry insertedEntry(platform::sqlite::Params&& v) {
  // i walks the params in bind order; at() throws if fewer values were bound than there are
  // fields.
  ClipboardItemEntry e;
  std::size_t i = 0;
#define CORVANE_ITEM_UNBIND(member, kind, key, column, rowMember, ...) \
  unbound(v.at(i++), e.rowMember);
  // Same handler pair as the bind in upsertItemOn, so each value lands in the member it was taken
  // from.
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_UNBIND, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_UNBIND
  return e;
}
}  // namespace

ClipboardItemModel ClipboardDatabase::liveRow(Connection& c, std::int64_t rowid) {
  // If the connection hands back values kept by upsertItemOn for this rowid, the model is rebuilt
  // from them without reading the row; otherwise the row is read.
  auto inserted = c.takeInserted(kItems, rowid);
  if (!inserted) return readRow(c, rowid);
  return entryToModel(insertedEntry(std::move(*inserted)));
}

std::vector<ClipboardItemModel> ClipboardDatabase::selectLive(Connection& c,
                                                              std::optional<int> limit) {
  std::vector<ClipboardItemModel> out;
  // Each row is read with readRow, so a rowid whose row has vanished raises an exception rather
  // than being skipped.
  for (const std::int64_t rowid : liveRowids(c, limit)) out.push_back(readRow(c, rowid));
  return out;
}

foundation::Stream<ClipboardItemModels> ClipboardDatabase::watchAllEntries(int limit) {
  // The first function passes each model through unchanged. The second copies each shared row into
  // a plain vector and wraps it with releasedOffThread.
  return watchAllEntriesAs(
      limit, [](ClipboardItemModel&& model) { return std::move(model); },
      [](std::vector<std::shared_ptr<const ClipboardItemModel>>&& rows) {
        std::vector<ClipboardItemModel> models;
        models.reserve(rows.size());
        for (const auto& row : rows) models.push_back(*row);
        return ClipboardItemModels(releasedOffThread(std::move(models)));
      });
}

QCoro::Task<std::vector<ClipboardItemModel>> ClipboardDatabase::getAllEntries() {
  // Like the other wrappers, it builds the task first and then co_awaits the moved task.
  auto task = db_.read([](Connection& c) { return selectLive(c, std::nullopt); });
  auto rows = co_await std::move(task);
  co_return rows;
}

int ClipboardDatabase::countLiveOn(Connection& c) {
  // value_or(0) covers a query that yields no value.
  return static_cast<int>(
      c.queryInt("SELECT COUNT(*) FROM \"clipboard_item_entries\" WHERE \"deleted_at\" IS NULL;")
          .value_or(0));
}

std::optional<ClipboardItemModel> ClipboardDatabase::liveByContentHashOn(
    Connection& c, const std::string& contentHash, const std::optional<std::string>& preferredId) {
  // ("id" = ?) DESC puts the preferred id first when it carries this hash. A null preferredId
  // makes that term NULL for every row, so the order falls to the newest created_at, then the
  // highest rowid.
  return selectFirst(c,
                     "WHERE \"deleted_at\" IS NULL AND \"content_hash\" = ? "
                     "ORDER BY (\"id\" = ?) DESC, \"created_at\" DESC, rowid DESC LIMIT 1;",
                     {contentHash, nullable(preferredId)});
}

bool ClipboardDatabase::isLiveOn(Connection& c, const std::string& id) {
  return c.queryInt(
              "SELECT COUNT(*) FROM \"clipboard_item_entries\" "
              "WHERE \"id\" = ? AND \"deleted_at\" IS NULL;",
              {id})
             .value_or(0) > 0;
}

std::optional<ClipboardItemModel> ClipboardDatabase::evictionCandidateOn(Connection& c) {
  // is_pinned ASC puts unpinned rows first, so a pinned row is chosen only when every live row is
  // pinned; ties go to the oldest, then the lowest rowid.
  return selectFirst(c,
                     "WHERE \"deleted_at\" IS NULL "
                     "ORDER BY \"is_pinned\" ASC, \"created_at\" ASC, rowid ASC LIMIT 1;",
                     {});
}

std::vector<std::string> ClipboardDatabase::oldestUnpinnedIdsOn(Connection& c, int limit) {
  std::vector<std::string> ids;
  // Zero or a negative limit returns no ids without querying, since SQLite would read a negative
  // LIMIT as no limit.
  if (limit <= 0) return ids;
  c.forEachRow(
      "SELECT \"id\" FROM \"clipboard_item_entries\" WHERE \"deleted_at\" IS NULL AND "
      "\"is_pinned\" = 0 ORDER BY \"created_at\" ASC, rowid ASC LIMIT ?;",
      {std::int64_t{limit}}, [&](const RowView& r) { ids.push_back(r.getText(0)); });
  return ids;
}

int ClipboardDatabase::countLiveCreatedSinceOn(Connection& c, const DateTime& since,
                                               const std::string& excludingId) {
  // since is compared in whole seconds and is inclusive; the row with excludingId is never
  // counted.
  return static_cast<int>(
      c.queryInt("SELECT COUNT(*) FROM \"clipboard_item_entries\" WHERE \"deleted_at\" IS NULL "
                 "AND \"created_at\" >= ? AND \"id\" <> ?;",
                 {seconds(since), excludingId})
          .value_or(0));
}

QCoro::Task<int> ClipboardDatabase::getCountNonDeleted() {
  auto task = db_.read([](Connection& c) { return countLiveOn(c); });
  auto count = co_await std::move(task);
  co_return count;
}

QCoro::Task<std::optional<ClipboardItemModel>> ClipboardDatabase::getByContentHash(
    std::string contentHash, std::optional<std::string> preferredId) {
  auto task = db_.read([contentHash, preferredId](Connection& c) {
    return liveByContentHashOn(c, contentHash, preferredId);
  });
  auto row = co_await std::move(task);
  co_return row;
}

QCoro::Task<bool> ClipboardDatabase::isLive(std::string id) {
  auto task = db_.read([id](Connection& c) { return isLiveOn(c, id); });
  auto live = co_await std::move(task);
  co_return live;
}

QCoro::Task<std::optional<ClipboardItemModel>> ClipboardDatabase::getEvictionCandidate() {
  auto task = db_.read([](Connection& c) { return evictionCandidateOn(c); });
  auto row = co_await std::move(task);
  co_return row;
}

QCoro::Task<int> ClipboardDatabase::countLiveCreatedSince(DateTime since, std::string excludingId) {
  auto task = db_.read([since, excludingId](Connection& c) {
    return countLiveCreatedSinceOn(c, since, excludingId);
  });
  auto count = co_await std::move(task);
  co_return count;
}

namespace {
// Moved one by one: a list in braces would copy each value (a text of megabytes) twice.
Value moved(std::string& v) { return Value(std::move(v)); }
Value moved(std::optional<std::string>& v) { return v ? Value(std::move(*v)) : Value(nullptr); }
// SQLite integers are bound as int64.
Value moved(int& v) { return std::int64_t{v}; }
Value moved(bool& v) { return platform::sqlite::boolean(v); }
Value moved(DateTime& t) { return seconds(t); }
Value moved(std::optional<DateTime>& t) { return optionalSeconds(t); }
}  // namespace

// Copies the row and hands the copy to the rvalue overload, which moves its values into the
// bindings.
void ClipboardDatabase::upsertItemOn(Connection& c, const ClipboardItemEntry& row) {
  upsertItemOn(c, ClipboardItemEntry(row));
}

// Every column but the row's own ones; the key is not updated.
void ClipboardDatabase::upsertItemOn(Connection& c, ClipboardItemEntry&& row) {
  // For columns id and content this gives INSERT … ("id", "content") VALUES (?, ?) ON
  // CONFLICT("id") DO UPDATE SET "content" = excluded."content"; the id is matched by member name
  // and left out of the updates.
  static const std::string sql = [] {
    std::string columns, marks, updates;
#define CORVANE_ITEM_UPSERT(member, kind, key, column, ...)  \
  columns += (columns.empty() ? "" : ", ") + quoted(column); \
  marks += marks.empty() ? "?" : ", ?";                      \
  if (std::string_view(#member) != "id")                     \
    updates += (updates.empty() ? "" : ", ") + quoted(column) + " = excluded." + quoted(column);
    CORVANE_ITEM_FIELDS(CORVANE_ITEM_UPSERT, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_UPSERT
    return "INSERT INTO \"clipboard_item_entries\" (" + columns + ") VALUES (" + marks +
           ") ON CONFLICT(\"id\") DO UPDATE SET " + updates + ";";
  }();
  platform::sqlite::Params params;
  // One value per bound field, so the vector never grows while binding.
  params.reserve(kItemFieldCount);
#define CORVANE_ITEM_BIND(member, kind, key, column, rowMember, ...) \
  params.push_back(moved(row.rowMember));
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_BIND, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_BIND
  c.execute(sql, params);
  // A new row (not an update) is listed from these values by the re-run after the commit.
  c.keepInserted(kItems, std::move(params));
}

void ClipboardDatabase::deleteByIdOn(Connection& c, const std::string& id, const DateTime& now) {
  // The row stays (id, hash, times), its content does not: a deleted password must not be
  // readable in the file. The freed bytes are zeroed (secure_delete).
  c.execute(
      "UPDATE \"clipboard_item_entries\" SET \"deleted_at\" = ?, \"content\" = '', "
      "\"html_content\" = NULL, \"image_bytes\" = NULL, \"file_path\" = NULL, "
      "\"metadata_json\" = NULL WHERE \"id\" = ?;",
      {seconds(now), id});
}

QCoro::Task<void> ClipboardDatabase::upsertItem(ClipboardItemEntry row) {
  // The row is copied into the lambda, which then uses the copying overload of upsertItemOn.
  auto task = db_.write({kItems}, [row](Connection& c) { upsertItemOn(c, row); });
  co_await std::move(task);
}

QCoro::Task<void> ClipboardDatabase::deleteById(std::string id) {
  // The deletion time is taken in UTC before the write and stored as whole seconds.
  const DateTime now = clock_->now().toUtc();
  auto task = db_.write({kItems}, [id, now](Connection& c) { deleteByIdOn(c, id, now); });
  co_await std::move(task);
  // The checkpoint is a separate write after the delete has been committed.
  auto emptying = checkpoint();
  co_await std::move(emptying);
}

QCoro::Task<void> ClipboardDatabase::clearAll() {
  auto task = db_.write(
      {kItems}, [](Connection& c) { c.execute("DELETE FROM \"clipboard_item_entries\";"); });
  co_await std::move(task);
  auto emptying = checkpoint();
  co_await std::move(emptying);
}

QCoro::Task<void> ClipboardDatabase::checkpoint() {
  // An empty table set: the checkpoint changes no table.
  auto task = db_.write({}, [](Connection& c) { c.checkpoint(); });
  co_await std::move(task);
}

QCoro::Task<std::vector<ClipboardItemModel>> ClipboardDatabase::getPotentiallyExpiredItems(
    DateTime cutoff) {
  auto task = db_.read([cutoff](Connection& c) {
    // Pinned rows and snippets are never candidates; the rest are listed newest first, and the
    // caller decides which have expired.
    return selectOrdered(c,
                         "WHERE \"deleted_at\" IS NULL AND \"is_pinned\" = 0 AND "
                         "\"is_snippet\" = 0 AND \"created_at\" < ? "
                         "ORDER BY \"created_at\" DESC;",
                         {seconds(cutoff)});
  });
  auto rows = co_await std::move(task);
  co_return rows;
}

namespace {

// The overload is chosen by the outbox member's C++ type.
Value outboxBound(const std::string& v) { return v; }
Value outboxBound(const std::optional<std::string>& v) { return nullable(v); }
Value outboxBound(int v) { return std::int64_t{v}; }
Value outboxBound(const DateTime& t) { return seconds(t); }
Value outboxBound(const std::optional<DateTime>& t) { return optionalSeconds(t); }

// Every column but the status, which a new row takes from the column default and an update
// keeps; the key is not updated.
void upsertOutboxOn(Connection& c, const ClipboardOutboxEntry& row) {
  // Status is skipped when building columns, marks and bindings alike, so the ? count always
  // equals the number of bound values.
  static const std::string sql = [] {
    std::string columns, marks, updates;
#define CORVANE_OUTBOX_UPSERT(member, kind, key, column, ...)                  \
  if (std::string_view(#kind) != "Status") {                                   \
    const std::string name = std::string("\"") + column + "\"";                \
    columns += (columns.empty() ? "" : ", ") + name;                           \
    marks += marks.empty() ? "?" : ", ?";                                      \
    if (std::string_view(#member) != "id")                                     \
      updates += (updates.empty() ? "" : ", ") + name + " = excluded." + name; \
  }
    CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_UPSERT)
#undef CORVANE_OUTBOX_UPSERT
    return "INSERT INTO \"clipboard_outbox_entries\" (" + columns + ") VALUES (" + marks +
           ") ON CONFLICT(\"operation_id\") DO UPDATE SET " + updates + ";";
  }();
  platform::sqlite::Params values;
#define CORVANE_OUTBOX_BIND(member, kind, ...) \
  if (std::string_view(#kind) != "Status") values.push_back(outboxBound(row.member));
  CORVANE_OUTBOX_FIELDS(CORVANE_OUTBOX_BIND)
#undef CORVANE_OUTBOX_BIND
  c.execute(sql, values);
}

}  // namespace

QCoro::Task<void> ClipboardDatabase::upsertOutbox(ClipboardOutboxEntry row) {
  auto task = db_.write({kOutbox}, [row](Connection& c) { upsertOutboxOn(c, row); });
  co_await std::move(task);
}

QCoro::Task<void> ClipboardDatabase::clearOutbox() {
  auto task = db_.write(
      {kOutbox}, [](Connection& c) { c.execute("DELETE FROM \"clipboard_outbox_entries\";"); });
  co_await std::move(task);
}

QCoro::Task<void> ClipboardDatabase::itemTransaction(std::function<void(Connection&)> fn) {
  // fn runs on the connection inside one transaction over the items table.
  auto task = db_.transaction({kItems}, std::move(fn));
  co_await std::move(task);
}

ClipboardItemModel ClipboardDatabase::entryToModel(const ClipboardItemEntry& e) {
  // Copies the entry and hands the copy to the moving overload.
  return entryToModel(ClipboardItemEntry(e));
}

namespace {

// Between the row's and the model's field types, moved out of the row: the enumerations by name
// (an unknown one reads as unknown), the image from Base64 (none reads as no bytes), the metadata
// from its JSON object text. A column that cannot be read fails the read, naming the item.
template <typename T>
void fromRow(T& stored, T& out, const char*, const ClipboardItemModel&) {
  // Same types on both sides: the value is moved out of the row.
  out = std::move(stored);
}
void fromRow(const std::string& stored, ClipboardItemTypeModel& out, const char*,
             const ClipboardItemModel&) {
  // A name that maps to no enumerator becomes unknown instead of failing.
  out = enumFromName<ClipboardItemTypeModel>(stored).value_or(ClipboardItemTypeModel::unknown);
}
void fromRow(const std::string& stored, SyncStatusModel& out, const char*,
             const ClipboardItemModel&) {
  out = enumFromName<SyncStatusModel>(stored).value_or(SyncStatusModel::unknown);
}
[[noreturn]] void unreadable(const char* column, const ClipboardItemModel& m, const char* problem) {
  throw foundation::Exception(std::string("clipboard_item_entries.") + column + " of " + m.id +
                              " " + problem);
}
void fromRow(const std::optional<std::string>& stored, std::optional<foundation::Bytes>& out,
             const char* column, const ClipboardItemModel& m) {
  // NULL or empty text yields empty bytes, not an absent value.
  if (!stored || stored->empty()) {
    out = foundation::Bytes();
    return;
  }
  auto bytes = foundation::base64Decode(*stored);
  // m is the model being filled, so the message names whatever id the fields before this one have
  // set.
  if (!bytes) unreadable(column, m, "is not valid Base64");
  out = std::move(*bytes);
}
void fromRow(const std::optional<std::string>& stored, Json& out, const char* column,
             const ClipboardItemModel& m) {
  // NULL leaves the metadata as the model's default.
  if (!stored) return;
  Json meta = Json::parse(*stored);
  if (!meta.is_object()) unreadable(column, m, "is not a JSON object");
  out = std::move(meta);
}

// Between the model's and the row's field types: the enumerations as their names, the image as
// Base64 and the metadata as JSON text, both none when empty; the rest moved when it can be.
template <typename T>
void toRow(T&& v, std::remove_cvref_t<T>& out) {
  out = std::forward<T>(v);
}
void toRow(ClipboardItemTypeModel v, std::string& out) { out = enumName(v); }
void toRow(SyncStatusModel v, std::string& out) { out = enumName(v); }
void toRow(const std::optional<foundation::Bytes>& image, std::optional<std::string>& out) {
  // No image or an empty one leaves the column NULL.
  if (image && !image->empty()) out = foundation::base64Encode(*image);
}
void toRow(const Json& metadata, std::optional<std::string>& out) {
  // Empty metadata leaves the column NULL.
  if (!metadata.empty()) out = metadata.dump();
}

// Its texts moved out of a model given as an rvalue, else copied.
template <typename Model>
ClipboardItemEntry companionOf(Model&& m) {
  // std::forward<Model>(m).member is an rvalue when m is one, so the generic toRow moves it; for
  // an lvalue it copies.
  ClipboardItemEntry e;
#define CORVANE_ITEM_TO_ROW(member, kind, key, column, rowMember, ...) \
  toRow(std::forward<Model>(m).member, e.rowMember);
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_TO_ROW, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_TO_ROW
  return e;
}

}  // namespace

ClipboardItemModel ClipboardDatabase::entryToModel(ClipboardItemEntry&& e) {
  // Fields are filled in macro order, which fromRow's error messages rely on for m.id.
  ClipboardItemModel m;
#define CORVANE_ITEM_FROM_ROW(member, kind, key, column, rowMember, ...) \
  fromRow(e.rowMember, m.member, column, m);
  CORVANE_ITEM_FIELDS(CORVANE_ITEM_FROM_ROW, CORVANE_ITEM_NOT_HELD)
#undef CORVANE_ITEM_FROM_ROW
  return m;
}

ClipboardItemEntry ClipboardDatabase::modelToCompanion(const ClipboardItemModel& m) {
  return companionOf(m);
}

ClipboardItemEntry ClipboardDatabase::modelToCompanion(ClipboardItemModel&& m) {
  return companionOf(std::move(m));
}

}  // namespace corvane
