#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/settings/user_settings_model.h"
#include "foundation/stream/stream.h"

namespace corvane {

// One user's settings row as a model.
class SettingsLocalDataSource {
 public:
  virtual ~SettingsLocalDataSource() = default;

  // Nothing when the user has no row.
  virtual QCoro::Task<std::optional<UserSettingsModel>> getSettings(std::string userId) = 0;
  // Nothing while there is no row; a row that cannot be read is an error event.
  virtual foundation::Stream<std::optional<UserSettingsModel>> watchSettings(
      std::string userId) = 0;
  // Insert or update, in one transaction.
  virtual QCoro::Task<void> upsertSettings(UserSettingsModel model) = 0;
};

}  // namespace corvane
