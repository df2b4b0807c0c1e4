#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/bytes/bytes.h"

namespace corvane {

// Hands history items to the share sheet. UI thread only.
class ShareService {
 public:
  virtual ~ShareService() = default;
  virtual QCoro::Task<void> shareText(std::string text) = 0;
  virtual QCoro::Task<void> shareUrl(std::string url) = 0;
  virtual QCoro::Task<void> shareImageBytes(foundation::Bytes bytes) = 0;
  virtual QCoro::Task<void> shareFile(std::string path) = 0;
};

}  // namespace corvane
