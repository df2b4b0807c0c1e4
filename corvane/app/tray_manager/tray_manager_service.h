#pragma once

#include <qcoro/qcorotask.h>

namespace corvane {

// The tray icon and its menu, which follows the history and the settings. UI thread only.
class TrayManagerService {
 public:
  virtual ~TrayManagerService() = default;
  virtual QCoro::Task<void> initialize() = 0;
  virtual QCoro::Task<void> updateTrayMenu() = 0;
  virtual void startWatchingClipboard() = 0;
  virtual void dispose() = 0;
};

}  // namespace corvane
