/*
 * Stores one settings row per user id in SQLite. The column list, the CREATE TABLE text, the row
 * reads and the upsert binds are all generated from CORVANE_USER_SETTINGS_FIELDS, each field
 * placed at its columnAt index so that they line up. Queries go through the read, write, watch and
 * transaction calls of platform::sqlite::Database; writes name the table so that watches run
 * again. entryToModel and modelToCompanion convert between the row and the model, where shortcuts
 * and applications are JSON texts.
 */
#include "corvane/features/settings/data/database/settings_database.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/errors/exception.h"
#include "foundation/json/json.h"

namespace corvane {

namespace {

using foundation::DateTime;
using foundation::Json;
using platform::sqlite::Connection;
using platform::sqlite::RowView;
using platform::sqlite::Value;

// The encodings of no applications and no shortcuts, also the columns' defaults.
constexpr const char* kNoApps = "[]";
constexpr const char* kNoShortcuts = "{}";

DateTime localAt(std::int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, false); }

// The pieces of the fields, gathered in the table's column order.
using InColumnOrder = std::array<std::string, kUserSettingsFieldCount>;

std::string joined(const InColumnOrder& pieces, const char* separator) {
  std::string out;
  // The separator goes only between pieces: {"a","b","c"} with ", " gives "a, b, c".
  for (std::size_t i = 0; i < pieces.size(); ++i) out += (i > 0 ? separator : "") + pieces[i];
  return out;
}

std::string quoted(const char* name) { return std::string("\"") + name + "\""; }

// "\"user_id\", \"theme\", ..."
const std::string& columnList() {
  // Built once on first use and kept; the macro writes each quoted key at its column place.
  static const std::string list = [] {
    InColumnOrder names;
#define CORVANE_SETTINGS_NAME(member, kind, key, fallback, change, jsonAt, columnAt) \
  names[columnAt] = quoted(key);
    CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_NAME)
#undef CORVANE_SETTINGS_NAME
    return joined(names, ", ");
  }();
  return list;
}

// How each type of column is read at place i of a row.
void readColumn(const RowView& r, int i, std::string& out) { out = r.getText(i); }
void readColumn(const RowView& r, int i, bool& out) { out = r.getInt(i) != 0; }
void readColumn(const RowView& r, int i, int& out) { out = static_cast<int>(r.getInt(i)); }
void readColumn(const RowView& r, int i, DateTime& out) { out = localAt(r.getInt(i)); }
void readColumn(const RowView& r, int i, std::optional<int>& out) {
  // A NULL column leaves the optional as it was, empty in a fresh entry; the same holds for the
  // time overload below.
  if (auto d = r.getOptionalInt(i)) out = static_cast<int>(*d);
}
void readColumn(const RowView& r, int i, std::optional<DateTime>& out) {
  if (auto t = r.getOptionalInt(i)) out = localAt(*t);
}

// How each type of column is bound: times as whole seconds.
Value bound(const std::string& v) { return v; }
Value bound(bool v) { return platform::sqlite::boolean(v); }
Value bound(int v) { return std::int64_t{v}; }
Value bound(const DateTime& t) { return Value(t.secondsSinceEpoch()); }
template <typename T>
Value bound(const std::optional<T>& v) {
  // An empty optional binds SQL NULL, which only the NULL-able count and time columns accept.
  return v ? bound(*v) : Value(nullptr);
}

UserSettingsEntry readEntry(const RowView& r) {
  UserSettingsEntry e;
#define CORVANE_SETTINGS_READ(member, kind, key, fallback, change, jsonAt, columnAt) \
  readColumn(r, columnAt, e.member);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_READ)
#undef CORVANE_SETTINGS_READ
  return e;
}

std::optional<UserSettingsEntry> selectByUserId(Connection& c, const std::string& userId) {
  std::optional<UserSettingsEntry> out;
  // user_id is the primary key, so at most one row matches, and out stays empty when none does.
  c.forEachRow("SELECT " + columnList() + " FROM \"user_settings_entries\" WHERE \"user_id\" = ?;",
               {userId}, [&](const RowView& r) { out = readEntry(r); });
  return out;
}

void migrate(Connection& c, int from, int to) {
  // Only a new file, version 0, is set up, by creating the table; any other starting version
  // throws.
  if (from != 0)
    throw foundation::Exception("settings_db.sqlite: cannot migrate schema version " +
                                std::to_string(from) + " to " + std::to_string(to));
  c.execute(SettingsDatabase::createTableSql());
}

