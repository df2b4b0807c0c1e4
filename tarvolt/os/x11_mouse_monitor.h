#pragma once

#include <QRect>
#include <memory>
#include <optional>

#include "tarvolt/os/os_services.h"

class QSocketNotifier;
class QWidget;
struct _XDisplay;

namespace tarvolt {

// Watches left and right button presses on the whole screen through XInput2
// raw events, on a connection of its own so no other request swallows them.
// UI thread only: the connection is read through a socket notifier.
class X11MouseMonitor : public MonitorHandle {
 public:
  // Nothing when there is no display or no XInput2.
  static std::unique_ptr<MonitorHandle> start(OsServices::MouseDownHandler handler);
  ~X11MouseMonitor() override;

  // Where a top-level window is on the screen as the X server has it now, the
  // window manager's frame included, in device pixels. Qt's own geometry may
  // lag behind the server, and for a window embedded in another (the tray
  // icon) it is relative to the embedder. Nothing for a window without a
  // native window or one that is gone.
  static std::optional<QRect> serverFrame(_XDisplay* display, const QWidget* window);

 private:
  X11MouseMonitor(_XDisplay* display, int opcode, OsServices::MouseDownHandler handler);
  void drain();
  // Whether a screen position (device pixels) lies over one of this process's visible windows.
  bool isOverOwnWindow(QPoint position) const;

  _XDisplay* display_;
  int opcode_;
  OsServices::MouseDownHandler handler_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tarvolt
