#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// Registrations run on the UI thread, like every use of the locator.

// platform::LinkMetadataFetcher as QtLinkMetadataFetcher (public addresses only, a day's cache);
// lazy singleton.
void registerLinkMetadataFetcher(foundation::ServiceLocator& locator);

}  // namespace corvane
