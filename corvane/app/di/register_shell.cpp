/*
 * Registers the tray manager and builds the two callback bundles it receives: one over the
 * clipboard history, and one over settings, navigation and app-level actions. Each callback
 * fetches its service from the locator only when it runs, not when the bundle is built. Building
 * the tray therefore builds none of the cubits, but the locator must outlive the tray. The window
 * controller is fetched at the tray's first get, and the tray facility is a new QtTrayFacility.
 */
#include "corvane/app/di/register_shell.h"

#include <QApplication>

#include "corvane/app/routes/app_router.h"
#include "corvane/app/tray_manager/tray_manager_service_impl.h"
#include "corvane/core/platform/source_app/source_app_provider.h"
#include "corvane/core/services/app_update/app_update_service.h"
#include "corvane/core/settings/settings_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_cubit.h"
#include "corvane/features/clipboard/presentation/cubit/clipboard_detail_cubit.h"
#include "corvane/features/feedback/feedback_cubit.h"
#include "foundation/bloc/hydrated_storage.h"
#include "platform/tray/qt_tray_facility.h"

namespace corvane {

namespace {

// The holders are taken from the locator at each use, as the tray's actions ask.
TrayHistory trayHistory(foundation::ServiceLocator& locator) {
  TrayHistory history;
  history.items = [&locator]() -> std::optional<ItemSlice> {
    return locator.get<ClipboardCubit>()->state().clipboardItems.value();
  };
  // Each state change reaches the tray as a bare onChange call, which then rereads the items
  // through items(). The result of listen is returned to the tray as it is.
  history.watch = [&locator](std::function<void()> onChange,
                             std::function<void(std::exception_ptr)> onError) {
    return locator.get<ClipboardCubit>()->stream().listen(
        [onChange](const ClipboardState&) { onChange(); }, std::move(onError));
  };
  history.copyToClipboard = [&locator](ClipboardItem item) {
    return locator.get<ClipboardDetailCubit>()->copyToClipboard(std::move(item));
  };
  history.pasteToApp = [&locator](std::string bundleId, ClipboardItem item) {
    return locator.get<ClipboardDetailCubit>()->handlePasteToApp(std::move(bundleId),
                                                                 std::move(item));
  };
  history.clearHistory = [&locator]() { return locator.get<ClipboardCubit>()->clearClipboard(); };
  return history;
}

TrayApplication trayApplication(foundation::ServiceLocator& locator) {
  TrayApplication app;
  app.settings = [&locator]() -> std::optional<UserSettings> {
    return locator.get<SettingsCubit>()->state().settings.value();
  };
  app.watchSettings = [&locator](std::function<void()> onChange,
                                 std::function<void(std::exception_ptr)> onError) {
    return locator.get<SettingsCubit>()->stream().listen(
        [onChange](const SettingsState&) { onChange(); }, std::move(onError));
  };
  app.startPrivateSession = [&locator](std::optional<int> minutes) {
    return locator.get<SettingsCubit>()->startPrivateSession(minutes);
  };
  // A private session is stopped by turning incognito mode off.
  app.stopPrivateSession = [&locator]() {
    return locator.get<SettingsCubit>()->updateIncognitoMode(false);
  };
  // Reports whether the process-wide router has a current page. Calling it makes the router if it
  // does not exist yet.
  app.navigatorMounted = [] { return appRouter().current() != nullptr; };
  // The bool returned by openSettingsSection, which says whether the section was reached, is
  // dropped; this task only waits for the navigation to finish.
  app.openSettings = [](std::string section) -> QCoro::Task<void> {
    auto shown = openSettingsSection(appRouter(), std::move(section));
    co_await std::move(shown);
  };
  app.requestFeedback = [&locator] { locator.get<FeedbackCubit>()->requestFeedback(); };
  app.checkForUpdates = [&locator] { return locator.get<AppUpdateService>()->checkFromMenu(); };
  app.frontmostApp = [&locator] { return locator.get<SourceAppProvider>()->getFrontmostApp(); };
  // One of our windows (the main one, the share window) has the keyboard focus.
  app.ownWindowActive = [] { return QApplication::activeWindow() != nullptr; };
  // Does nothing when no hydrated storage exists; otherwise it waits until the store has closed.
  app.closeStateStore = []() -> QCoro::Task<void> {
    if (auto store = foundation::hydratedStorage()) {
      auto closing = store->close();
      co_await std::move(closing);
    }
  };
  return app;
}

}  // namespace

// trayHistory and trayApplication run at the first get. Their callbacks put off every other lookup
// until the tray calls them.
void registerTrayManagerService(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<TrayManagerService>([&locator]() {
    return std::make_shared<TrayManagerServiceImpl>(locator.get<WindowController>(),
                                                    std::make_shared<platform::QtTrayFacility>(),
                                                    trayHistory(locator), trayApplication(locator));
  });
}

}  // namespace corvane
