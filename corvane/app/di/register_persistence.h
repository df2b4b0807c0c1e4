#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/async/clock.h"
#include "foundation/di/service_locator.h"
#include "platform/paths/paths.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// CacheSerializer<std::string, foundation::Bytes> as StringBytesSerializer; lazy singleton.
void registerStringBytesSerializer(foundation::ServiceLocator& locator);

// CacheSerializer<foundation::Bytes, foundation::Bytes> as Uint8ListToListIntSerializer;
// lazy singleton.
void registerUint8ListToListIntSerializer(foundation::ServiceLocator& locator);

// EncryptedPreferences, the instance start-up opened (EncryptedPreferences::open);
// lazy singleton.
void registerEncryptedPreferences(foundation::ServiceLocator& locator);

// SecureStorageService as PrefsSecureStorageService over EncryptedPreferences; lazy singleton.
void registerSecureStorageService(foundation::ServiceLocator& locator);

// DeviceIdProvider as SecureInstallationIdProvider over SecureStorageService and a
// UUID maker (a random version-4 UUID unless given); lazy singleton.
void registerDeviceIdProvider(foundation::ServiceLocator& locator,
                              std::function<std::string()> makeUuid = {});

// CacheService<foundation::Bytes> named "iconCache" as DiskCacheService in "app_icons",
// CacheSerializer<foundation::Bytes, foundation::Bytes> as both serializers; lazy singleton.
void registerIconCache(foundation::ServiceLocator& locator,
                       std::shared_ptr<platform::Paths> paths = {},
                       std::shared_ptr<foundation::Clock> clock = {});

// CacheService<SourceAppModel> named "sourceAppCache" as DiskCacheService in
// "source_apps", CacheSerializer<SourceAppModel, std::string> then
// CacheSerializer<std::string, foundation::Bytes>; lazy
// singleton.
void registerSourceAppCache(foundation::ServiceLocator& locator,
                            std::shared_ptr<platform::Paths> paths = {},
                            std::shared_ptr<foundation::Clock> clock = {});

}  // namespace corvane
