#pragma once

#include <qcoro/qcorotask.h>

namespace corvane {

// The update check the tray menu offers. UI thread only.
class AppUpdateService {
 public:
  virtual ~AppUpdateService() = default;
  // The framework's interactive check; its errors pass to the caller.
  virtual QCoro::Task<void> checkFromMenu() = 0;
};

}  // namespace corvane
