#pragma once

#include "foundation/di/service_locator.h"

namespace corvane {

// platform::LinkMetadataFetcher as QtLinkMetadataFetcher (public addresses only, a day's cache);
// lazy singleton.
void registerLinkMetadataFetcher(foundation::ServiceLocator& locator);

}  // namespace corvane
