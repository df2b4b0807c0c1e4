#include "tarvolt/os/x11_os_services.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "tarvolt/os/x11_mouse_monitor.h"

// X11 headers last: their macros (None, Bool, Status...) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tarvolt {

namespace {

// Windows vanish between listing and reading them; such errors are expected
// and must not end the process (Xlib's default handler does).
int ignoreXError(Display*, XErrorEvent* e) {
  foundation::Log("X11OsServices").fine("X error " + std::to_string(int(e->error_code)));
  return 0;
}

// A 32-bit property as longs (Xlib hands format-32 data as long).
std::vector<unsigned long> cardinalProperty(Display* d, Window w, Atom property, Atom type) {
  std::vector<unsigned long> out;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 0x7fffffff, False, type, &actualType, &format, &count,
                         &after, &data) == Success &&
      data) {
    if (format == 32) {
      auto* values = reinterpret_cast<unsigned long*>(data);
      out.assign(values, values + count);
    }
    XFree(data);
  }
  return out;
}

QString wmClassOf(Display* d, Window w) {
  XClassHint hint{nullptr, nullptr};
  if (!XGetClassHint(d, w, &hint)) return {};
  QString cls = hint.res_class ? QString::fromUtf8(hint.res_class) : QString();
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return cls;
}

}  // namespace

X11OsServices::X11OsServices(std::shared_ptr<DesktopEntries> entries)
    : entries_(entries ? std::move(entries) : std::make_shared<DesktopEntries>()) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw foundation::Exception("Cannot open the X display");
  XSetErrorHandler(ignoreXError);
}

X11OsServices::~X11OsServices() {
  if (timeWindow_) XDestroyWindow(display_, timeWindow_);
  if (display_) XCloseDisplay(display_);
}

unsigned long X11OsServices::atom(const char* name) { return XInternAtom(display_, name, False); }

bool X11OsServices::windowManagerRunning() {
  Window root = DefaultRootWindow(display_);
  auto check = cardinalProperty(display_, root, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
  if (check.empty() || check[0] == 0) return false;
  // A stale check window left by a window manager that died points nowhere.
  auto self = cardinalProperty(display_, check[0], atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
  return !self.empty() && self[0] == check[0];
}

std::string X11OsServices::applicationIdOf(unsigned long window) {
  const QString cls = wmClassOf(display_, window);
  if (cls.isEmpty()) return {};
  if (auto entry = entries_->findByWmClass(cls)) return entry->id.toStdString();
  return cls.toStdString();
}

std::optional<QImage> X11OsServices::windowIcon(unsigned long window) {
  // _NET_WM_ICON: width, height, then width*height ARGB pixels, repeated.
  auto data = cardinalProperty(display_, window, atom("_NET_WM_ICON"), XA_CARDINAL);
  size_t best = 0, bestArea = 0;
  for (size_t i = 0; i + 2 <= data.size();) {
    const unsigned long w = data[i], h = data[i + 1];
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || i + 2 + w * h > data.size()) break;
    if (w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
    i += 2 + w * h;
  }
  if (bestArea == 0) return std::nullopt;
  const int w = int(data[best]), h = int(data[best + 1]);
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = QRgb(data[best + 2 + size_t(y) * w + x] & 0xffffffffUL);
  }
  return image;
}

FrontmostApplication X11OsServices::frontmostApplication() {
  Window root = DefaultRootWindow(display_);
  auto active = cardinalProperty(display_, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
  if (active.empty() || active[0] == 0) return {};
  const Window w = active[0];
  const QString cls = wmClassOf(display_, w);
  if (cls.isEmpty()) return {};
  FrontmostApplication app;
  auto entry = entries_->findByWmClass(cls);
  app.bundleId = entry ? entry->id.toStdString() : cls.toStdString();
  app.name = entry && !entry->name.isEmpty() ? entry->name.toStdString() : cls.toStdString();
  app.icon = windowIcon(w);
  if (!app.icon && entry && !entry->icon.isEmpty()) {
    QIcon icon = entry->icon.startsWith('/') ? QIcon(entry->icon) : QIcon::fromTheme(entry->icon);
    QSize size(128, 128);
    const auto sizes = icon.availableSizes();
    for (const QSize& s : sizes)
      if (s.width() * s.height() > size.width() * size.height()) size = s;
    QImage image = icon.pixmap(size).toImage();
    if (!image.isNull()) app.icon = image;
  }
  return app;
}

bool X11OsServices::isAccessibilityTrusted() {
  if (xtest_ < 0) {
    int event = 0, error = 0, major = 0, minor = 0;
    xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor) ? 1 : 0;
  }
  return xtest_ == 1;
}

// X11 has no permission to ask for: the answer is the same as the check.
bool X11OsServices::requestAccessibilityTrust() { return isAccessibilityTrusted(); }

std::vector<unsigned long> X11OsServices::clientWindows() {
  Window root = DefaultRootWindow(display_);
  auto list = cardinalProperty(display_, root, atom("_NET_CLIENT_LIST"), XA_WINDOW);
  if (!list.empty() || windowManagerRunning()) return list;
  // Without a window manager the mapped top-level windows are the clients.
  Window rootOut = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, root, &rootOut, &parent, &children, &count) && children) {
    for (unsigned int i = 0; i < count; ++i)
      if (isMapped(children[i])) list.push_back(children[i]);
    XFree(children);
  }
  return list;
}

