/*
 * Checks the persistence registrations: serializers, encrypted preferences, secure storage, the
 * device id provider and two disk caches are registered lazily, and resolving them later gives
 * singletons and caches with their own folder names. The source app cache needs a serializer for
 * its model, so the test registers a JSON one built from the model's own fromJson and toJson, with
 * a step after reading that returns the model unchanged. Encrypted preferences are opened on
 * in-memory storage before being resolved, and the locator then hands out the same object as
 * instance().
 */
#include "corvane/app/di/register_persistence.h"

#include <gtest/gtest.h>

#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/services/cache_service/cache_names.h"
#include "corvane/core/services/cache_service/disk_cache_service.h"
#include "corvane/core/services/cache_service/json_serializer.h"
#include "corvane/core/services/device_id_provider/device_id_provider.h"
#include "corvane/core/services/secure_storage/secure_storage_service.h"
#include "corvane/core/storage/encrypted_preferences.h"
#include "foundation/async/event_loop.h"
#include "tests/fakes/fake_paths.h"
#include "tests/fakes/in_memory_preferences.h"

namespace corvane {
namespace {

using foundation::Bytes;

TEST(RegisterPersistence, RegistrationsResolveToSingletonsAndTheTwoNamedCaches) {
  foundation::ServiceLocator locator;
  auto paths = std::make_shared<platform::FakePaths>("/nowhere", "/tmp");
  registerStringBytesSerializer(locator);
  registerUint8ListToListIntSerializer(locator);
  registerEncryptedPreferences(locator);
  registerSecureStorageService(locator);
  registerDeviceIdProvider(locator);
  registerIconCache(locator, paths);
  // A plain serializer stands in for the source application model's own.
  locator.registerLazySingleton<CacheSerializer<SourceAppModel, std::string>>([] {
    return std::make_shared<JsonSerializer<SourceAppModel>>(
        &SourceAppModel::fromJson, [](const SourceAppModel& m) { return m.toJson(); },
        [](SourceAppModel m) -> QCoro::Task<SourceAppModel> { co_return m; });
  });
  registerSourceAppCache(locator, paths);
  // Registering the icon cache builds nothing; the cache is created on the first get below.
  EXPECT_FALSE(locator.isReady<CacheService<Bytes>>(kIconCacheName));  // lazy

  foundation::runUntilDone(EncryptedPreferences::open(
      std::make_shared<platform::InMemoryPreferences>(), "Tarvolt-Test-Key"));
  EXPECT_EQ(locator.get<EncryptedPreferences>(), EncryptedPreferences::instance());
  EXPECT_EQ(locator.get<SecureStorageService>(), locator.get<SecureStorageService>());
  EXPECT_NE(locator.get<DeviceIdProvider>(), nullptr);

  // The casts show that both named caches are disk caches; if either cast gives null, the assert
  // below stops the test before the folder checks.
  auto icons = std::dynamic_pointer_cast<DiskCacheService<Bytes, Bytes>>(
      locator.get<CacheService<Bytes>>(kIconCacheName));
  auto sourceApps = std::dynamic_pointer_cast<DiskCacheService<SourceAppModel, std::string>>(
      locator.get<CacheService<SourceAppModel>>(kSourceAppCacheName));
  ASSERT_TRUE(icons && sourceApps);
  EXPECT_EQ(icons->folderName(), "app_icons");
  EXPECT_EQ(sourceApps->folderName(), "source_apps");
  // A second lookup under the same name returns the object already built.
  EXPECT_EQ(locator.get<CacheService<Bytes>>(kIconCacheName), icons);
}

}  // namespace
}  // namespace corvane
