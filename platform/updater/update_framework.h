#pragma once

#include <qcoro/qcorotask.h>

namespace platform {

// The application's update check. UI thread only.
class UpdateFramework {
 public:
  virtual ~UpdateFramework() = default;
  // The interactive check: looks for a newer version and shows its own window with the
  // answer. Fails when the check could not be made.
  virtual QCoro::Task<void> checkForUpdates() = 0;
};

}  // namespace platform
