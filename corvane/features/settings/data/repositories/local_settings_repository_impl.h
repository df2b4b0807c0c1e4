#pragma once

#include "corvane/features/settings/domain/repositories/local_settings_repository.h"

namespace corvane {

// It has no operations and keeps nothing.
class LocalSettingsRepositoryImpl : public LocalSettingsRepository {};

}  // namespace corvane
