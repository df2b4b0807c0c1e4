#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/domain/user_settings.h"
#include "foundation/stream/stream.h"

namespace corvane {

// A user's settings: the local row first, mirrored to the backend for a
// signed-in user. UI thread only.
class SettingsRepository {
 public:
  virtual ~SettingsRepository() = default;

  // The user's settings; a user with no local row gets a new record.
  virtual QCoro::Task<UserSettings> load(std::string userId) = 0;
  // Saves locally, then (signed-in users) to the backend.
  virtual QCoro::Task<void> update(UserSettings settings) = 0;
  // The settings after taking the backend row, or nothing.
  virtual QCoro::Task<std::optional<UserSettings>> refresh(std::string userId) = 0;
  // One shared stream per user; a new listener gets the latest value first.
  virtual foundation::Stream<std::optional<UserSettings>> watchLocal(std::string userId) = 0;
  virtual QCoro::Task<void> startRealtime(std::string userId) = 0;
  virtual QCoro::Task<void> stopRealtime() = 0;
};

}  // namespace corvane