std::vector<RunningApplication> X11OsServices::runningApplications(const std::string& bundleId) {
  std::vector<RunningApplication> out;
  // Windows without WM_CLASS have the empty id; they are no one's to paste into.
  if (bundleId.empty()) return out;
  for (unsigned long w : clientWindows())
    if (applicationIdOf(w) == bundleId) out.push_back({bundleId, w});
  return out;
}

void X11OsServices::activate(const RunningApplication& app) {
  const Window w = app.window;
  const Time now = serverTime();
  if (windowManagerRunning()) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // source: a pager, which window managers obey
    // Without a real time, focus-stealing prevention keeps the current window.
    e.xclient.data.l[1] = long(now);
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XMapRaised(display_, w);
    XSetInputFocus(display_, w, RevertToParent, now);
  }
  XFlush(display_);
}

bool X11OsServices::isActive(const RunningApplication& app) {
  if (!windowManagerRunning()) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == app.window;
  }
  auto active = cardinalProperty(display_, DefaultRootWindow(display_), atom("_NET_ACTIVE_WINDOW"),
                                 XA_WINDOW);
  return !active.empty() && active[0] == app.window;
}

void X11OsServices::postPasteKeys() {
  const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
  const KeyCode v = XKeysymToKeycode(display_, XK_v);
  // A key the keyboard map lacks drops only its own events.
  const std::pair<KeyCode, bool> events[] = {
      {control, true}, {v, true}, {v, false}, {control, false}};
  for (auto [code, down] : events)
    if (code != 0) XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  XFlush(display_);
}

std::unique_ptr<MonitorHandle> X11OsServices::addGlobalMouseDownMonitor(MouseDownHandler handler) {
  return X11MouseMonitor::start(std::move(handler));
}

unsigned long X11OsServices::serverTime() {
  // The server stamps a property change; a zero-length append changes nothing.
  if (!timeWindow_) {
    timeWindow_ =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display_, timeWindow_, PropertyChangeMask);
  }
  const Atom stamp = atom("_TARVOLT_TIMESTAMP");
  XChangeProperty(display_, timeWindow_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  XWindowEvent(display_, timeWindow_, PropertyChangeMask, &e);
  return e.xproperty.time;
}

bool X11OsServices::isMapped(unsigned long window) {
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(display_, window, &attrs)) return false;
  return attrs.map_state != IsUnmapped;
}

void X11OsServices::changeState(unsigned long window, const char* state, bool on) {
  const Atom netState = atom("_NET_WM_STATE");
  const Atom value = atom(state);
  if (isMapped(window)) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = netState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    e.xclient.data.l[1] = long(value);
    e.xclient.data.l[3] = 1;  // source: application
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    // A withdrawn window carries its initial state as a plain property.
    auto atoms = cardinalProperty(display_, window, netState, XA_ATOM);
    std::erase(atoms, value);
    if (on) atoms.push_back(value);
    std::vector<long> data(atoms.begin(), atoms.end());
    XChangeProperty(display_, window, netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
  }
  XFlush(display_);
}

void X11OsServices::setDesktop(unsigned long window, bool allDesktops) {
  Window root = DefaultRootWindow(display_);
  long desktop = 0xFFFFFFFFL;
  if (!allDesktops) {
    auto current = cardinalProperty(display_, root, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    desktop = current.empty() ? 0 : long(current[0]);
  }
  const Atom netDesktop = atom("_NET_WM_DESKTOP");
  if (isMapped(window)) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = netDesktop;
    e.xclient.format = 32;
    e.xclient.data.l[0] = desktop;
    e.xclient.data.l[1] = 1;
    XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XChangeProperty(display_, window, netDesktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktop), 1);
  }
  XFlush(display_);
}

void X11OsServices::orderOut(QWidget* window) { window->hide(); }

void X11OsServices::makeKeyAndOrderFront(QWidget* window) {
  if (!window->isVisible()) {
    // Mapping starts the window's state afresh from its properties: put the
    // levels set earlier back while it is still withdrawn.
    // The desktop number goes on before mapping too, so the window maps on
    // every desktop instead of moving there afterwards.
    auto it = states_.find(window->winId());
    if (it != states_.end()) {
      if (it->second.sticky) {
        changeState(window->winId(), "_NET_WM_STATE_STICKY", true);
        setDesktop(window->winId(), true);
      }
      if (it->second.above) changeState(window->winId(), "_NET_WM_STATE_ABOVE", true);
      if (it->second.skipTaskbar) {
        changeState(window->winId(), "_NET_WM_STATE_SKIP_TASKBAR", true);
        changeState(window->winId(), "_NET_WM_STATE_SKIP_PAGER", true);
      }
    }
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void X11OsServices::setJoinsAllSpaces(QWidget* window, bool on) {
  const auto id = window->winId();
  states_[id].sticky = on;
  changeState(id, "_NET_WM_STATE_STICKY", on);
  setDesktop(id, on);
}

void X11OsServices::setSkipTaskbar(QWidget* window, bool on) {
  const auto id = window->winId();
  states_[id].skipTaskbar = on;
  changeState(id, "_NET_WM_STATE_SKIP_TASKBAR", on);
  changeState(id, "_NET_WM_STATE_SKIP_PAGER", on);
}

void X11OsServices::setStatusLevel(QWidget* window, bool on) {
  const auto id = window->winId();
  states_[id].above = on;
  changeState(id, "_NET_WM_STATE_ABOVE", on);
}

}  // namespace tarvolt
