/*
 * Turns SettingsDatabase rows into UserSettingsModel values for the settings feature. Reads and
 * watches convert each row through SettingsDatabase::entryToModel and pass an absent row on as
 * nothing. A write turns the model into a companion and runs the upsert inside one database
 * transaction. A failed write is logged with its stack trace and then rethrown to the caller.
 */
#include "corvane/features/settings/data/datasources/drift_settings_local_data_source.h"

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"

namespace corvane {

namespace {

const foundation::Log kLog("settings", "DriftSettingsLocalDataSource");

}  // namespace

DriftSettingsLocalDataSource::DriftSettingsLocalDataSource(
    std::shared_ptr<SettingsDatabase> database)
    : database_(std::move(database)) {}

QCoro::Task<std::optional<UserSettingsModel>> DriftSettingsLocalDataSource::getSettings(
    std::string userId) {
  auto task = database_->getSettingsByUserId(std::move(userId));
  auto row = co_await std::move(task);
  if (!row) co_return std::nullopt;
  co_return SettingsDatabase::entryToModel(*row);
}

foundation::Stream<std::optional<UserSettingsModel>> DriftSettingsLocalDataSource::watchSettings(
    std::string userId) {
  return database_->watchSettingsByUserId(std::move(userId))
      .map([](const std::optional<UserSettingsEntry>& row) -> std::optional<UserSettingsModel> {
        if (!row) return std::nullopt;
        return SettingsDatabase::entryToModel(*row);
      });
}

QCoro::Task<void> DriftSettingsLocalDataSource::upsertSettings(UserSettingsModel model) {
  std::exception_ptr error;
  try {
    auto row = SettingsDatabase::modelToCompanion(model);
    auto task = database_->transaction(
        [row](platform::sqlite::Connection& c) { SettingsDatabase::upsertSettingsOn(c, row); });
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    kLog.error("Error upserting settings: " + foundation::errorText(error), error,
               foundation::stackTraceOf(error));
    // Rethrown unchanged after logging, so callers such as the repository still see the original
    // exception type.
    std::rethrow_exception(error);
  }
}

}  // namespace corvane
