#include "tarvolt/outside_click_monitor.h"

namespace tarvolt {

OutsideClickMonitor::OutsideClickMonitor(std::shared_ptr<OsServices> os, QWidget* window)
    : os_(std::move(os)), window_(window) {
  // The handler holds the window weakly: a click after it is gone does nothing.
  handle_ = os_->addGlobalMouseDownMonitor([this](QPoint p) { onMouseDown(p); });
}

void OutsideClickMonitor::onMouseDown(QPoint globalPosition) {
  if (!window_) return;
  // Where the server has the window, not where the toolkit last heard it was.
  if (window_->isVisible() && !os_->frameOnScreen(window_).contains(globalPosition))
    os_->orderOut(window_);
}

}  // namespace tarvolt
