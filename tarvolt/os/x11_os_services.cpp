#include "tarvolt/os/x11_os_services.h"

#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <xcb/xcb.h>

#include "foundation/errors/exception.h"
#include "foundation/log/log.h"
#include "platform/image/bounded_image.h"
#include "tarvolt/os/window_icon.h"
#include "tarvolt/os/x11_mouse_monitor.h"

// X11 headers last: their macros (None, Bool, Status...) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tarvolt {

namespace {

const foundation::Log kLog("host", "X11OsServices");

// Windows vanish between listing and reading them; such errors are expected
// and must not end the process (Xlib's default handler does).
int ignoreXError(Display*, XErrorEvent* e) {
  kLog.fine("X error " + std::to_string(int(e->error_code)));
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

// An image file of a launcher entry's Icon=: an absolute path, or a name
// looked up in the icon theme's folders (the current theme, then hicolor,
// then pixmaps). Runs off the UI thread, so no QIcon.
std::optional<QImage> entryImage(const QString& icon, const QString& theme) {
  QStringList candidates;
  if (icon.startsWith('/')) {
    candidates << icon;
  } else {
    const QStringList sizes = {"512x512", "256x256", "128x128", "96x96",
                               "64x64",   "48x48",   "scalable"};
    for (const QString& data : DesktopEntries::defaultDataDirs()) {
      for (const QString& t : {theme, QString("hicolor")}) {
        if (t.isEmpty()) continue;
        for (const QString& size : sizes)
          for (const char* ext : {".png", ".svg"})
            candidates << data + "/icons/" + t + "/" + size + "/apps/" + icon + ext;
      }
      for (const char* ext : {".png", ".svg", ".xpm"})
        candidates << data + "/pixmaps/" + icon + ext;
    }
  }
  for (const QString& path : candidates) {
    if (!QFileInfo::exists(path)) continue;
    QImageReader reader(path);
    if (reader.format() == "svg" || reader.format() == "svgz") {
      if (auto image = svgImage(path, {128, 128})) return image;
      continue;
    }
    // An icon file is any picture: read within the decoding budget.
    const platform::BoundedImage image = platform::readImage({{}, path});
    if (image.decoded()) return image.image;
  }
  return std::nullopt;
}

// Reads window icons on the cache's background thread, over an xcb
// connection of its own (thread-safe, and apart from the UI thread's Xlib one).
class IconReader {
 public:
  explicit IconReader(QString theme) : theme_(std::move(theme)) {}
  ~IconReader() {
    if (c_) xcb_disconnect(c_);
  }

  std::optional<std::string> iconOf(unsigned long window,
                                    const std::optional<DesktopEntry>& entry) {
    if (auto image = windowImage(window)) return pngBase64(*image);
    if (entry && !entry->icon.isEmpty())
      if (auto image = entryImage(entry->icon, theme_)) return pngBase64(*image);
    return std::nullopt;
  }

 private:
  std::optional<QImage> windowImage(unsigned long window) {
    if (!c_) {
      c_ = xcb_connect(nullptr, nullptr);
      const char* name = "_NET_WM_ICON";
      std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
          xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name),
                                nullptr),
          &std::free);
      if (reply) atom_ = reply->atom;
    }
    if (xcb_connection_has_error(c_) || !atom_) return std::nullopt;
    // Up to 16 MB: more than any icon worth sending.
    auto cookie =
        xcb_get_property(c_, 0, xcb_window_t(window), atom_, XCB_ATOM_CARDINAL, 0, 4u << 20);
    // A window that is gone answers an error, taken here so it does not queue up.
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c_, cookie, &error), &std::free);
    std::free(error);
    if (!reply || reply->format != 32) return std::nullopt;
    return largestNetWmIcon(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
                            std::size_t(xcb_get_property_value_length(reply.get())) / 4);
  }

  QString theme_;
  xcb_connection_t* c_ = nullptr;
  xcb_atom_t atom_ = 0;
};

}  // namespace

