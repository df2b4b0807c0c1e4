#include "corvane/core/di/injection.h"

#include "corvane/core/di/register_data.h"
#include "corvane/core/di/register_history.h"
#include "corvane/core/di/register_host.h"
#include "corvane/core/di/register_persistence.h"
#include "corvane/core/di/register_telemetry.h"
#include "platform/paths/standard_paths.h"

namespace corvane {

QCoro::Task<void> configureDependencies(foundation::ServiceLocator& locator,
                                        std::shared_ptr<platform::Paths> paths) {
  if (!paths) paths = std::make_shared<platform::StandardPaths>();
  const FolderProvider supportFolder = [paths] { return paths->applicationSupportFolder(); };

  registerClipboardDatabase(locator, supportFolder);  // 2
  registerSettingsDatabase(locator, supportFolder);   // 3
  registerStringBytesSerializer(locator);             // 4
  registerUint8ListToListIntSerializer(locator);      // 5
  registerAnalyticsClient(locator);                   // 6
  registerEncryptedPreferences(locator);              // 8
  registerFeedbackCubit(locator);                     // 12
  registerPasteToAppService(locator);                 // 16
  registerObservabilityService(locator);              // 17
  registerAnalyticsService(locator);                  // 18
  registerAccessibilityDataSource(locator);           // 19
  registerSecureStorageService(locator);              // 20
  registerRetentionTracker(locator);                  // 21
  registerFeedbackService(locator);                   // 22
  registerDeviceIdProvider(locator);                  // 26
  registerClipboardLocalDataSources(locator);         // 27, 28
  registerAccessibilityRepository(locator);           // 29
  registerSettingsLocalDataSource(locator);           // 31
  registerIconCache(locator, paths);                  // 33
  registerAccessibilityCubit(locator);                // 35
  registerLocalClipboardRepositories(locator);        // 36, 37
  registerSourceAppJsonSerializer(locator);           // 39
  registerClipboardRemoteDataSource(locator);         // 42
  registerSourceAppCache(locator, paths);             // 43
  registerSourceAppIconService(locator);              // 44
  registerSourceAppProvider(locator);                 // 45
  registerBaseClipboardManager(locator);              // 46
  registerClipboardRepository(locator);               // 48
  registerLocalSettingsRepository(locator);           // 53

  // ---- History state holders (rows 11, 15, 50). Rows 51, 54 and 55
  // (registerSearchCubit, registerRetentionCleanupService, registerClipboardCubit)
  // join once AuthRepository (row 38) and SettingsRepository (row 49) are built.
  registerSidebarCubit(locator);          // 11
  registerSyntaxHighlighter(locator);     // 15
  registerClipboardDetailCubit(locator);  // 50
  // ---- end of the history state holders
  co_return;
}

}  // namespace corvane
