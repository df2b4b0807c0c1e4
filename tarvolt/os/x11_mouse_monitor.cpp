/*
 * Reports left and right button presses anywhere on the screen. start opens a separate X
 * connection, checks for XInput2 and selects raw button presses on the root window. The instance
 * then watches that connection's socket. drain reads every queued event, keeps presses of buttons
 * 1 and 3, asks for the pointer position, skips positions over this process's visible top-level
 * windows, and hands the rest to the handler in logical pixels. serverFrame also serves
 * X11OsServices for window frames.
 */
#include "tarvolt/os/x11_mouse_monitor.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace tarvolt {

std::unique_ptr<MonitorHandle> X11MouseMonitor::start(OsServices::MouseDownHandler handler) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return nullptr;
  int opcode = 0, event = 0, error = 0;
  // 2.1 or later: raw events arrive even while another client holds a grab
  // (window managers grab clicks on the windows they manage).
  int major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success) {
    XCloseDisplay(d);
    return nullptr;
  }
  // The mask has one bit per XI event type; only raw presses are set, for all master devices, on
  // the root window.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonPress);
  XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  // Flushing sends the selection to the server before anything waits on the socket.
  XFlush(d);
  return std::unique_ptr<MonitorHandle>(new X11MouseMonitor(d, opcode, std::move(handler)));
}

X11MouseMonitor::X11MouseMonitor(_XDisplay* display, int opcode,
                                 OsServices::MouseDownHandler handler)
    : display_(display), opcode_(opcode), handler_(std::move(handler)) {
  // The notifier fires when the socket has data; drain must then also empty what Xlib has already
  // buffered.
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this]() { drain(); });
}

X11MouseMonitor::~X11MouseMonitor() {
  // The notifier goes before the display is closed, so it never watches a closed socket.
  notifier_.reset();
  XCloseDisplay(display_);
}

std::optional<QRect> X11MouseMonitor::serverFrame(_XDisplay* display, const QWidget* window) {
  const Window id = window->internalWinId();
  if (!id) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  Window child = 0, geometryRoot = 0;
  int x = 0, y = 0, ignoredX = 0, ignoredY = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  // Both fail (the error handler of X11OsServices swallows the error) for a window that is gone.
  if (!XTranslateCoordinates(display, id, root, 0, 0, &x, &y, &child) ||
      !XGetGeometry(display, id, &geometryRoot, &ignoredX, &ignoredY, &width, &height, &border,
                    &depth))
    return std::nullopt;
  // The frame starts as the client window's origin in root coordinates and its own size, without
  // border.
  QRect frame(x, y, int(width), int(height));
  // _NET_FRAME_EXTENTS: left, right, top, bottom.
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, id, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                         False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 32 && count == 4) {
      const auto* e = reinterpret_cast<const unsigned long*>(data);
      // Extents widen the rectangle on each side: a 100x100 window at (10,40) with extents
      // 4,4,30,4 gives a frame at (6,10) of 108x134.
      frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }
    XFree(data);
  }
  return frame;
}

bool X11MouseMonitor::isOverOwnWindow(QPoint position) const {
  // Each visible top-level widget is checked against the server's frame, which costs round trips
  // on this connection per widget.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    const auto frame = serverFrame(display_, w);
    if (frame && frame->contains(position)) return true;
  }
  return false;
}

void X11MouseMonitor::drain() {
  // Xlib reads ahead: handle everything queued, not just what woke us.
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    // Events from other extensions, and core events, are dropped.
    if (e.xcookie.type != GenericEvent || e.xcookie.extension != opcode_) continue;
    if (!XGetEventData(display_, &e.xcookie)) continue;
    bool press = false;
    if (e.xcookie.evtype == XI_RawButtonPress) {
      auto* raw = static_cast<XIRawEvent*>(e.xcookie.data);
      press = raw->detail == 1 || raw->detail == 3;  // left, right
    }
    // The cookie data is freed here, before the position query and handler, so only the press flag
    // is kept.
    XFreeEventData(display_, &e.xcookie);
    if (!press) continue;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int buttons = 0;
    // Raw events carry no screen position, so the pointer is queried; the position is where it is
    // when drain runs.
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &winX,
                       &winY, &buttons))
      continue;
    // Clicks in this process's own windows (its menus, the tray icon and its
    // menu) are not outside clicks.
    if (isOverOwnWindow({rootX, rootY})) continue;
    // Root coordinates are device pixels; dividing by the ratio gives logical pixels: with ratio
    // 2, (1000,600) becomes (500,300).
    const qreal ratio = qApp->devicePixelRatio();
    handler_(QPoint(qRound(rootX / ratio), qRound(rootY / ratio)));
  }
}

}  // namespace tarvolt
