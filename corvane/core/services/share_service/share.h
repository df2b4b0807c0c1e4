#pragma once

#include <memory>

#include "corvane/core/services/share_service/share_service.h"

namespace corvane {

// The views' way to the share service; until the root view sets the service
// each call logs and shares nothing. UI thread only.
class Share {
 public:
  static void setService(std::shared_ptr<ShareService> service);
  static std::shared_ptr<ShareService> service();

  static QCoro::Task<void> shareText(std::string text);
  static QCoro::Task<void> shareUrl(std::string url);
  static QCoro::Task<void> shareImageBytes(foundation::Bytes bytes);
  static QCoro::Task<void> shareFile(std::string path);
};

}  // namespace corvane
