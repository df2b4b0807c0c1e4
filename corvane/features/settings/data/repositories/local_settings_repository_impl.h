#pragma once

#include "corvane/features/settings/domain/repositories/local_settings_repository.h"

namespace corvane {

class LocalSettingsRepositoryImpl : public LocalSettingsRepository {};

}  // namespace corvane
