#include "corvane/app/di/injection.h"

#include "corvane/app/di/register_backend.h"
#include "corvane/app/di/register_data.h"
#include "corvane/app/di/register_history.h"
#include "corvane/app/di/register_host.h"
#include "corvane/app/di/register_link_preview.h"
#include "corvane/app/di/register_persistence.h"
#include "corvane/app/di/register_settings_auth.h"
#include "corvane/app/di/register_shell.h"
#include "corvane/app/di/register_telemetry.h"
#include "corvane/app/di/register_window.h"
#include "platform/paths/standard_paths.h"

namespace corvane {

QCoro::Task<void> configureDependencies(foundation::ServiceLocator& locator,
                                        std::shared_ptr<platform::Paths> paths) {
  if (!paths) paths = std::make_shared<platform::StandardPaths>();
  const FolderProvider supportFolder = [paths] { return paths->applicationSupportFolder(); };

  // Eager singletons are made as they are registered, so each comes after what
  // it resolves: the deep-link client and the storage health resolve nothing, the
  // databases the storage health, the deep-link service needs the client, the
  // table client the backend client.
  // A lazy one's place only has to come after what its factory resolves, named
  // beside it.
  registerDeepLinkClient(locator);                    // eager, resolves nothing
  registerStorageHealth(locator);                     // eager, resolves nothing
  registerClipboardDatabase(locator, supportFolder);  // eager, after StorageHealthCubit
  registerSettingsDatabase(locator, supportFolder);   // eager, after StorageHealthCubit
  registerStringBytesSerializer(locator);             // before the source-app cache
  registerUint8ListToListIntSerializer(locator);      // before the icon cache
  registerAnalyticsClient(locator);                   // before AnalyticsService
  registerSupabaseClient(locator);                    // before the eager table client
  registerEncryptedPreferences(locator);              // before SecureStorageService
  registerUpdateFramework(locator);                   // before AppUpdateService
  registerSidebarCubit(locator);                      // resolves nothing
  registerFeedbackCubit(locator);                     // resolves nothing
  registerOnboardingCubit(locator);                   // resolves nothing
  registerSyntaxHighlighter(locator);                 // resolves nothing
  registerPasteToAppService(locator);                 // resolves nothing
  registerObservabilityService(locator);              // resolves nothing
  registerAnalyticsService(locator);                  // after AnalyticsClient
  registerAccessibilityDataSource(locator);           // before AccessibilityRepository
  registerSecureStorageService(locator);              // after EncryptedPreferences
  registerRetentionTracker(locator);                  // after SecureStorageService
  registerFeedbackService(locator);                   // resolves nothing
  registerAppUpdateService(locator);                  // after UpdateFramework
  registerDeviceIdProvider(locator);                  // after SecureStorageService
  registerClipboardLocalDataSources(locator);         // after ClipboardDatabase
  registerAccessibilityRepository(locator);           // after AccessibilityDataSource
  registerDeepLinkService(locator);                   // eager, after DeepLinkClient
  registerSettingsLocalDataSource(locator);           // after SettingsDatabase
  registerAuthDataSource(locator);                    // after the backend client, secure storage
  registerIconCache(locator, paths);                  // after the byte serializer
  registerRemoteSyncClient(locator);                  // eager, after the backend client
  registerAccessibilityCubit(locator);                // after AccessibilityRepository
  registerLocalClipboardRepositories(locator);        // after both clipboard data sources
  registerAuthRepository(locator);                    // after AuthDataSource
  registerSourceAppJsonSerializer(locator);           // after the icon cache
  registerAuthCubit(locator);                         // after AuthRepository
  registerSettingsRemoteDataSource(locator);          // after RemoteSyncClient
  registerClipboardRemoteDataSource(locator);         // after RemoteSyncClient
  registerSourceAppCache(locator, paths);             // after both of its serializers
  registerSourceAppIconService(locator);              // after the icon cache
  registerSourceAppProvider(locator);                 // after both caches
  registerBaseClipboardManager(locator);              // after SourceAppProvider
  registerClipboardRepository(locator);               // after ClipboardRemoteDataSource, icons
  registerSettingsRepository(locator);                // after both settings data sources, icons
  registerClipboardDetailCubit(locator);              // after the clipboard manager, stores
  registerSearchCubit(locator);                       // after SettingsRepository, AuthRepository
  registerSettingsCubit(locator);                     // after SettingsRepository, AuthRepository
  registerLocalSettingsRepository(locator);           // after SettingsRepository
  registerRetentionCleanupService(locator);           // after the store, SettingsRepository
  registerClipboardCubit(locator);                    // after RetentionCleanupService

  // --- Window, global hotkeys and sharing ---------------------------------
  // All lazy, so appended: each is built at its first resolution.
  registerWindowManager(locator);         // resolves nothing
  registerHotkeyManagerService(locator);  // resolves the hotkey facility at first use
  registerShareService(locator, paths);   // resolves nothing
  registerWindowController(locator);      // after WindowManager and SourceAppProvider
  // --- end of window, global hotkeys and sharing --------------------------

  // --- Application shell ---------------------------------------------------
  registerTrayManagerService(locator);  // after WindowController and the history
  // --- end of application shell ---------------------------------------------

  // --- Link previews -------------------------------------------------------
  registerLinkMetadataFetcher(locator);
  // --- end of link previews -----------------------------------------------
  co_return;
}

}  // namespace corvane
