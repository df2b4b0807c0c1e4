#include "corvane/features/clipboard/data/database/clipboard_database.h"

#include <algorithm>
#include <string>
#include <string_view>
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

constexpr const char* kSelectItems =
    "SELECT \"id\", \"content\", \"content_hash\", \"user_id\", \"usage_count\", \"type\", "
    "\"created_at\", \"updated_at\", \"deleted_at\", \"version\", \"sync_status\", "
    "\"last_modified_by_device_id\", \"last_used_at\", \"html_content\", \"image_bytes\", "
    "\"file_path\", \"is_pinned\", \"is_snippet\", \"metadata_json\" "
    "FROM \"clipboard_item_entries\" ";

DateTime localAt(std::int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, false); }

std::optional<DateTime> optionalTime(const RowView& r, int i) {
  if (r.isNull(i)) return std::nullopt;
  return localAt(r.getInt(i));
}

Value seconds(const DateTime& t) { return Value(t.secondsSinceEpoch()); }

Value optionalSeconds(const std::optional<DateTime>& t) { return t ? seconds(*t) : Value(nullptr); }

ClipboardItemEntry readItem(const RowView& r) {
  ClipboardItemEntry e;
  e.id = r.getText(0);
  e.content = r.getText(1);
  e.contentHash = r.getText(2);
  e.userId = r.getText(3);
  e.usageCount = static_cast<int>(r.getInt(4));
  e.type = r.getText(5);
  e.createdAt = localAt(r.getInt(6));
  e.updatedAt = localAt(r.getInt(7));
  e.deletedAt = optionalTime(r, 8);
  e.version = static_cast<int>(r.getInt(9));
  e.syncStatus = r.getText(10);
  e.lastModifiedByDeviceId = r.getOptionalText(11);
  e.lastUsedAt = optionalTime(r, 12);
  e.htmlContent = r.getOptionalText(13);
  e.imageBytes = r.getOptionalText(14);
  e.filePath = r.getOptionalText(15);
  e.isPinned = r.getInt(16) != 0;
  e.isSnippet = r.getInt(17) != 0;
  e.metadataJson = r.getOptionalText(18);
  return e;
}

std::vector<std::int64_t> selectRowids(Connection& c, const std::string& whereOrderLimit,
                                       const platform::sqlite::Params& params) {
  std::vector<std::int64_t> rowids;
  c.forEachRow("SELECT rowid FROM \"clipboard_item_entries\" " + whereOrderLimit, params,
               [&](const RowView& r) { rowids.push_back(r.getInt(0)); });
  return rowids;
}

std::optional<ClipboardItemModel> selectByRowid(Connection& c, std::int64_t rowid) {
  std::optional<ClipboardItemModel> out;
  c.forEachRow(std::string(kSelectItems) + "WHERE rowid = ?;", {rowid},
               [&](const RowView& r) { out = ClipboardDatabase::entryToModel(readItem(r)); });
  return out;
}

// Sorting whole rows (1 KB texts, 50 KB images) costs far more than sorting
// their rowids and then reading each row by rowid.
std::vector<ClipboardItemModel> selectOrdered(Connection& c, const std::string& whereOrderLimit,
                                              const platform::sqlite::Params& params) {
  std::vector<ClipboardItemModel> out;
  for (const std::int64_t rowid : selectRowids(c, whereOrderLimit, params))
    if (auto model = selectByRowid(c, rowid)) out.push_back(std::move(*model));
  return out;
}

constexpr const char* kLiveNewestFirst =
    "WHERE \"deleted_at\" IS NULL ORDER BY \"created_at\" DESC";

std::optional<ClipboardItemModel> selectFirst(Connection& c, const std::string& whereOrderLimit,
                                              const platform::sqlite::Params& params) {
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

void migrate(Connection& c, int from, int) {
  if (from == 0) {
    c.execute(ClipboardDatabase::createItemsTableSql());
    c.execute(ClipboardDatabase::createOutboxTableSql());
  } else if (from == 1) {
    c.execute(ClipboardDatabase::createOutboxTableSql());
  }
}

}  // namespace

