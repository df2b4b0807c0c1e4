#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/async/clock.h"
#include "foundation/di/service_locator.h"
#include "platform/paths/paths.h"

namespace corvane {

// Row 4: CacheSerializer<std::string, foundation::Bytes> as StringBytesSerializer; lazy singleton.
void registerStringBytesSerializer(foundation::ServiceLocator& locator);

// Row 5: CacheSerializer<foundation::Bytes, foundation::Bytes> as Uint8ListToListIntSerializer;
// lazy singleton.
void registerUint8ListToListIntSerializer(foundation::ServiceLocator& locator);

// Row 8: EncryptedPreferences, the instance start-up opened (EncryptedPreferences::open);
// lazy singleton.
void registerEncryptedPreferences(foundation::ServiceLocator& locator);

// Row 20: SecureStorageService as PrefsSecureStorageService over row 8; lazy singleton.
void registerSecureStorageService(foundation::ServiceLocator& locator);

// Row 26: DeviceIdProvider as SecureInstallationIdProvider over SecureStorageService and a
// UUID maker (a random version-4 UUID unless given); lazy singleton.
void registerDeviceIdProvider(foundation::ServiceLocator& locator,
                              std::function<std::string()> makeUuid = {});

// Row 33: CacheService<foundation::Bytes> named "iconCache" as DiskCacheService in "app_icons",
// row 5 as both serializers; lazy singleton.
void registerIconCache(foundation::ServiceLocator& locator,
                       std::shared_ptr<platform::Paths> paths = {},
                       std::shared_ptr<foundation::Clock> clock = {});

// Row 43: CacheService<SourceAppModel> named "sourceAppCache" as DiskCacheService in
// "source_apps", row 39 (CacheSerializer<SourceAppModel, std::string>) then row 4; lazy
// singleton.
void registerSourceAppCache(foundation::ServiceLocator& locator,
                            std::shared_ptr<platform::Paths> paths = {},
                            std::shared_ptr<foundation::Clock> clock = {});

}  // namespace corvane
