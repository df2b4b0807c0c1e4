#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/settings/user_settings_model.h"
#include "corvane/core/storage/storage_health_cubit.h"
#include "corvane/features/settings/data/database/user_settings_entry.h"
#include "foundation/stream/stream.h"
#include "platform/sqlite/database.h"

namespace corvane {

// settings_db.sqlite: one user_settings_entries row per user id. The file is opened at the
// first query, on the database's own worker. Called on the UI thread.
class SettingsDatabase {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr const char* kFileName = "settings_db.sqlite";
  static constexpr const char* kTable = "user_settings_entries";

  // The application-support folder is asked for when the file first opens. Whether the file
  // can be used is told to health, when given.
  explicit SettingsDatabase(std::function<std::string()> applicationSupportDir,
                            std::shared_ptr<StorageHealthCubit> health = nullptr);
  virtual ~SettingsDatabase() = default;

  QCoro::Task<std::optional<UserSettingsEntry>> getSettingsByUserId(std::string userId);
  // The row or nothing when listened to, then again after every write to the table.
  foundation::Stream<std::optional<UserSettingsEntry>> watchSettingsByUserId(std::string userId);
  QCoro::Task<void> upsertSettings(UserSettingsEntriesCompanion row);
  // Runs fn on the worker inside one transaction; watches re-run after the commit.
  QCoro::Task<void> transaction(std::function<void(platform::sqlite::Connection&)> fn);

  // After the work queued so far; see platform::sqlite::Database::close.
  std::shared_future<void> close() { return db_.close(); }

  // For use inside transaction().
  static void upsertSettingsOn(platform::sqlite::Connection& c,
                               const UserSettingsEntriesCompanion& row);

  // Throws when a stored JSON text does not decode to the expected kind.
  static UserSettingsModel entryToModel(const UserSettingsEntry& entry);
  static UserSettingsEntriesCompanion modelToCompanion(const UserSettingsModel& model);

  // The table as the schema creates it (also for tests of older files).
  static const char* createTableSql();

 private:
  platform::sqlite::Database db_;
};

}  // namespace corvane