const char* ClipboardDatabase::createItemsTableSql() {
  return "CREATE TABLE IF NOT EXISTS \"clipboard_item_entries\" ("
         "\"id\" TEXT NOT NULL, "
         "\"content\" TEXT NOT NULL, "
         "\"content_hash\" TEXT NOT NULL, "
         "\"user_id\" TEXT NOT NULL, "
         "\"usage_count\" INTEGER NOT NULL DEFAULT 0, "
         "\"type\" TEXT NOT NULL, "
         "\"created_at\" INTEGER NOT NULL, "
         "\"updated_at\" INTEGER NOT NULL, "
         "\"deleted_at\" INTEGER NULL, "
         "\"version\" INTEGER NOT NULL DEFAULT 0, "
         "\"sync_status\" TEXT NOT NULL DEFAULT 'clean', "
         "\"last_modified_by_device_id\" TEXT NULL, "
         "\"last_used_at\" INTEGER NULL, "
         "\"html_content\" TEXT NULL, "
         "\"image_bytes\" TEXT NULL, "
         "\"file_path\" TEXT NULL, "
         "\"is_pinned\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_pinned\" IN (0, 1)), "
         "\"is_snippet\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_snippet\" IN (0, 1)), "
         "\"metadata_json\" TEXT NULL, "
         "PRIMARY KEY (\"id\"));";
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
    const ClipboardOutboxEntry row;
    std::string out = "CREATE TABLE IF NOT EXISTS \"clipboard_outbox_entries\" (";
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
          return dir() + "/" + ClipboardDatabase::kFileName;
        };
        o.schemaVersion = kSchemaVersion;
        o.migrate = migrate;
        o.prepare = createIndexes;
        if (health) health->watch(o, kFileName);
        return o;
      }()) {}

std::vector<std::int64_t> ClipboardDatabase::liveRowids(Connection& c, std::optional<int> limit) {
  if (!limit) return selectRowids(c, std::string(kLiveNewestFirst) + ";", {});
  // SQLite reads a negative LIMIT as none at all.
  std::vector<std::int64_t> rowids = selectRowids(c, std::string(kLiveNewestFirst) + " LIMIT ?;",
                                                  {std::int64_t{std::max(*limit, 0)}});
  if (*limit <= 0 || rowids.size() < static_cast<std::size_t>(*limit)) return rowids;
  // Pinned rows never drop out of sight: those older than the newest rows follow them.
  const std::vector<std::int64_t> pinned = selectRowids(
      c, "WHERE \"deleted_at\" IS NULL AND \"is_pinned\" = 1 ORDER BY \"created_at\" DESC;", {});
  if (pinned.empty()) return rowids;
  std::unordered_set<std::int64_t> beyond(pinned.begin(), pinned.end());
  for (const std::int64_t rowid : rowids) beyond.erase(rowid);
  for (const std::int64_t rowid : pinned)
    if (beyond.count(rowid)) rowids.push_back(rowid);
  return rowids;
}

ClipboardItemModel ClipboardDatabase::readRow(Connection& c, std::int64_t rowid) {
  auto model = selectByRowid(c, rowid);
  // The rowid was listed in the same job: only a bug could lose the row.
  if (!model)
    throw foundation::Exception("clipboard_item_entries row " + std::to_string(rowid) +
                                " vanished while it was read");
  return std::move(*model);
}

namespace {
// The row an insert of upsertItemOn added, from the values it bound (in their order); the one
// column it leaves out, last_modified_by_device_id, is NULL in a new row.
ClipboardItemEntry insertedEntry(platform::sqlite::Params&& v) {
  const auto text = [&](std::size_t i) { return std::get<std::string>(std::move(v.at(i))); };
  const auto isNull = [&](std::size_t i) {
    return std::holds_alternative<std::nullptr_t>(v.at(i));
  };
  const auto optionalText = [&](std::size_t i) {
    return isNull(i) ? std::nullopt : std::optional<std::string>(text(i));
  };
  const auto integer = [&](std::size_t i) { return std::get<std::int64_t>(v.at(i)); };
  const auto optionalAt = [&](std::size_t i) {
    return isNull(i) ? std::nullopt : std::optional<DateTime>(localAt(integer(i)));
  };
  ClipboardItemEntry e;
  e.id = text(0);
  e.content = text(1);
  e.contentHash = text(2);
  e.userId = text(3);
  e.usageCount = static_cast<int>(integer(4));
  e.type = text(5);
  e.createdAt = localAt(integer(6));
  e.updatedAt = localAt(integer(7));
  e.deletedAt = optionalAt(8);
  e.version = static_cast<int>(integer(9));
  e.syncStatus = text(10);
  e.lastUsedAt = optionalAt(11);
  e.htmlContent = optionalText(12);
  e.imageBytes = optionalText(13);
  e.filePath = optionalText(14);
  e.isPinned = integer(15) != 0;
  e.isSnippet = integer(16) != 0;
  e.metadataJson = optionalText(17);
  return e;
}
}  // namespace

ClipboardItemModel ClipboardDatabase::liveRow(Connection& c, std::int64_t rowid) {
  auto inserted = c.takeInserted(kItems, rowid);
  if (!inserted) return readRow(c, rowid);
  return entryToModel(insertedEntry(std::move(*inserted)));
}

