#pragma once

#include <memory>

#include "foundation/di/service_locator.h"
#include "platform/paths/paths.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// The window, global hotkeys and sharing; every one a lazy singleton.

// platform::WindowManager as ChannelWindowManager: the host's window over the
// "window_manager" channel.
void registerWindowManager(foundation::ServiceLocator& locator);

// HotkeyManagerService as HotkeyManagerServiceImpl over the X11 hot-key
// facility, not initialised; initialize is started right after it is made.
void registerHotkeyManagerService(foundation::ServiceLocator& locator);

// ShareService as SharePlusService over the share window of our own.
void registerShareService(foundation::ServiceLocator& locator,
                          std::shared_ptr<platform::Paths> paths);

// WindowController as WindowControllerImpl over the window manager and the
// SourceAppProvider, with the overlay window options, not initialised;
// initialize is started right after it is made.
void registerWindowController(foundation::ServiceLocator& locator);

}  // namespace corvane
