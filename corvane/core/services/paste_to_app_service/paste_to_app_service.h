#pragma once

#include <string>

#include <qcoro/qcorotask.h>

namespace corvane {

// Pastes the clipboard into a running application.
class PasteToAppService {
 public:
  virtual ~PasteToAppService() = default;
  // True once the host has posted the paste keys; errors reach the caller.
  virtual QCoro::Task<bool> pasteToApp(std::string bundleId) = 0;
};

}  // namespace corvane