// How each kind of field is declared in the table; the fallback is the column's default.
std::string textColumn(const std::string& name, const std::string& value) {
  return quoted(name.c_str()) + " TEXT NOT NULL DEFAULT '" + value + "'";
}
std::string columnId(const char* name, const std::string&) {
  // The id column has no default, so every insert must give its user.
  return quoted(name) + " TEXT NOT NULL";
}
std::string columnText(const char* name, const std::string& fallback) {
  return textColumn(name, fallback);
}
// The applications and shortcuts columns default to the empty JSON array and object, whatever the
// field's own fallback is.
std::string columnApps(const char* name, const std::string&) { return textColumn(name, kNoApps); }
std::string columnShortcuts(const char* name, const std::string&) {
  return textColumn(name, kNoShortcuts);
}
std::string columnCount(const char* name, int fallback) {
  return quoted(name) + " INTEGER NOT NULL DEFAULT " + std::to_string(fallback);
}
// Holds 0 or 1 and nothing else.
std::string columnFlag(const char* name, bool fallback) {
  // A true fallback gives "x" INTEGER NOT NULL DEFAULT 1 CHECK ("x" IN (0, 1)).
  return quoted(name) + " INTEGER NOT NULL DEFAULT " + (fallback ? "1" : "0") + " CHECK (" +
         quoted(name) + " IN (0, 1))";
}
std::string columnTime(const char* name, const DateTime&) {
  return quoted(name) + " INTEGER NOT NULL";
}
std::string columnMaybeCount(const char* name, const std::optional<int>&) {
  return quoted(name) + " INTEGER NULL";
}
std::string columnMaybeTime(const char* name, const std::optional<DateTime>&) {
  return quoted(name) + " INTEGER NULL";
}

}  // namespace

std::string UserSettingsEntry::toString() const {
  InColumnOrder pieces;
#define CORVANE_SETTINGS_TEXT(member, kind, key, fallback, change, jsonAt, columnAt) \
  pieces[columnAt] = #member ": " + settingsValueText(member);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_TEXT)
#undef CORVANE_SETTINGS_TEXT
  return "UserSettingsEntry(" + joined(pieces, ", ") + ")";
}

const char* SettingsDatabase::createTableSql() {
  static const std::string sql = [] {
    using D = SettingsDefaults;
    InColumnOrder columns;
#define CORVANE_SETTINGS_COLUMN(member, kind, key, fallback, change, jsonAt, columnAt) \
  columns[columnAt] = column##kind(key, fallback);
    CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_COLUMN)
#undef CORVANE_SETTINGS_COLUMN
    return "CREATE TABLE IF NOT EXISTS \"user_settings_entries\" (" + joined(columns, ", ") +
           ", PRIMARY KEY (\"user_id\"));";
  }();
  // The static string outlives every call, so the returned pointer stays valid.
  return sql.c_str();
}

SettingsDatabase::SettingsDatabase(std::function<std::string()> applicationSupportDir,
                                   std::shared_ptr<StorageHealthCubit> health)
    : db_([&]() {
        platform::sqlite::DatabaseOptions o;
        // The folder function moves into the path function and runs only when the database asks
        // for the path.
        o.path = [dir = std::move(applicationSupportDir)]() {
          return dir() + "/" + SettingsDatabase::kFileName;
        };
        o.schemaVersion = kSchemaVersion;
        o.migrate = migrate;
        // The options are passed to the health cubit before they are handed to the database.
        if (health) health->watch(o, kFileName);
        return o;
      }()) {}

QCoro::Task<std::optional<UserSettingsEntry>> SettingsDatabase::getSettingsByUserId(
    std::string userId) {
  // The id is captured by value for the worker.
  auto task = db_.read([userId](Connection& c) { return selectByUserId(c, userId); });
  auto row = co_await std::move(task);
  co_return row;
}

foundation::Stream<std::optional<UserSettingsEntry>> SettingsDatabase::watchSettingsByUserId(
    std::string userId) {
  // Naming the table ties the watch to writes that name it, so each upsert runs the select again.
  return db_.watch({kTable}, [userId](Connection& c) { return selectByUserId(c, userId); });
}

