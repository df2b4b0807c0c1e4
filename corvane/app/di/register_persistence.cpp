/*
 * Registers the persistence services as lazy singletons: two cache serializers, the encrypted
 * preferences, secure storage over them, the installation id provider over that, and two named
 * disk caches. Each factory runs at the first get, so anything it fetches must be registered by
 * then, though not necessarily before this call. The factories capture the locator by reference,
 * so it must outlive every service that has not yet been built.
 */
#include "corvane/app/di/register_persistence.h"

#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/services/cache_service/cache_names.h"
#include "corvane/core/services/cache_service/disk_cache_service.h"
#include "corvane/core/services/cache_service/string_bytes_serializer.h"
#include "corvane/core/services/cache_service/uint8_list_to_list_int_serializer.h"
#include "corvane/core/services/device_id_provider/secure_installation_id_provider.h"
#include "corvane/core/services/secure_storage/prefs_secure_storage_service.h"
#include "corvane/core/storage/encrypted_preferences.h"
#include "corvane/core/utils/id_generator.h"
#include "platform/paths/standard_paths.h"

namespace corvane {

using foundation::Bytes;
using foundation::ServiceLocator;

namespace {
// An empty pointer, which is the header's default, becomes a new StandardPaths; a given pointer is
// used as is.
std::shared_ptr<platform::Paths> orStandard(std::shared_ptr<platform::Paths> paths) {
  return paths ? paths : std::make_shared<platform::StandardPaths>();
}
// In the same way, an empty clock becomes the system clock.
std::shared_ptr<foundation::Clock> orSystem(std::shared_ptr<foundation::Clock> clock) {
  return clock ? clock : foundation::systemClock();
}
}  // namespace

void registerStringBytesSerializer(ServiceLocator& locator) {
  locator.registerLazySingleton<CacheSerializer<std::string, Bytes>>(
      [] { return std::make_shared<StringBytesSerializer>(); });
}

void registerUint8ListToListIntSerializer(ServiceLocator& locator) {
  locator.registerLazySingleton<CacheSerializer<Bytes, Bytes>>(
      [] { return std::make_shared<Uint8ListToListIntSerializer>(); });
}

void registerEncryptedPreferences(ServiceLocator& locator) {
  locator.registerLazySingleton<EncryptedPreferences>(
      [] { return EncryptedPreferences::instance(); });
}

void registerSecureStorageService(ServiceLocator& locator) {
  locator.registerLazySingleton<SecureStorageService>([&locator] {
    return std::make_shared<PrefsSecureStorageService>(locator.get<EncryptedPreferences>());
  });
}

void registerDeviceIdProvider(ServiceLocator& locator, std::function<std::string()> makeUuid) {
  // An empty function, which is the default, falls back to IdGenerator::generate.
  if (!makeUuid) makeUuid = &IdGenerator::generate;
  locator.registerLazySingleton<DeviceIdProvider>([&locator, makeUuid] {
    return std::make_shared<SecureInstallationIdProvider>(locator.get<SecureStorageService>(),
                                                          makeUuid);
  });
}

void registerIconCache(ServiceLocator& locator, std::shared_ptr<platform::Paths> paths,
                       std::shared_ptr<foundation::Clock> clock) {
  // The fallbacks run once here, at registration, and their results are captured by value. The
  // registration is named kIconCacheName, which keeps it apart from the source-app cache's
  // kSourceAppCacheName.
  locator.registerLazySingleton<CacheService<Bytes>>(
      [&locator, paths = orStandard(paths), clock = orSystem(clock)] {
        // A single bytes-to-bytes serializer serves as both stages, because the cached values are
        // already raw bytes.
        auto bytes = locator.get<CacheSerializer<Bytes, Bytes>>();
        return std::make_shared<DiskCacheService<Bytes, Bytes>>(bytes, bytes, kIconCacheFolder,
                                                                paths, clock);
      },
      kIconCacheName);
}

void registerSourceAppCache(ServiceLocator& locator, std::shared_ptr<platform::Paths> paths,
                            std::shared_ptr<foundation::Clock> clock) {
  locator.registerLazySingleton<CacheService<SourceAppModel>>(
      [&locator, paths = orStandard(paths), clock = orSystem(clock)] {
        // Values pass through two stages: the model becomes a string, then the string becomes
        // bytes. The SourceAppModel serializer must be registered by this cache's first get.
        return std::make_shared<DiskCacheService<SourceAppModel, std::string>>(
            locator.get<CacheSerializer<SourceAppModel, std::string>>(),
            locator.get<CacheSerializer<std::string, Bytes>>(), kSourceAppCacheFolder, paths,
            clock);
      },
      kSourceAppCacheName);
}

}  // namespace corvane
