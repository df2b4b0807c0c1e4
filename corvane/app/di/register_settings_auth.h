#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// ---- Settings, sign-in and onboarding state holders and the settings sync ----

// OnboardingCubit, lazy singleton; the state store must be open (it restores from it).
void registerOnboardingCubit(foundation::ServiceLocator& locator);

// AuthCubit, lazy singleton, over AuthRepository (registered before it).
void registerAuthCubit(foundation::ServiceLocator& locator);

// SettingsRemoteDataSource as SupabaseSettingsRemoteDataSource over RemoteSyncClient
// (registered before it); lazy singleton.
void registerSettingsRemoteDataSource(foundation::ServiceLocator& locator);

// SettingsRepository as SettingsRepositoryImpl over SettingsLocalDataSource,
// SettingsRemoteDataSource and SourceAppIconService; lazy singleton.
void registerSettingsRepository(foundation::ServiceLocator& locator);

// SettingsCubit, lazy singleton, over AuthRepository and SettingsRepository.
void registerSettingsCubit(foundation::ServiceLocator& locator);

}  // namespace corvane
