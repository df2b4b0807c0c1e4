/*
 * Binds the link metadata fetcher interface to the Qt fetcher, which is built on its first get and
 * then shared.
 */
#include "corvane/app/di/register_link_preview.h"

#include "platform/link_preview/qt_link_metadata_fetcher.h"

namespace corvane {

void registerLinkMetadataFetcher(foundation::ServiceLocator& locator) {
  locator.registerLazySingleton<platform::LinkMetadataFetcher>(
      []() { return std::make_shared<platform::QtLinkMetadataFetcher>(); });
}

}  // namespace corvane
