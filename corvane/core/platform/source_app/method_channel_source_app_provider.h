#pragma once

#include <memory>

#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/platform/source_app/source_app_provider.h"
#include "corvane/core/services/cache_service/cache_service.h"
#include "engine/channels/method_channel.h"

namespace corvane {

// The frontmost application from the host's "tarvolt/frontmost_app", with names
// kept for 30 days and icons for 7 in the disk caches: an application keeps the
// name it was first seen under until that entry expires. UI thread only.
class MethodChannelSourceAppProvider : public SourceAppProvider {
 public:
  static constexpr foundation::Duration kNameTtl = std::chrono::seconds(2592000);
  static constexpr foundation::Duration kIconTtl = std::chrono::seconds(604800);

  MethodChannelSourceAppProvider(std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache,
                                 std::shared_ptr<CacheService<foundation::Bytes>> iconCache);
  MethodChannelSourceAppProvider(std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache,
                                 std::shared_ptr<CacheService<foundation::Bytes>> iconCache,
                                 engine::BinaryMessenger& messenger);

  QCoro::Task<std::optional<SourceApp>> getFrontmostApp() override;

 private:
  QCoro::Task<std::optional<SourceApp>> query();

  std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache_;
  std::shared_ptr<CacheService<foundation::Bytes>> iconCache_;
  engine::MethodChannel channel_;
};

}  // namespace corvane
