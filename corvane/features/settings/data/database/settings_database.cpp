#include "corvane/features/settings/data/database/settings_database.h"

#include <string>

#include "foundation/errors/exception.h"
#include "foundation/json/json.h"

namespace corvane {

namespace {

using foundation::DateTime;
using foundation::Json;
using platform::sqlite::Connection;
using platform::sqlite::RowView;
using platform::sqlite::Value;

constexpr const char* kColumns =
    "\"user_id\", \"theme\", \"shortcuts\", \"auto_sync\", \"excluded_apps\", "
    "\"incognito_mode\", \"sync_interval_minutes\", \"max_history_items\", \"retention_days\", "
    "\"show_source_app\", \"preview_images\", \"preview_links\", \"created_at\", \"updated_at\", "
    "\"incognito_session_duration_minutes\", \"incognito_session_end_time\"";

DateTime localAt(std::int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, false); }

UserSettingsEntry readEntry(const RowView& r) {
  UserSettingsEntry e;
  e.userId = r.getText(0);
  e.theme = r.getText(1);
  e.shortcuts = r.getText(2);
  e.autoSync = r.getInt(3) != 0;
  e.excludedApps = r.getText(4);
  e.incognitoMode = r.getInt(5) != 0;
  e.syncIntervalMinutes = static_cast<int>(r.getInt(6));
  e.maxHistoryItems = static_cast<int>(r.getInt(7));
  e.retentionDays = static_cast<int>(r.getInt(8));
  e.showSourceApp = r.getInt(9) != 0;
  e.previewImages = r.getInt(10) != 0;
  e.previewLinks = r.getInt(11) != 0;
  e.createdAt = localAt(r.getInt(12));
  e.updatedAt = localAt(r.getInt(13));
  if (auto d = r.getOptionalInt(14)) e.incognitoSessionDurationMinutes = static_cast<int>(*d);
  if (auto t = r.getOptionalInt(15)) e.incognitoSessionEndTime = localAt(*t);
  return e;
}

std::optional<UserSettingsEntry> selectByUserId(Connection& c, const std::string& userId) {
  std::optional<UserSettingsEntry> out;
  c.forEachRow(
      std::string("SELECT ") + kColumns + " FROM \"user_settings_entries\" WHERE \"user_id\" = ?;",
      {userId}, [&](const RowView& r) { out = readEntry(r); });
  return out;
}

void migrate(Connection& c, int from, int to) {
  if (from != 0)
    throw foundation::Exception("settings_db.sqlite: cannot migrate schema version " +
                                std::to_string(from) + " to " + std::to_string(to));
  c.execute(SettingsDatabase::createTableSql());
}

std::string boolText(bool v) { return v ? "true" : "false"; }

std::string optionalText(const std::optional<int>& v) { return v ? std::to_string(*v) : "null"; }

}  // namespace

std::string UserSettingsEntry::toString() const {
  return "UserSettingsEntry(userId: " + userId + ", theme: " + theme + ", shortcuts: " + shortcuts +
         ", autoSync: " + boolText(autoSync) + ", excludedApps: " + excludedApps +
         ", incognitoMode: " + boolText(incognitoMode) +
         ", syncIntervalMinutes: " + std::to_string(syncIntervalMinutes) +
         ", maxHistoryItems: " + std::to_string(maxHistoryItems) +
         ", retentionDays: " + std::to_string(retentionDays) +
         ", showSourceApp: " + boolText(showSourceApp) +
         ", previewImages: " + boolText(previewImages) +
         ", previewLinks: " + boolText(previewLinks) +
         ", createdAt: " + createdAt.toIso8601String() +
         ", updatedAt: " + updatedAt.toIso8601String() +
         ", incognitoSessionDurationMinutes: " + optionalText(incognitoSessionDurationMinutes) +
         ", incognitoSessionEndTime: " +
         (incognitoSessionEndTime ? incognitoSessionEndTime->toIso8601String() : "null") + ")";
}

