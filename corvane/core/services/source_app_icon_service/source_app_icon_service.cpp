/*
 * Looks up an application's icon bytes in the injected icon cache by bundle id. It returns
 * whatever the cache holds, or nothing when the cache has no entry.
 */
#include "corvane/core/services/source_app_icon_service/source_app_icon_service.h"

namespace corvane {

SourceAppIconService::SourceAppIconService(
    std::shared_ptr<CacheService<foundation::Bytes>> iconCache)
    : iconCache_(std::move(iconCache)) {}

QCoro::Task<std::optional<foundation::Bytes>> SourceAppIconService::getIcon(std::string bundleId) {
  auto lookup = iconCache_->get(std::move(bundleId));
  auto icon = co_await std::move(lookup);
  co_return icon;
}

}  // namespace corvane
