#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// ---- Settings, sign-in and onboarding state holders and the settings sync ----

// Row 13: OnboardingCubit, lazy singleton, restored from the state store.
void registerOnboardingCubit(foundation::ServiceLocator& locator);

// Row 40: AuthCubit, lazy singleton, over AuthRepository (row 38).
void registerAuthCubit(foundation::ServiceLocator& locator);

// Row 41: SettingsRemoteDataSource as SupabaseSettingsRemoteDataSource over RemoteSyncClient
// (row 34); lazy singleton.
void registerSettingsRemoteDataSource(foundation::ServiceLocator& locator);

// Row 49: SettingsRepository as SettingsRepositoryImpl over SettingsLocalDataSource, row 41 and
// SourceAppIconService; lazy singleton.
void registerSettingsRepository(foundation::ServiceLocator& locator);

// Row 52: SettingsCubit, lazy singleton, over AuthRepository and row 49.
void registerSettingsCubit(foundation::ServiceLocator& locator);

}  // namespace corvane