namespace {

std::string textColumn(const std::string& name, const std::string& value) {
  return "\"" + name + "\" TEXT NOT NULL DEFAULT '" + value + "', ";
}

std::string numberColumn(const std::string& name, int value) {
  return "\"" + name + "\" INTEGER NOT NULL DEFAULT " + std::to_string(value) + ", ";
}

// Holds 0 or 1 and nothing else.
std::string flagColumn(const std::string& name, bool value) {
  return "\"" + name + "\" INTEGER NOT NULL DEFAULT " + (value ? "1" : "0") + " CHECK (\"" + name +
         "\" IN (0, 1)), ";
}

}  // namespace

const char* SettingsDatabase::createTableSql() {
  using D = SettingsDefaults;
  static const std::string sql =
      "CREATE TABLE IF NOT EXISTS \"user_settings_entries\" (\"user_id\" TEXT NOT NULL, " +
      textColumn("theme", D::kTheme) + textColumn("shortcuts", "{}") +
      flagColumn("auto_sync", D::kAutoSync) + textColumn("excluded_apps", "[]") +
      flagColumn("incognito_mode", D::kIncognitoMode) +
      numberColumn("sync_interval_minutes", D::kSyncIntervalMinutes) +
      numberColumn("max_history_items", D::kMaxHistoryItems) +
      numberColumn("retention_days", D::kRetentionDays) +
      flagColumn("show_source_app", D::kShowSourceApp) +
      flagColumn("preview_images", D::kPreviewImages) +
      flagColumn("preview_links", D::kPreviewLinks) +
      "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, "
      "\"incognito_session_duration_minutes\" INTEGER NULL, "
      "\"incognito_session_end_time\" INTEGER NULL, PRIMARY KEY (\"user_id\"));";
  return sql.c_str();
}

SettingsDatabase::SettingsDatabase(std::function<std::string()> applicationSupportDir,
                                   std::shared_ptr<StorageHealthCubit> health)
    : db_([&]() {
        platform::sqlite::DatabaseOptions o;
        o.path = [dir = std::move(applicationSupportDir)]() {
          return dir() + "/" + SettingsDatabase::kFileName;
        };
        o.schemaVersion = kSchemaVersion;
        o.migrate = migrate;
        if (health) health->watch(o, kFileName);
        return o;
      }()) {}

QCoro::Task<std::optional<UserSettingsEntry>> SettingsDatabase::getSettingsByUserId(
    std::string userId) {
  auto task = db_.read([userId](Connection& c) { return selectByUserId(c, userId); });
  auto row = co_await std::move(task);
  co_return row;
}

foundation::Stream<std::optional<UserSettingsEntry>> SettingsDatabase::watchSettingsByUserId(
    std::string userId) {
  return db_.watch({kTable}, [userId](Connection& c) { return selectByUserId(c, userId); });
}

void SettingsDatabase::upsertSettingsOn(Connection& c, const UserSettingsEntriesCompanion& row) {
  auto seconds = [](const DateTime& t) { return Value(t.secondsSinceEpoch()); };
  c.execute(
      std::string("INSERT INTO \"user_settings_entries\" (") + kColumns +
          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
          "ON CONFLICT(\"user_id\") DO UPDATE SET \"theme\" = excluded.\"theme\", "
          "\"shortcuts\" = excluded.\"shortcuts\", \"auto_sync\" = excluded.\"auto_sync\", "
          "\"excluded_apps\" = excluded.\"excluded_apps\", "
          "\"incognito_mode\" = excluded.\"incognito_mode\", "
          "\"sync_interval_minutes\" = excluded.\"sync_interval_minutes\", "
          "\"max_history_items\" = excluded.\"max_history_items\", "
          "\"retention_days\" = excluded.\"retention_days\", "
          "\"show_source_app\" = excluded.\"show_source_app\", "
          "\"preview_images\" = excluded.\"preview_images\", "
          "\"preview_links\" = excluded.\"preview_links\", "
          "\"created_at\" = excluded.\"created_at\", \"updated_at\" = excluded.\"updated_at\", "
          "\"incognito_session_duration_minutes\" = "
          "excluded.\"incognito_session_duration_minutes\", "
          "\"incognito_session_end_time\" = excluded.\"incognito_session_end_time\";",
      {row.userId, row.theme, row.shortcuts, platform::sqlite::boolean(row.autoSync),
       row.excludedApps, platform::sqlite::boolean(row.incognitoMode),
       std::int64_t{row.syncIntervalMinutes}, std::int64_t{row.maxHistoryItems},
       std::int64_t{row.retentionDays}, platform::sqlite::boolean(row.showSourceApp),
       platform::sqlite::boolean(row.previewImages), platform::sqlite::boolean(row.previewLinks),
       seconds(row.createdAt), seconds(row.updatedAt),
       row.incognitoSessionDurationMinutes
           ? Value(std::int64_t{*row.incognitoSessionDurationMinutes})
           : Value(nullptr),
       row.incognitoSessionEndTime ? seconds(*row.incognitoSessionEndTime) : Value(nullptr)});
}