void SettingsDatabase::upsertSettingsOn(Connection& c, const UserSettingsEntriesCompanion& row) {
  static const std::string sql = [] {
    InColumnOrder marks, updates;
#define CORVANE_SETTINGS_UPSERT(member, kind, key, fallback, change, jsonAt, columnAt) \
  marks[columnAt] = "?";                                                               \
  if (std::string_view(#kind) != "Id")                                                 \
    updates[columnAt] = quoted(key) + " = excluded." + quoted(key);
    CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_UPSERT)
#undef CORVANE_SETTINGS_UPSERT
    std::string set;
    // Joins the non-empty updates, skipping the Id's empty slot, into "\"theme\" =
    // excluded.\"theme\", ...".
    for (const auto& u : updates)
      if (!u.empty()) set += (set.empty() ? "" : ", ") + u;
    return "INSERT INTO \"user_settings_entries\" (" + columnList() + ") VALUES (" +
           joined(marks, ", ") + ") ON CONFLICT(\"user_id\") DO UPDATE SET " + set + ";";
  }();
  // Values go in by columnAt, the same order as the column list and the placeholders.
  std::vector<Value> values(kUserSettingsFieldCount);
#define CORVANE_SETTINGS_BIND(member, kind, key, fallback, change, jsonAt, columnAt) \
  values[columnAt] = bound(row.member);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_BIND)
#undef CORVANE_SETTINGS_BIND
  c.execute(sql, values);
}

QCoro::Task<void> SettingsDatabase::upsertSettings(UserSettingsEntriesCompanion row) {
  // row is captured by value because the lambda runs later on the worker.
  auto task = db_.write({kTable}, [row](Connection& c) { upsertSettingsOn(c, row); });
  co_await std::move(task);
}

QCoro::Task<void> SettingsDatabase::transaction(std::function<void(Connection&)> fn) {
  auto task = db_.transaction({kTable}, std::move(fn));
  co_await std::move(task);
}

namespace {

// Between the model's and the row's field types: the applications and the shortcuts are
// JSON texts in the row; the rest is the same.
template <typename T>
void fromRow(const T& stored, T& out, const char*) {
  out = stored;
}
void fromRow(const std::string& stored, std::map<std::string, std::string>& out,
             const char* column) {
  // An empty text leaves the map empty instead of failing to parse.
  if (stored.empty()) return;
  const Json shortcuts = Json::parse(stored);
  if (!shortcuts.is_object())
    throw foundation::Exception(std::string("user_settings_entries.") + column +
                                " is not a JSON object");
  for (const auto& [k, v] : shortcuts.items())
    out[k] = v.is_string() ? v.get<std::string>() : v.dump();
}
// Entries that are not objects are skipped.
void fromRow(const std::string& stored, std::vector<SourceAppModel>& out, const char* column) {
  // An empty text leaves the list empty; any other text must parse as a JSON array or this throws.
  if (stored.empty()) return;
  const Json apps = Json::parse(stored);
  if (!apps.is_array())
    throw foundation::Exception(std::string("user_settings_entries.") + column +
                                " is not a JSON array");
  for (const auto& app : apps)
    if (app.is_object()) out.push_back(SourceAppModel::fromJson(app));
}

template <typename T>
const T& toRow(const T& v) {
  return v;
}
std::string toRow(const std::map<std::string, std::string>& shortcuts) {
  // An empty map writes the column's default text.
  if (shortcuts.empty()) return kNoShortcuts;
  Json j = Json::object();
  for (const auto& [k, v] : shortcuts) j[k] = v;
  return j.dump();
}
std::string toRow(const std::vector<SourceAppModel>& apps) {
  // An empty list writes the column's default text.
  if (apps.empty()) return kNoApps;
  Json j = Json::array();
  for (const auto& app : apps) j.push_back(app.toJson());
  return j.dump();
}

}  // namespace

UserSettingsModel SettingsDatabase::entryToModel(const UserSettingsEntry& e) {
  UserSettingsModel m;
// Each field goes through the fromRow overload that fits its model type; the key names the column
// in error messages.
#define CORVANE_SETTINGS_FROM_ROW(member, kind, key, ...) fromRow(e.member, m.member, key);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_FROM_ROW)
#undef CORVANE_SETTINGS_FROM_ROW
  return m;
}

UserSettingsEntriesCompanion SettingsDatabase::modelToCompanion(const UserSettingsModel& m) {
  UserSettingsEntriesCompanion row;
// toRow turns the shortcuts and applications into JSON text and passes every other field through
// unchanged.
#define CORVANE_SETTINGS_TO_ROW(member, ...) row.member = toRow(m.member);
  CORVANE_USER_SETTINGS_FIELDS(CORVANE_SETTINGS_TO_ROW)
#undef CORVANE_SETTINGS_TO_ROW
  return row;
}

}  // namespace corvane
