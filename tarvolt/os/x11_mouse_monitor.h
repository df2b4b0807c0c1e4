#pragma once

#include <memory>

#include "tarvolt/os/os_services.h"

class QSocketNotifier;
struct _XDisplay;

namespace tarvolt {

// Watches left and right button presses on the whole screen through XInput2
// raw events, on a connection of its own so no other request swallows them.
class X11MouseMonitor : public MonitorHandle {
 public:
  // Nothing when there is no display or no XInput2.
  static std::unique_ptr<MonitorHandle> start(OsServices::MouseDownHandler handler);
  ~X11MouseMonitor() override;

  // Whether a screen position lies over one of this process's visible windows.
  static bool isOverOwnWindow(QPoint position);

 private:
  X11MouseMonitor(_XDisplay* display, int opcode, OsServices::MouseDownHandler handler);
  void drain();

  _XDisplay* display_;
  int opcode_;
  OsServices::MouseDownHandler handler_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tarvolt
