#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// The tray's row (lazy): the icon and menu over the desktop's tray.
void registerTrayManagerService(foundation::ServiceLocator& locator);

}  // namespace corvane
