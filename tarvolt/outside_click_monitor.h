#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "tarvolt/os/os_services.h"

namespace tarvolt {

// Hides the window when the user presses a mouse button outside it. The
// library is not told: it keeps its remembered paste target. UI thread only.
class OutsideClickMonitor {
 public:
  OutsideClickMonitor(std::shared_ptr<OsServices> os, QWidget* window);

  // Whether the desktop gave us a monitor at all.
  bool isInstalled() const { return handle_ != nullptr; }

  void onMouseDown(QPoint globalPosition);

 private:
  std::shared_ptr<OsServices> os_;
  QPointer<QWidget> window_;
  std::unique_ptr<MonitorHandle> handle_;
};

}  // namespace tarvolt
