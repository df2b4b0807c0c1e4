#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// The host-facing services, each at its place in the registration order.
void registerPasteToAppService(foundation::ServiceLocator& locator);
void registerAccessibilityDataSource(foundation::ServiceLocator& locator);
void registerAccessibilityRepository(foundation::ServiceLocator& locator);
void registerAccessibilityCubit(foundation::ServiceLocator& locator);
void registerSourceAppJsonSerializer(foundation::ServiceLocator& locator);
void registerSourceAppIconService(foundation::ServiceLocator& locator);
void registerSourceAppProvider(foundation::ServiceLocator& locator);
void registerBaseClipboardManager(foundation::ServiceLocator& locator);

}  // namespace corvane
