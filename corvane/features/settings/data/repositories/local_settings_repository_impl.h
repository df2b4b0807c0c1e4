#pragma once

#include <memory>

#include "corvane/features/settings/domain/repositories/local_settings_repository.h"
#include "corvane/features/settings/domain/repositories/settings_repository.h"

namespace corvane {

// Holds the settings repository it is built over; it has no operations.
class LocalSettingsRepositoryImpl : public LocalSettingsRepository {
 public:
  explicit LocalSettingsRepositoryImpl(std::shared_ptr<SettingsRepository> settings)
      : settings_(std::move(settings)) {}

 private:
  std::shared_ptr<SettingsRepository> settings_;
};

}  // namespace corvane
