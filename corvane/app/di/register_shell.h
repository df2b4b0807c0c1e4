#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// The tray's row (lazy): the icon and menu over the desktop's tray.
void registerTrayManagerService(foundation::ServiceLocator& locator);

}  // namespace corvane
