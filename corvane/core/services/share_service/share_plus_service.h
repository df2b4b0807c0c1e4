#pragma once

#include <memory>

#include "corvane/core/services/share_service/share_service.h"
#include "foundation/async/clock.h"
#include "platform/paths/paths.h"
#include "platform/share/share_sheet.h"

namespace corvane {

// Shares through the share sheet and reports "share_used" with the kind of
// content. Image bytes go through a temporary file in a private per-user
// folder, removed 10 s after the share call ends. UI thread only.
class SharePlusService : public ShareService {
 public:
  static constexpr foundation::Duration kTemporaryImageLifetime = std::chrono::seconds(10);

  SharePlusService(std::shared_ptr<platform::ShareSheet> sheet,
                   std::shared_ptr<platform::Paths> paths,
                   std::shared_ptr<foundation::Clock> clock = foundation::systemClock());

  QCoro::Task<void> shareText(std::string text) override;
  QCoro::Task<void> shareUrl(std::string url) override;
  QCoro::Task<void> shareImageBytes(foundation::Bytes bytes) override;
  QCoro::Task<void> shareFile(std::string path) override;

  // "jpg", "png" or "gif" from the first bytes; "png" for anything else.
  static std::string imageExtension(const foundation::Bytes& bytes);

 private:
  QCoro::Task<void> shareWrittenImage(foundation::Bytes bytes, std::string& path);
  void scheduleRemoval(const std::string& path);

  std::shared_ptr<platform::ShareSheet> sheet_;
  std::shared_ptr<platform::Paths> paths_;
  std::shared_ptr<foundation::Clock> clock_;
};

}  // namespace corvane