QCoro::Task<void> SettingsDatabase::upsertSettings(UserSettingsEntriesCompanion row) {
  auto task = db_.write({kTable}, [row](Connection& c) { upsertSettingsOn(c, row); });
  co_await std::move(task);
}

QCoro::Task<void> SettingsDatabase::transaction(std::function<void(Connection&)> fn) {
  auto task = db_.transaction({kTable}, std::move(fn));
  co_await std::move(task);
}

UserSettingsModel SettingsDatabase::entryToModel(const UserSettingsEntry& e) {
  UserSettingsModel m;
  m.userId = e.userId;
  m.theme = e.theme;
  if (!e.shortcuts.empty()) {
    const Json shortcuts = Json::parse(e.shortcuts);
    if (!shortcuts.is_object())
      throw foundation::Exception("user_settings_entries.shortcuts is not a JSON object");
    for (const auto& [k, v] : shortcuts.items())
      m.shortcuts[k] = v.is_string() ? v.get<std::string>() : v.dump();
  }
  m.autoSync = e.autoSync;
  m.syncIntervalMinutes = e.syncIntervalMinutes;
  m.maxHistoryItems = e.maxHistoryItems;
  m.retentionDays = e.retentionDays;
  m.showSourceApp = e.showSourceApp;
  m.previewImages = e.previewImages;
  m.previewLinks = e.previewLinks;
  m.createdAt = e.createdAt;
  m.updatedAt = e.updatedAt;
  m.incognitoMode = e.incognitoMode;
  if (!e.excludedApps.empty()) {
    const Json apps = Json::parse(e.excludedApps);
    if (!apps.is_array())
      throw foundation::Exception("user_settings_entries.excluded_apps is not a JSON array");
    for (const auto& app : apps)
      if (app.is_object()) m.excludedApps.push_back(SourceAppModel::fromJson(app));
  }
  m.incognitoSessionDurationMinutes = e.incognitoSessionDurationMinutes;
  m.incognitoSessionEndTime = e.incognitoSessionEndTime;
  return m;
}

UserSettingsEntriesCompanion SettingsDatabase::modelToCompanion(const UserSettingsModel& m) {
  UserSettingsEntriesCompanion row;
  row.userId = m.userId;
  row.theme = m.theme;
  if (m.shortcuts.empty()) {
    row.shortcuts = "{}";
  } else {
    Json shortcuts = Json::object();
    for (const auto& [k, v] : m.shortcuts) shortcuts[k] = v;
    row.shortcuts = shortcuts.dump();
  }
  if (m.excludedApps.empty()) {
    row.excludedApps = "[]";
  } else {
    Json apps = Json::array();
    for (const auto& app : m.excludedApps) apps.push_back(app.toJson());
    row.excludedApps = apps.dump();
  }
  row.autoSync = m.autoSync;
  row.incognitoMode = m.incognitoMode;
  row.syncIntervalMinutes = m.syncIntervalMinutes;
  row.maxHistoryItems = m.maxHistoryItems;
  row.retentionDays = m.retentionDays;
  row.showSourceApp = m.showSourceApp;
  row.previewImages = m.previewImages;
  row.previewLinks = m.previewLinks;
  row.createdAt = m.createdAt;
  row.updatedAt = m.updatedAt.toUtc();
  row.incognitoSessionDurationMinutes = m.incognitoSessionDurationMinutes;
  row.incognitoSessionEndTime = m.incognitoSessionEndTime;
  return row;
}

}  // namespace corvane
