#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "corvane/core/platform/source_app/source_app_model.h"
#include "corvane/core/platform/source_app/source_app_provider.h"
#include "corvane/core/services/cache_service/cache_service.h"
#include "engine/channels/method_channel.h"
#include "foundation/async/clock.h"

namespace corvane {

// The frontmost application from the host's "tarvolt/frontmost_app", with names
// kept for 30 days and icons for 7 in the disk caches: an application keeps the
// name it was first seen under until that entry expires. What the caches gave for
// an application is kept for a minute, so copies in a row read no file. UI thread
// only.
class MethodChannelSourceAppProvider : public SourceAppProvider {
 public:
  static constexpr foundation::Duration kNameTtl = std::chrono::seconds(2592000);
  static constexpr foundation::Duration kIconTtl = std::chrono::seconds(604800);

  static constexpr foundation::Duration kRecentFor = std::chrono::minutes(1);

  MethodChannelSourceAppProvider(
      std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache,
      std::shared_ptr<CacheService<foundation::Bytes>> iconCache,
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  MethodChannelSourceAppProvider(
      std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache,
      std::shared_ptr<CacheService<foundation::Bytes>> iconCache,
      engine::BinaryMessenger& messenger,
      std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  QCoro::Task<std::optional<SourceApp>> getFrontmostApp() override;

 private:
  QCoro::Task<std::optional<SourceApp>> query();

  std::shared_ptr<CacheService<SourceAppModel>> sourceAppCache_;
  std::shared_ptr<CacheService<foundation::Bytes>> iconCache_;
  std::shared_ptr<foundation::Clock> clock_;
  engine::MethodChannel channel_;
  struct Recent {
    SourceApp app;
    foundation::DateTime until;
  };
  std::unordered_map<std::string, Recent> recent_;  // by bundle id
};

}  // namespace corvane
