#pragma once

#include <memory>

#include "corvane/features/settings/data/database/settings_database.h"
#include "corvane/features/settings/data/datasources/settings_local_data_source.h"

namespace corvane {

// The settings rows of SettingsDatabase, one job per call on its SQLite worker; a user's row is
// watched through the database's watch query. Called on the UI thread.
class DriftSettingsLocalDataSource : public SettingsLocalDataSource {
 public:
  explicit DriftSettingsLocalDataSource(std::shared_ptr<SettingsDatabase> database);

  QCoro::Task<std::optional<UserSettingsModel>> getSettings(std::string userId) override;
  foundation::Stream<std::optional<UserSettingsModel>> watchSettings(std::string userId) override;
  QCoro::Task<void> upsertSettings(UserSettingsModel model) override;

 private:
  std::shared_ptr<SettingsDatabase> database_;
};

}  // namespace corvane
