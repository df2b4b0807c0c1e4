#pragma once

#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

namespace platform {

// Hands content to the user to send on. Each call completes when the user is
// done with it (the share window closed), whatever they chose. UI thread only.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual QCoro::Task<void> shareText(std::string text) = 0;
  virtual QCoro::Task<void> shareFiles(std::vector<std::string> paths) = 0;
};

}  // namespace platform
