#pragma once

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "corvane/core/services/cache_service/cache_service.h"
#include "foundation/bytes/bytes.h"

namespace corvane {

// The icon an application has in the icon cache, if any.
class SourceAppIconService {
 public:
  explicit SourceAppIconService(std::shared_ptr<CacheService<foundation::Bytes>> iconCache);
  virtual ~SourceAppIconService() = default;

  virtual QCoro::Task<std::optional<foundation::Bytes>> getIcon(std::string bundleId);

 private:
  std::shared_ptr<CacheService<foundation::Bytes>> iconCache_;
};

}  // namespace corvane
