#include "corvane/features/clipboard/data/database/clipboard_database.h"

#include <algorithm>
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

const char* ClipboardDatabase::createOutboxTableSql() {
  return "CREATE TABLE IF NOT EXISTS \"clipboard_outbox_entries\" ("
         "\"operation_id\" TEXT NOT NULL, "
         "\"entity_id\" TEXT NOT NULL, "
         "\"user_id\" TEXT NOT NULL, "
         "\"operation_type\" TEXT NOT NULL, "
         "\"payload\" TEXT NULL, "
         "\"device_id\" TEXT NOT NULL, "
         "\"status\" TEXT NOT NULL DEFAULT 'pending', "
         "\"sent_at\" INTEGER NULL, "
         "\"retry_count\" INTEGER NOT NULL DEFAULT 0, "
         "\"last_error\" TEXT NULL, "
         "\"created_at\" INTEGER NOT NULL, "
         "PRIMARY KEY (\"operation_id\"));";
}

ClipboardDatabase::ClipboardDatabase(std::function<std::string()> applicationSupportDir,
                                     std::shared_ptr<foundation::Clock> clock)
    : clock_(std::move(clock)), db_([&]() {
        platform::sqlite::DatabaseOptions o;
        o.path = [dir = std::move(applicationSupportDir)]() {
          return dir() + "/" + ClipboardDatabase::kFileName;
        };
        o.schemaVersion = kSchemaVersion;
        o.migrate = migrate;
        o.prepare = createIndexes;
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

void ClipboardDatabase::upsertItemOn(Connection& c, const ClipboardItemEntry& row) {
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
      {row.id, row.content, row.contentHash, row.userId, std::int64_t{row.usageCount}, row.type,
       seconds(row.createdAt), seconds(row.updatedAt), optionalSeconds(row.deletedAt),
       std::int64_t{row.version}, row.syncStatus, optionalSeconds(row.lastUsedAt),
       nullable(row.htmlContent), nullable(row.imageBytes), nullable(row.filePath),
       platform::sqlite::boolean(row.isPinned), platform::sqlite::boolean(row.isSnippet),
       nullable(row.metadataJson)});
}

void ClipboardDatabase::deleteByIdOn(Connection& c, const std::string& id, const DateTime& now) {
  c.execute("UPDATE \"clipboard_item_entries\" SET \"deleted_at\" = ? WHERE \"id\" = ?;",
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
}

QCoro::Task<void> ClipboardDatabase::clearAll() {
  auto task = db_.write(
      {kItems}, [](Connection& c) { c.execute("DELETE FROM \"clipboard_item_entries\";"); });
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

QCoro::Task<void> ClipboardDatabase::upsertOutbox(ClipboardOutboxEntry row) {
  auto task = db_.write({kOutbox}, [row](Connection& c) {
    c.execute(
        "INSERT INTO \"clipboard_outbox_entries\" (\"operation_id\", \"entity_id\", \"user_id\", "
        "\"operation_type\", \"payload\", \"device_id\", \"sent_at\", \"retry_count\", "
        "\"last_error\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(\"operation_id\") DO UPDATE SET \"entity_id\" = excluded.\"entity_id\", "
        "\"user_id\" = excluded.\"user_id\", \"operation_type\" = excluded.\"operation_type\", "
        "\"payload\" = excluded.\"payload\", \"device_id\" = excluded.\"device_id\", "
        "\"sent_at\" = excluded.\"sent_at\", \"retry_count\" = excluded.\"retry_count\", "
        "\"last_error\" = excluded.\"last_error\", \"created_at\" = excluded.\"created_at\";",
        {row.operationId, row.entityId, row.userId, row.operationType, nullable(row.payload),
         row.deviceId, optionalSeconds(row.sentAt), std::int64_t{row.retryCount},
         nullable(row.lastError), seconds(row.createdAt)});
  });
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

ClipboardItemEntry ClipboardDatabase::modelToCompanion(const ClipboardItemModel& m) {
  ClipboardItemEntry e;
  e.id = m.id;
  e.content = m.content;
  e.contentHash = m.contentHash;
  e.userId = m.userId;
  e.usageCount = m.usageCount;
  e.type = enumName(m.type);
  e.createdAt = m.createdAt;
  e.updatedAt = m.updatedAt;
  e.deletedAt = m.deletedAt;
  e.version = m.version;
  e.syncStatus = enumName(m.syncStatus);
  e.lastUsedAt = m.lastUsedAt;
  e.htmlContent = m.htmlContent;
  if (m.imageBytes && !m.imageBytes->empty())
    e.imageBytes = foundation::base64Encode(*m.imageBytes);
  e.filePath = m.filePath;
  e.isPinned = m.isPinned;
  e.isSnippet = m.isSnippet;
  if (!m.metadata.empty()) e.metadataJson = m.metadata.dump();
  return e;
}

}  // namespace corvane