X11OsServices::X11OsServices(std::shared_ptr<DesktopEntries> entries)
    : entries_(entries ? std::move(entries) : std::make_shared<DesktopEntries>()) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw foundation::Exception("Cannot open the X display");
  XSetErrorHandler(ignoreXError);
  auto icons = std::make_shared<IconReader>(QIcon::themeName());
  frontmost_ = std::make_unique<FrontmostAppCache>(FrontmostAppCache::Lookup{
      [entries = entries_](const QString& wmClass) { return entries->findByWmClass(wmClass); },
      [icons](unsigned long window, const std::optional<DesktopEntry>& entry) {
        return icons->iconOf(window, entry);
      }});
  // A new or changed launcher entry may name a class differently.
  for (const QString& folder : entries_->folders())
    if (QFileInfo(folder).isDir()) launcherFolders_.addPath(folder);
  QObject::connect(&launcherFolders_, &QFileSystemWatcher::directoryChanged,
                   [this]() { frontmost_->clear(); });
}

X11OsServices::~X11OsServices() {
  rootChanges_.reset();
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
  // The cache answers without the entries' lock, which a rescan may hold.
  if (auto id = frontmost_->knownId(cls)) return *id;
  if (auto entry = entries_->findByWmClass(cls)) return entry->id.toStdString();
  return cls.toStdString();
}

