/*
 * Runs the four registration functions against a private locator stocked with fakes. It then
 * checks that the settings remote data source and the repository resolve to their concrete
 * implementations, and that both holders resolve to one instance across lookups. Events are
 * flushed before the holders are closed, so their start-up work runs, and again afterwards, so the
 * work close queues ends before the storage is cleared.
 */
#include <gtest/gtest.h>

#include "corvane/app/di/register_settings_auth.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/features/auth/presentation/auth_cubit.h"
#include "corvane/features/onboarding/presentation/onboarding_cubit.h"
#include "corvane/features/settings/data/datasources/supabase_settings_remote_data_source.h"
#include "corvane/features/settings/data/repositories/settings_repository_impl.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_auth_repository.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_remote_sync_client.h"
#include "tests/fakes/fake_settings_local_data_source.h"
#include "tests/fakes/in_memory_cache_service.h"

using namespace corvane;

TEST(SettingsAuthRegistrations, TheRowsResolveTheirCollaboratorsOnce) {
  // Hydrated storage is installed before any registration that may build a holder.
  foundation::setHydratedStorage(std::make_shared<foundation::InMemoryHydratedStorage>());
  foundation::ServiceLocator locator;
  auto clock = std::make_shared<foundation::FakeClock>();
  locator.registerSingleton<AuthRepository>(std::make_shared<test_fakes::FakeAuthRepository>());
  locator.registerSingleton<RemoteSyncClient>(std::make_shared<test_fakes::FakeRemoteSyncClient>());
  locator.registerSingleton<SettingsLocalDataSource>(
      std::make_shared<test_fakes::FakeSettingsLocalDataSource>());
  // The icon service is registered under its own concrete type and caches bytes in memory against
  // the fake clock.
  locator.registerSingleton(std::make_shared<SourceAppIconService>(
      std::make_shared<test_fakes::InMemoryCacheService<foundation::Bytes>>(clock)));
  registerAuthCubit(locator);
  registerSettingsRemoteDataSource(locator);
  registerSettingsRepository(locator);
  registerSettingsCubit(locator);

  EXPECT_NE(std::dynamic_pointer_cast<SupabaseSettingsRemoteDataSource>(
                locator.get<SettingsRemoteDataSource>()),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<SettingsRepositoryImpl>(locator.get<SettingsRepository>()),
            nullptr);
  // Two lookups give the same pointer, so each holder is built once and then shared.
  EXPECT_EQ(locator.get<SettingsCubit>(), locator.get<SettingsCubit>());
  EXPECT_EQ(locator.get<AuthCubit>(), locator.get<AuthCubit>());
  foundation::flushEvents();
  locator.get<SettingsCubit>()->close();
  locator.get<AuthCubit>()->close();
  foundation::flushEvents();
  foundation::setHydratedStorage(nullptr);
}
