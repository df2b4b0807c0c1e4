/*
 * Registers the settings, sign-in and onboarding state holders and the settings sync as lazy
 * singletons. Each is built on its first get from services it fetches from the locator at that
 * moment. OnboardingCubit takes nothing from the locator. The others need AuthRepository,
 * RemoteSyncClient, SettingsLocalDataSource or SourceAppIconService to be registered by their
 * first get.
 */
#include "corvane/app/di/register_settings_auth.h"

#include "corvane/core/domain/auth_repository.h"
#include "corvane/core/network/remote_sync_client.h"
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "corvane/features/settings/data/datasources/settings_local_data_source.h"
#include "corvane/features/settings/data/datasources/supabase_settings_remote_data_source.h"
#include "corvane/features/settings/data/repositories/settings_repository_impl.h"

namespace corvane {

using foundation::ServiceLocator;

void registerOnboardingCubit(ServiceLocator& locator) {
  locator.registerLazySingleton<OnboardingCubit>(
      []() { return std::make_shared<OnboardingCubit>(); });
}

void registerAuthCubit(ServiceLocator& locator) {
  locator.registerLazySingleton<AuthCubit>(
      [&locator]() { return std::make_shared<AuthCubit>(locator.get<AuthRepository>()); });
}

void registerSettingsRemoteDataSource(ServiceLocator& locator) {
  locator.registerLazySingleton<SettingsRemoteDataSource>([&locator]() {
    return std::make_shared<SupabaseSettingsRemoteDataSource>(locator.get<RemoteSyncClient>());
  });
}

// The repository is built from both data sources and the icon service. Getting it also builds the
// remote data source if that has not been built yet.
void registerSettingsRepository(ServiceLocator& locator) {
  locator.registerLazySingleton<SettingsRepository>([&locator]() {
    return std::make_shared<SettingsRepositoryImpl>(locator.get<SettingsLocalDataSource>(),
                                                    locator.get<SettingsRemoteDataSource>(),
                                                    locator.get<SourceAppIconService>());
  });
}

// This cubit and AuthCubit both fetch AuthRepository from the locator, so they share one instance
// when it is registered as a singleton.
void registerSettingsCubit(ServiceLocator& locator) {
  locator.registerLazySingleton<SettingsCubit>([&locator]() {
    return std::make_shared<SettingsCubit>(locator.get<AuthRepository>(),
                                           locator.get<SettingsRepository>());
  });
}

}  // namespace corvane