unsigned long X11OsServices::activeWindow() {
  const Window root = DefaultRootWindow(display_);
  if (!rootChanges_) {
    // The window manager's changes to the root window's properties come as events: the
    // active window is asked for (a round trip) only after one changed it, not at every copy.
    XSelectInput(display_, root, PropertyChangeMask);
    rootChanges_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    QObject::connect(rootChanges_.get(), &QSocketNotifier::activated,
                     [this]() { readRootChanges(); });
    activeKnown_ = false;
  }
  readRootChanges();
  if (!activeKnown_) {
    auto active = cardinalProperty(display_, root, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    active_ = active.empty() ? 0 : active[0];
    activeKnown_ = true;
  }
  return active_;
}

void X11OsServices::readRootChanges() {
  // Only the root window's events are taken: the time window's are waited for where asked.
  const Window root = DefaultRootWindow(display_);
  const Atom active = atom("_NET_ACTIVE_WINDOW");
  XEvent e;
  while (XCheckTypedWindowEvent(display_, root, PropertyNotify, &e))
    if (e.xproperty.atom == active) activeKnown_ = false;
}

// The UI thread's share: two small properties and a map look-up.
void X11OsServices::frontmostApplication(FrontmostReply reply) {
  const Window w = activeWindow();
  if (w == 0) {
    reply({});
    return;
  }
  // A window's class is set before it is mapped: copies in a row from one window ask for it
  // once (a window without one yet is asked again).
  if (w != classWindow_ || windowClass_.isEmpty()) {
    windowClass_ = wmClassOf(display_, w);
    classWindow_ = w;
  }
  frontmost_->resolve(w, windowClass_, std::move(reply));
}

void X11OsServices::rememberFrontmostWindow() {
  const Window w = activeWindow();
  if (w == 0) return;
  // Our own window in front (shown again while open) keeps the target.
  auto pid = cardinalProperty(display_, w, atom("_NET_WM_PID"), XA_CARDINAL);
  if (!pid.empty() && pid[0] == static_cast<unsigned long>(getpid())) return;
  remembered_ = w;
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
  // _NET_CLIENT_LIST runs from the oldest window: newest first, the window the
  // user came from to ours before them, and the window in front now (the
  // tray's menu opened over it) before all.
  const auto windows = clientWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (applicationIdOf(*it) == bundleId) out.push_back({bundleId, *it});
  std::stable_partition(out.begin(), out.end(),
                        [this](const RunningApplication& a) { return a.window == remembered_; });
  const unsigned long active = activeWindow();
  std::stable_partition(out.begin(), out.end(),
                        [active](const RunningApplication& a) { return a.window == active; });
  return out;
}

namespace {
// A client message about the window to the window manager, which takes them
// on the root window.
void sendToWindowManager(Display* display, Window window, Atom type,
                         std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  int i = 0;
  for (long value : data) e.xclient.data.l[i++] = value;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
}
}  // namespace

void X11OsServices::activate(const RunningApplication& app) {
  const Window w = app.window;
  const Time now = serverTime();
  if (windowManagerRunning()) {
    // Source 2, a pager, which window managers obey; without a real time,
    // focus-stealing prevention keeps the current window.
    sendToWindowManager(display_, w, atom("_NET_ACTIVE_WINDOW"), {2, long(now)});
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

// The X11 form of the paste chord's four key events: Shift+Insert (Shift
// down, Insert down, Insert up, Shift up). Control+V types a literal ^V in
// terminals, and Control+Shift+V is a terminal's paste but not every text
// field's, so neither is posted. Text fields paste CLIPBOARD on Shift+Insert, terminals PRIMARY:
// both hold what was just written.
void X11OsServices::postPasteKeys() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Only what we hold ourselves is copied: reading a foreign owner here
  // could wait on it.
  if (clipboard->ownsClipboard()) {
    if (const QMimeData* source = clipboard->mimeData(QClipboard::Clipboard)) {
      auto* copy = new QMimeData;
      for (const QString& format : source->formats()) {
        if (format == "application/x-qt-image")
          copy->setImageData(source->imageData());
        else
          copy->setData(format, source->data(format));
      }
      clipboard->setMimeData(copy, QClipboard::Selection);
    }
  }
  const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
  const KeyCode insert = XKeysymToKeycode(display_, XK_Insert);
  // A key the keyboard map lacks drops only its own events.
  const std::pair<KeyCode, bool> events[] = {
      {shift, true}, {insert, true}, {insert, false}, {shift, false}};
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
  if (!isMapped(window)) {
    // A withdrawn window carries its initial state as a plain property.
    auto atoms = cardinalProperty(display_, window, netState, XA_ATOM);
    std::erase(atoms, value);
    if (on) atoms.push_back(value);
    std::vector<long> data(atoms.begin(), atoms.end());
    XChangeProperty(display_, window, netState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
  }
  // The request also goes as a message while the window is not mapped yet:
  // once show() has asked for the mapping, the window manager may already have
  // read the properties and not be done mapping it, and would then miss a
  // property change. It ignores the message for a window it does not manage.
  // Add or remove (1 / 0), the state, no second state, source: application.
  sendToWindowManager(display_, window, netState, {on ? 1 : 0, long(value), 0, 1});
}

void X11OsServices::setDesktop(unsigned long window, bool allDesktops) {
  Window root = DefaultRootWindow(display_);
  long desktop = 0xFFFFFFFFL;
  if (!allDesktops) {
    auto current = cardinalProperty(display_, root, atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    desktop = current.empty() ? 0 : long(current[0]);
  }
  const Atom netDesktop = atom("_NET_WM_DESKTOP");
  if (!isMapped(window))
    XChangeProperty(display_, window, netDesktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&desktop), 1);
  // As for the state: the message goes whether mapped or not. Source: application.
  sendToWindowManager(display_, window, netDesktop, {desktop, 1});
}

QRect X11OsServices::frameOnScreen(QWidget* window) {
  const auto frame = X11MouseMonitor::serverFrame(display_, window);
  if (!frame) return window->frameGeometry();
  const qreal ratio = qApp->devicePixelRatio();
  return QRect(QPoint(qRound(frame->left() / ratio), qRound(frame->top() / ratio)),
               QSize(qRound(frame->width() / ratio), qRound(frame->height() / ratio)));
}

bool X11OsServices::isOnScreen(QWidget* window) {
  if (!window->isVisible()) return false;
  XWindowAttributes attrs{};
  return XGetWindowAttributes(display_, window->winId(), &attrs) && attrs.map_state == IsViewable;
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
