/*
 * Exercises the settings SQLite store through DriftSettingsLocalDataSource, and through a raw
 * Connection opened on the file it writes. Each test builds a Fixture whose temporary directory
 * backs a SettingsDatabase. It drives the data source with runUntilDone, then reopens the same
 * file to check the table definition, stored encodings and row counts. entryToModel is also tested
 * on its own for how it parses the JSON text columns. The last test plants a file at an unexpected
 * schema version and checks that the upsert fails and the failure is logged once with a stack
 * trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/features/settings/data/database/settings_database.h"
#include "corvane/features/settings/data/datasources/drift_settings_local_data_source.h"
#include "foundation/async/event_loop.h"
#include "foundation/log/log.h"
#include "platform/sqlite/connection.h"
#include "tests/fakes/capturing_log_sink.h"
#include "tests/support/task_outcome.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

using namespace corvane;
using foundation::DateTime;
using foundation::runUntilDone;
using platform::sqlite::Connection;
using platform::sqlite::RowView;

namespace {

// Members initialise in declaration order, so dir exists before db's path callback captures its
// path, and source is built after db and shares it.
struct Fixture {
  test_support::TempDir dir;
  std::shared_ptr<SettingsDatabase> db;
  DriftSettingsLocalDataSource source;

  // The database gets a callable returning a "support" subdirectory rather than a fixed path;
  // file() names the file expected inside it, which tests open directly.
  Fixture()
      : db(std::make_shared<SettingsDatabase>([p = dir.path()]() { return p + "/support"; })),
        source(db) {}
  // Tests open this path with their own Connection, so it must match the file name the database
  // creates.
  std::string file() const { return dir.path() + "/support/settings_db.sqlite"; }
};

// Both timestamps carry milliseconds (900 and 123) so tests can show that storage keeps only whole
// seconds.
UserSettingsModel model(const std::string& userId) {
  UserSettingsModel m;
  m.userId = userId;
  m.createdAt = DateTime::utc(2024, 6, 1, 12, 0, 0, 900);
  m.updatedAt = DateTime::utc(2024, 6, 2, 12, 0, 0, 123);
  return m;
}

}  // namespace

TEST(SettingsDatabase, TableMatchesTheSchema) {
  Fixture f;
  // The result is ignored; the call only makes the database open the file and create its table
  // before the raw Connection reads it.
  runUntilDone(f.source.getSettings("anonymous"));
  Connection c(f.file());
  struct Column {
    std::string name, type;
    bool notNull;
    std::string dflt;
    int pk;
    bool operator==(const Column&) const = default;
  };
  std::vector<Column> got;
  c.forEachRow("PRAGMA table_info(\"user_settings_entries\");", {}, [&](const RowView& r) {
    got.push_back({r.getText(1), r.getText(2), r.getInt(3) != 0, r.getText(4),
                   static_cast<int>(r.getInt(5))});
  });
  // Comparison is by index, so entries must follow declaration order. Only user_id is the key (pk
  // 1), and the two incognito session columns are the only nullable ones.
  const std::vector<Column> expected = {
      {"user_id", "TEXT", true, "", 1},
      {"theme", "TEXT", true, "'dark'", 0},
      {"shortcuts", "TEXT", true, "'{}'", 0},
      {"auto_sync", "INTEGER", true, "0", 0},
      {"excluded_apps", "TEXT", true, "'[]'", 0},
      {"incognito_mode", "INTEGER", true, "0", 0},
      {"sync_interval_minutes", "INTEGER", true, "60", 0},
      {"max_history_items", "INTEGER", true, "30", 0},
      {"retention_days", "INTEGER", true, "7", 0},
      {"show_source_app", "INTEGER", true, "1", 0},
      {"preview_images", "INTEGER", true, "1", 0},
      {"preview_links", "INTEGER", true, "1", 0},
      {"created_at", "INTEGER", true, "", 0},
      {"updated_at", "INTEGER", true, "", 0},
      {"incognito_session_duration_minutes", "INTEGER", false, "", 0},
      {"incognito_session_end_time", "INTEGER", false, "", 0},
  };
  ASSERT_EQ(got.size(), expected.size());
  // Streaming the name makes a failure report which column differs.
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == expected[i]) << got[i].name;
  // The file keeps the statement's text as it was written.
  std::string stored;
  c.forEachRow("SELECT sql FROM sqlite_master WHERE name = 'user_settings_entries';", {},
               [&](const RowView& r) { stored = r.getText(0); });
  // Compared character for character, so any change in quoting, spacing or clause order of the
  // table definition fails this check even when the columns still match.
  EXPECT_EQ(
      stored,
      "CREATE TABLE \"user_settings_entries\" (\"user_id\" TEXT NOT NULL, \"theme\" TEXT NOT "
      "NULL DEFAULT 'dark', \"shortcuts\" TEXT NOT NULL DEFAULT '{}', \"auto_sync\" INTEGER "
      "NOT NULL DEFAULT 0 CHECK (\"auto_sync\" IN (0, 1)), \"excluded_apps\" TEXT NOT NULL "
      "DEFAULT '[]', \"incognito_mode\" INTEGER NOT NULL DEFAULT 0 CHECK (\"incognito_mode\" "
      "IN (0, 1)), \"sync_interval_minutes\" INTEGER NOT NULL DEFAULT 60, "
      "\"max_history_items\" INTEGER NOT NULL DEFAULT 30, \"retention_days\" INTEGER NOT NULL "
      "DEFAULT 7, \"show_source_app\" INTEGER NOT NULL DEFAULT 1 CHECK (\"show_source_app\" "
      "IN (0, 1)), \"preview_images\" INTEGER NOT NULL DEFAULT 1 CHECK (\"preview_images\" "
      "IN (0, 1)), \"preview_links\" INTEGER NOT NULL DEFAULT 1 CHECK (\"preview_links\" IN "
      "(0, 1)), \"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL, "
      "\"incognito_session_duration_minutes\" INTEGER NULL, \"incognito_session_end_time\" "
      "INTEGER NULL, PRIMARY KEY (\"user_id\"))");
  // Version 1 is what this database writes; the last test relies on a file at version 2 being
  // refused.
  EXPECT_EQ(c.userVersion(), 1);
  // The yes/no columns refuse anything but 0 and 1.
  for (const char* column :
       {"auto_sync", "incognito_mode", "show_source_app", "preview_images", "preview_links"}) {
    // Each insert gives only the required columns plus the value 2 for one flag, so that column's
    // CHECK (IN (0, 1)) is what rejects it.
    EXPECT_ANY_THROW(c.execute(std::string("INSERT INTO user_settings_entries (user_id, "
                                           "created_at, updated_at, ") +
                               column + ") VALUES ('x', 0, 0, 2);"))
        << column;
  }
  // Control case: the same required columns without a flag value are accepted, the defaults
  // filling the rest.
  c.execute(
      "INSERT INTO user_settings_entries (user_id, created_at, updated_at) VALUES ('d', 0, 0);");
}

TEST(SettingsDatabase, StoresEncodingsAndReadsThemBack) {
  Fixture f;
  UserSettingsModel m = model("anonymous");
  // 500 ms here, like the model's other stamps, to show truncation on store.
  m.incognitoSessionEndTime = DateTime::utc(2024, 6, 2, 13, 0, 0, 500);
  m.incognitoSessionDurationMinutes = 60;
  runUntilDone(f.source.upsertSettings(m));
  {
    Connection c(f.file());
    // Raw values: an empty map and list are stored as "{}" and "[]", and each time as integer
    // seconds since the epoch, so the milliseconds are gone.
    c.forEachRow(
        "SELECT shortcuts, excluded_apps, created_at, updated_at, incognito_session_end_time "
        "FROM user_settings_entries;",
        {}, [&](const RowView& r) {
          EXPECT_EQ(r.getText(0), "{}");
          EXPECT_EQ(r.getText(1), "[]");
          EXPECT_EQ(r.getInt(2), DateTime::utc(2024, 6, 1, 12).secondsSinceEpoch());
          EXPECT_EQ(r.getInt(3), DateTime::utc(2024, 6, 2, 12).secondsSinceEpoch());
          EXPECT_EQ(r.getInt(4), DateTime::utc(2024, 6, 2, 13).secondsSinceEpoch());
        });
  }
  const auto back = runUntilDone(f.source.getSettings("anonymous"));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->shortcuts.empty());
  EXPECT_TRUE(back->excludedApps.empty());
  // Reads return local DateTime values at whole seconds, hence the comparison with toLocal of the
  // truncated UTC time.
  EXPECT_EQ(back->createdAt, DateTime::utc(2024, 6, 1, 12).toLocal()) << "whole seconds, local";
  EXPECT_EQ(back->incognitoSessionEndTime, DateTime::utc(2024, 6, 2, 13).toLocal());
  EXPECT_EQ(back->incognitoSessionDurationMinutes, 60);

  m.shortcuts = {{"toggle_window", "Cmd + Shift + L"}};
  // The icon bytes are set only to show that excludedApps are stored without them.
  m.excludedApps = {SourceAppModel{"com.x", "X", foundation::Bytes{9}}};
  runUntilDone(f.source.upsertSettings(m));
  const auto again = runUntilDone(f.source.getSettings("anonymous"));
  EXPECT_EQ(again->shortcuts, m.shortcuts);
  ASSERT_EQ(again->excludedApps.size(), 1u);
  EXPECT_EQ(again->excludedApps[0].name, "X");
  EXPECT_FALSE(again->excludedApps[0].icon) << "icons are not stored";
}

// entryToModel is static and works on a UserSettingsEntry without opening a database.
TEST(SettingsDatabase, ReadsLooseJsonColumns) {
  UserSettingsEntry e;
  e.userId = "u";
  // Non-string shortcut values are turned into text: the number 5 becomes "5" and true becomes
  // "true".
  e.shortcuts = R"({"toggle_window": 5, "b": true})";
  // The list element that is not an object ("plain") is skipped rather than failing, so one app
  // remains.
  e.excludedApps = R"([{"bundle_id": "com.a", "name": "A"}, "plain"])";
  const auto m = SettingsDatabase::entryToModel(e);
  EXPECT_EQ(m.shortcuts.at("toggle_window"), "5");
  EXPECT_EQ(m.shortcuts.at("b"), "true");
  ASSERT_EQ(m.excludedApps.size(), 1u);
  EXPECT_EQ(m.excludedApps[0].bundleId, "com.a");

  // Empty strings read as empty collections rather than throwing.
  e.excludedApps = "";
  e.shortcuts = "";
  EXPECT_TRUE(SettingsDatabase::entryToModel(e).shortcuts.empty());
  // Each pair is malformed in one way: a list where a map belongs, a map where a list belongs,
  // truncated JSON, or an app object without bundle_id. Every one must throw.
  for (auto [shortcuts, apps] : std::vector<std::pair<std::string, std::string>>{
           {"[]", "[]"}, {"{}", "{}"}, {"{", "[]"}, {"{}", R"([{"name": "A"}])"}}) {
    e.shortcuts = shortcuts;
    e.excludedApps = apps;
    EXPECT_ANY_THROW(SettingsDatabase::entryToModel(e)) << shortcuts << " " << apps;
  }
}

TEST(SettingsDatabase, OneRowPerUserAndWatchFollowsIt) {
  Fixture f;
  std::vector<std::optional<UserSettingsModel>> seen;
  // The watch emits the current row first (none yet, so nullopt) and later each change; waitUntil
  // polls because delivery is asynchronous.
  auto sub =
      f.source.watchSettings("anonymous").listen([&](const std::optional<UserSettingsModel>& m) {
        seen.push_back(m);
      });
  ASSERT_TRUE(test_support::waitUntil([&] { return !seen.empty(); }));
  EXPECT_FALSE(seen[0]) << "no row yet";

  UserSettingsModel first = model("anonymous");
  runUntilDone(f.source.upsertSettings(first));
  UserSettingsModel second = first;
  second.theme = "light";
  runUntilDone(f.source.upsertSettings(second));
  // A second user gets a row of its own with the default theme, which getSettings reads back
  // below.
  runUntilDone(f.source.upsertSettings(model("github|42")));
  ASSERT_TRUE(test_support::waitUntil(
      [&] { return seen.size() >= 2 && seen.back() && seen.back()->theme == "light"; }));

  EXPECT_FALSE(runUntilDone(f.source.getSettings("nobody")));
  EXPECT_EQ(runUntilDone(f.source.getSettings("anonymous"))->theme, "light");
  EXPECT_EQ(runUntilDone(f.source.getSettings("github|42"))->theme, "dark");
  Connection c(f.file());
  // Two upserts for "anonymous" replaced a single row, so the table holds two rows: one per user
  // id.
  EXPECT_EQ(c.queryInt("SELECT COUNT(*) FROM user_settings_entries;"), 2);
}

// The file is created before the database so a version-2 file is already present when the upsert
// first opens it.
TEST(SettingsDatabase, UpsertFailureIsLoggedAndPassedOn) {
  test_support::TempDir dir;
  {
    Connection c(dir.file("settings_db.sqlite"));
    c.setUserVersion(2);
  }
  // This path callback returns the directory itself, not a subdirectory, so the database finds the
  // planted file.
  auto db = std::make_shared<SettingsDatabase>([p = dir.path()]() { return p; });
  DriftSettingsLocalDataSource source(db);
  // The sink must exist before the call so it captures the line; matching filters by message
  // prefix and logger name.
  foundation::CapturingLogSink logs;
  auto error = test_support::errorOf(source.upsertSettings(model("anonymous")));
  ASSERT_TRUE(error) << "a file at an unknown version is not used";
  EXPECT_NE(error->find("schema version 2"), std::string::npos) << *error;
  const auto lines = logs.matching("Error upserting settings: ", "DriftSettingsLocalDataSource");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].stackTrace);
}