std::vector<ClipboardItemModel> ClipboardDatabase::selectLive(Connection& c,
                                                              std::optional<int> limit) {
  std::vector<ClipboardItemModel> out;
  for (const std::int64_t rowid : liveRowids(c, limit)) out.push_back(readRow(c, rowid));
  return out;
}

foundation::Stream<ClipboardItemModels> ClipboardDatabase::watchAllEntries(int limit) {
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
  auto task = db_.read([](Connection& c) { return selectLive(c, std::nullopt); });
  auto rows = co_await std::move(task);
  co_return rows;
}

int ClipboardDatabase::countLiveOn(Connection& c) {
  return static_cast<int>(
      c.queryInt("SELECT COUNT(*) FROM \"clipboard_item_entries\" WHERE \"deleted_at\" IS NULL;")
          .value_or(0));
}

std::optional<ClipboardItemModel> ClipboardDatabase::liveByContentHashOn(
    Connection& c, const std::string& contentHash, const std::optional<std::string>& preferredId) {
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
  return selectFirst(c,
                     "WHERE \"deleted_at\" IS NULL "
                     "ORDER BY \"is_pinned\" ASC, \"created_at\" ASC, rowid ASC LIMIT 1;",
                     {});
}

std::vector<std::string> ClipboardDatabase::oldestUnpinnedIdsOn(Connection& c, int limit) {
  std::vector<std::string> ids;
  if (limit <= 0) return ids;
  c.forEachRow(
      "SELECT \"id\" FROM \"clipboard_item_entries\" WHERE \"deleted_at\" IS NULL AND "
      "\"is_pinned\" = 0 ORDER BY \"created_at\" ASC, rowid ASC LIMIT ?;",
      {std::int64_t{limit}}, [&](const RowView& r) { ids.push_back(r.getText(0)); });
  return ids;
}

int ClipboardDatabase::countLiveCreatedSinceOn(Connection& c, const DateTime& since,
                                               const std::string& excludingId) {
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
Value movedNullable(std::optional<std::string>& v) {
  return v ? Value(std::move(*v)) : Value(nullptr);
}
}  // namespace

void ClipboardDatabase::upsertItemOn(Connection& c, const ClipboardItemEntry& row) {
  upsertItemOn(c, ClipboardItemEntry(row));
}

