#include "corvane/core/di/injection.h"

#include "corvane/core/di/register_data.h"
#include "corvane/core/di/register_host.h"
#include "corvane/core/di/register_persistence.h"
#include "corvane/core/di/register_telemetry.h"
#include "platform/paths/standard_paths.h"

namespace corvane {

QCoro::Task<void> configureDependencies(foundation::ServiceLocator& locator,
                                        std::shared_ptr<platform::Paths> paths) {
  if (!paths) paths = std::make_shared<platform::StandardPaths>();
  const FolderProvider supportFolder = [paths] { return paths->applicationSupportFolder(); };

  // The two databases are the only eager singletons: they resolve nothing, so
  // they can be made first. Every other registration is lazy; its place only
  // has to come after what its factory resolves, named beside it.
  registerClipboardDatabase(locator, supportFolder);  // eager, resolves nothing
  registerSettingsDatabase(locator, supportFolder);   // eager, resolves nothing
  registerStringBytesSerializer(locator);             // before the source-app cache
  registerUint8ListToListIntSerializer(locator);      // before the icon cache
  registerAnalyticsClient(locator);                   // before AnalyticsService
  registerEncryptedPreferences(locator);              // before SecureStorageService
  registerFeedbackCubit(locator);                     // resolves nothing
  registerPasteToAppService(locator);                 // resolves nothing
  registerObservabilityService(locator);              // resolves nothing
  registerAnalyticsService(locator);                  // after AnalyticsClient
  registerAccessibilityDataSource(locator);           // before AccessibilityRepository
  registerSecureStorageService(locator);              // after EncryptedPreferences
  registerRetentionTracker(locator);                  // after SecureStorageService
  registerFeedbackService(locator);                   // resolves nothing
  registerDeviceIdProvider(locator);                  // after SecureStorageService
  registerClipboardLocalDataSources(locator);         // after ClipboardDatabase
  registerAccessibilityRepository(locator);           // after AccessibilityDataSource
  registerSettingsLocalDataSource(locator);           // after SettingsDatabase
  registerIconCache(locator, paths);                  // after the byte serializer
  registerAccessibilityCubit(locator);                // after AccessibilityRepository
  registerLocalClipboardRepositories(locator);        // after both clipboard data sources
  registerSourceAppJsonSerializer(locator);           // after the icon cache
  registerClipboardRemoteDataSource(locator);         // resolves nothing
  registerSourceAppCache(locator, paths);             // after both of its serializers
  registerSourceAppIconService(locator);              // after the icon cache
  registerSourceAppProvider(locator);                 // after both caches
  registerBaseClipboardManager(locator);              // after SourceAppProvider
  registerClipboardRepository(locator);               // after ClipboardRemoteDataSource
  registerLocalSettingsRepository(locator);           // resolves nothing yet
  co_return;
}

}  // namespace corvane
