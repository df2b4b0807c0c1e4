/*
 * Registers the app's services with the service locator, one registration call per row, in a fixed
 * order. The trailing numbers are the row numbers that the registration headers use. Lazy entries
 * are built when first resolved, so the window block can come last without changing what gets
 * built. The paths object and a folder provider made from it are passed to the registrations that
 * need file locations.
 */
#include "corvane/core/di/injection.h"

#include "corvane/core/di/register_backend.h"
#include "corvane/core/di/register_data.h"
#include "corvane/core/di/register_host.h"
#include "corvane/core/di/register_link_preview.h"
#include "corvane/core/di/register_persistence.h"
#include "corvane/core/di/register_settings_auth.h"
#include "corvane/core/di/register_telemetry.h"
#include "corvane/core/di/register_window.h"
#include "platform/paths/standard_paths.h"

namespace corvane {

QCoro::Task<void> configureDependencies(foundation::ServiceLocator& locator,
                                        std::shared_ptr<platform::Paths> paths) {
  // Without a given paths object, the platform's standard paths are used. The same object goes to
  // the icon cache, the source-app cache and the share service.
  if (!paths) paths = std::make_shared<platform::StandardPaths>();
  // The provider captures the paths and asks for the folder on each call, so the folder is not
  // looked up until a database calls it.
  const FolderProvider supportFolder = [paths] { return paths->applicationSupportFolder(); };

  // Registered first: row 30, the DeepLinkService that starts listening when it is constructed, is
  // registered later over this client.
  registerDeepLinkClient(locator);                    // 1
  registerClipboardDatabase(locator, supportFolder);  // 2
  registerSettingsDatabase(locator, supportFolder);   // 3
  registerStringBytesSerializer(locator);             // 4
  registerUint8ListToListIntSerializer(locator);      // 5
  registerAnalyticsClient(locator);                   // 6
  // Rows 32 and 34, the auth data source and the remote sync client, are registered after this
  // backend client they are built over.
  registerSupabaseClient(locator);                    // 7
  registerEncryptedPreferences(locator);              // 8
  registerUpdateFramework(locator);                   // 10
  registerFeedbackCubit(locator);                     // 12
  registerOnboardingCubit(locator);                   // 13
  registerPasteToAppService(locator);                 // 16
  registerObservabilityService(locator);              // 17
  registerAnalyticsService(locator);                  // 18
  registerAccessibilityDataSource(locator);           // 19
  registerSecureStorageService(locator);              // 20
  // Comes right after the secure storage at row 20; the RetentionTracker constructor takes a
  // SecureStorageService.
  registerRetentionTracker(locator);                  // 21
  registerFeedbackService(locator);                   // 22
  registerAppUpdateService(locator);                  // 25
  registerDeviceIdProvider(locator);                  // 26
  registerClipboardLocalDataSources(locator);         // 27, 28
  registerAccessibilityRepository(locator);           // 29
  // An eager singleton over row 1, registered after it.
  registerDeepLinkService(locator);                   // 30
  registerSettingsLocalDataSource(locator);           // 31
  registerAuthDataSource(locator);                    // 32
  registerIconCache(locator, paths);                  // 33
  registerRemoteSyncClient(locator);                  // 34
  registerAccessibilityCubit(locator);                // 35
  registerLocalClipboardRepositories(locator);        // 36, 37
  registerAuthRepository(locator);                    // 38
  registerSourceAppJsonSerializer(locator);           // 39
  registerAuthCubit(locator);                         // 40
  registerSettingsRemoteDataSource(locator);          // 41
  registerClipboardRemoteDataSource(locator);         // 42
  registerSourceAppCache(locator, paths);             // 43
  registerSourceAppIconService(locator);              // 44
  registerSourceAppProvider(locator);                 // 45
  // The clipboard manager follows the source-app provider at row 45; its constructor takes a
  // SourceAppProvider.
  registerBaseClipboardManager(locator);              // 46
  registerClipboardRepository(locator);               // 48
  registerSettingsRepository(locator);                // 49
  registerSettingsCubit(locator);                     // 52
  registerLocalSettingsRepository(locator);           // 53

  // --- Window, global hotkeys and sharing ---------------------------------
  // All lazy: appended here, they are built at their first resolution just
  // as at their places in the order (9, 14, 24, 47).
  registerWindowManager(locator);         // 9
  registerHotkeyManagerService(locator);  // 14
  // Receives the same paths object as the icon and source-app caches.
  registerShareService(locator, paths);   // 24
  registerWindowController(locator);      // 47
  // --- end of window, global hotkeys and sharing --------------------------

  // --- Link previews -------------------------------------------------------
  registerLinkMetadataFetcher(locator);
  // --- end of link previews -----------------------------------------------
  co_return;
}

}  // namespace corvane