void ClipboardDatabase::upsertItemOn(Connection& c, ClipboardItemEntry&& row) {
  platform::sqlite::Params params;
  params.reserve(18);
  params.emplace_back(std::move(row.id));
  params.emplace_back(std::move(row.content));
  params.emplace_back(std::move(row.contentHash));
  params.emplace_back(std::move(row.userId));
  params.emplace_back(std::int64_t{row.usageCount});
  params.emplace_back(std::move(row.type));
  params.push_back(seconds(row.createdAt));
  params.push_back(seconds(row.updatedAt));
  params.push_back(optionalSeconds(row.deletedAt));
  params.emplace_back(std::int64_t{row.version});
  params.emplace_back(std::move(row.syncStatus));
  params.push_back(optionalSeconds(row.lastUsedAt));
  params.push_back(movedNullable(row.htmlContent));
  params.push_back(movedNullable(row.imageBytes));
  params.push_back(movedNullable(row.filePath));
  params.push_back(platform::sqlite::boolean(row.isPinned));
  params.push_back(platform::sqlite::boolean(row.isSnippet));
  params.push_back(movedNullable(row.metadataJson));
  c.execute(
      "INSERT INTO \"clipboard_item_entries\" (\"id\", \"content\", \"content_hash\", "
      "\"user_id\", \"usage_count\", \"type\", \"created_at\", \"updated_at\", \"deleted_at\", "
      "\"version\", \"sync_status\", \"last_used_at\", \"html_content\", \"image_bytes\", "
      "\"file_path\", \"is_pinned\", \"is_snippet\", \"metadata_json\") "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(\"id\") DO UPDATE SET \"content\" = excluded.\"content\", "
      "\"content_hash\" = excluded.\"content_hash\", \"user_id\" = excluded.\"user_id\", "
      "\"usage_count\" = excluded.\"usage_count\", \"type\" = excluded.\"type\", "
      "\"created_at\" = excluded.\"created_at\", \"updated_at\" = excluded.\"updated_at\", "
      "\"deleted_at\" = excluded.\"deleted_at\", \"version\" = excluded.\"version\", "
      "\"sync_status\" = excluded.\"sync_status\", \"last_used_at\" = excluded.\"last_used_at\", "
      "\"html_content\" = excluded.\"html_content\", \"image_bytes\" = excluded.\"image_bytes\", "
      "\"file_path\" = excluded.\"file_path\", \"is_pinned\" = excluded.\"is_pinned\", "
      "\"is_snippet\" = excluded.\"is_snippet\", \"metadata_json\" = excluded.\"metadata_json\";",
      params);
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
  auto task = db_.write({kItems}, [row](Connection& c) { upsertItemOn(c, row); });
  co_await std::move(task);
}

QCoro::Task<void> ClipboardDatabase::deleteById(std::string id) {
  const DateTime now = clock_->now().toUtc();
  auto task = db_.write({kItems}, [id, now](Connection& c) { deleteByIdOn(c, id, now); });
  co_await std::move(task);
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
  auto task = db_.write({}, [](Connection& c) { c.checkpoint(); });
  co_await std::move(task);
}

QCoro::Task<std::vector<ClipboardItemModel>> ClipboardDatabase::getPotentiallyExpiredItems(
    DateTime cutoff) {
  auto task = db_.read([cutoff](Connection& c) {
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

Value outboxBound(const std::string& v) { return v; }
Value outboxBound(const std::optional<std::string>& v) { return nullable(v); }
Value outboxBound(int v) { return std::int64_t{v}; }
Value outboxBound(const DateTime& t) { return seconds(t); }
Value outboxBound(const std::optional<DateTime>& t) { return optionalSeconds(t); }

// Every column but the status, which a new row takes from the column default and an update
// keeps; the key is not updated.
void upsertOutboxOn(Connection& c, const ClipboardOutboxEntry& row) {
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
  auto task = db_.transaction({kItems}, std::move(fn));
  co_await std::move(task);
}

ClipboardItemModel ClipboardDatabase::entryToModel(const ClipboardItemEntry& e) {
  return entryToModel(ClipboardItemEntry(e));
}

ClipboardItemModel ClipboardDatabase::entryToModel(ClipboardItemEntry&& e) {
  ClipboardItemModel m;
  m.content = std::move(e.content);
  m.contentHash = std::move(e.contentHash);
  m.createdAt = e.createdAt;
  m.deletedAt = e.deletedAt;
  m.filePath = std::move(e.filePath);
  m.htmlContent = std::move(e.htmlContent);
  m.id = std::move(e.id);
  if (e.imageBytes && !e.imageBytes->empty()) {
    auto bytes = foundation::base64Decode(*e.imageBytes);
    if (!bytes)
      throw foundation::Exception("clipboard_item_entries.image_bytes of " + e.id +
                                  " is not valid Base64");
    m.imageBytes = std::move(*bytes);
  } else {
    m.imageBytes = foundation::Bytes();
  }
  m.isPinned = e.isPinned;
  m.isSnippet = e.isSnippet;
  m.lastUsedAt = e.lastUsedAt;
  if (e.metadataJson) {
    Json meta = Json::parse(*e.metadataJson);
    if (!meta.is_object())
      throw foundation::Exception("clipboard_item_entries.metadata_json of " + e.id +
                                  " is not a JSON object");
    m.metadata = std::move(meta);
  }
  m.syncStatus = enumFromName<SyncStatusModel>(e.syncStatus).value_or(SyncStatusModel::unknown);
  m.version = e.version;
  m.type = enumFromName<ClipboardItemTypeModel>(e.type).value_or(ClipboardItemTypeModel::unknown);
  m.updatedAt = e.updatedAt;
  m.usageCount = e.usageCount;
  m.userId = std::move(e.userId);
  return m;
}

namespace {
// Its texts moved out of a model given as an rvalue, else copied.
template <typename Model>
ClipboardItemEntry companionOf(Model&& m) {
  ClipboardItemEntry e;
  e.id = std::forward<Model>(m).id;
  e.content = std::forward<Model>(m).content;
  e.contentHash = std::forward<Model>(m).contentHash;
  e.userId = std::forward<Model>(m).userId;
  e.usageCount = m.usageCount;
  e.type = enumName(m.type);
  e.createdAt = m.createdAt;
  e.updatedAt = m.updatedAt;
  e.deletedAt = m.deletedAt;
  e.version = m.version;
  e.syncStatus = enumName(m.syncStatus);
  e.lastUsedAt = m.lastUsedAt;
  e.htmlContent = std::forward<Model>(m).htmlContent;
  if (m.imageBytes && !m.imageBytes->empty())
    e.imageBytes = foundation::base64Encode(*m.imageBytes);
  e.filePath = std::forward<Model>(m).filePath;
  e.isPinned = m.isPinned;
  e.isSnippet = m.isSnippet;
  if (!m.metadata.empty()) e.metadataJson = m.metadata.dump();
  return e;
}
}  // namespace

ClipboardItemEntry ClipboardDatabase::modelToCompanion(const ClipboardItemModel& m) {
  return companionOf(m);
}

ClipboardItemEntry ClipboardDatabase::modelToCompanion(ClipboardItemModel&& m) {
  return companionOf(std::move(m));
}

}  // namespace corvane
