#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/settings/user_settings_model.h"
#include "foundation/json/json.h"
#include "foundation/stream/stream.h"

namespace corvane {

// Following one user's backend row. UI thread only.
class SettingsRemoteSubscription {
 public:
  virtual ~SettingsRemoteSubscription() = default;
  // One model per change of the row; every call gives a view on the same stream.
  virtual foundation::Stream<UserSettingsModel> stream() = 0;
  virtual QCoro::Task<void> cancel() = 0;
};

// The backend table "user_settings". UI thread only. Failures are NetworkException.
class SettingsRemoteDataSource {
 public:
  virtual ~SettingsRemoteDataSource() = default;
  virtual QCoro::Task<std::optional<UserSettingsModel>> fetchSettings(std::string userId) = 0;
  virtual QCoro::Task<void> upsertSettings(foundation::Json settings) = 0;
  virtual QCoro::Task<std::shared_ptr<SettingsRemoteSubscription>> subscribeSettings(
      std::string userId) = 0;
};

}  // namespace corvane
