/*
 * Registers the window manager, hotkey manager, share service and window controller as lazy
 * singletons. The hotkey manager and the window controller start their async initialize as soon as
 * they are built and hand it to foundation::detach without waiting. Their first get can therefore
 * return a service whose initialization is still running.
 */
#include "corvane/app/di/register_window.h"

#include "corvane/app/di/locator_hotkey_press_targets.h"
#include "corvane/core/platform/source_app/source_app_provider.h"
#include "corvane/core/services/hotkey_manager/hotkey_manager_service_impl.h"
#include "corvane/core/services/share_service/share_plus_service.h"
#include "corvane/core/services/window_controller/window_controller_impl.h"
#include "foundation/async/detach.h"
#include "platform/hotkeys/x11_hot_key_facility.h"
#include "platform/screen/qt_screen_retriever.h"
#include "platform/share/qt_share_sheet.h"
#include "platform/window_manager/channel_window_manager.h"

namespace corvane {

void registerWindowManager(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<platform::WindowManager>(
      []() { return std::make_shared<platform::ChannelWindowManager>(); });
}

void registerHotkeyManagerService(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<HotkeyManagerService>([&locator]() {
    auto service = std::make_shared<HotkeyManagerServiceImpl>(
        std::make_shared<platform::X11HotKeyFacility>(),
        std::make_shared<LocatorHotkeyPressTargets>(locator));
    foundation::detach(service->initialize(), "Initializing the hotkey manager",
                       "HotkeyManagerService");
    return service;
  });
}

void registerShareService(foundation::ServiceLocator& locator,
                          std::shared_ptr<platform::Paths> paths) {
  // Only paths is captured, so this factory takes nothing from the locator. An empty paths pointer
  // is passed on as is, without the StandardPaths fallback that the caches get.
  locator.registerLazySingleton<ShareService>([paths]() {
    return std::make_shared<SharePlusService>(std::make_shared<platform::QtShareSheet>(), paths);
  });
}

void registerWindowController(foundation::ServiceLocator& locator) {
  // Getting the controller also builds the window manager and SourceAppProvider if they have not
  // been built yet.
  locator.registerLazySingleton<WindowController>([&locator]() {
    auto controller = std::make_shared<WindowControllerImpl>(
        locator.get<platform::WindowManager>(), locator.get<SourceAppProvider>(),
        std::make_shared<platform::QtScreenRetriever>());
    foundation::detach(controller->initialize(), "Initializing the window controller",
                       "WindowController");
    return controller;
  });
}

}  // namespace corvane
