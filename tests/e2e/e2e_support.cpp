/*
 * Helpers for end-to-end tests that act on and inspect a real X display from outside the code
 * under test. xdotool and xclip run as child processes for input and the clipboard, and Xlib reads
 * window-manager properties through one connection opened on first use. TargetApp launches the
 * target program and knows it only through the lines it prints. readLines parses those lines
 * whenever Qt reports new output, so start and the waits see progress only as that signal is
 * delivered.
 */
#include "tests/e2e/e2e_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>

#include "corvane/core/services/window_controller/window_controller_impl.h"
#include "engine/engine.h"
#include "platform/screen/qt_screen_retriever.h"
#include "platform/window_manager/channel_window_manager.h"
#include "tests/fakes/fake_source_app_provider.h"
#include "tests/support/screenshot.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

bool clickAt(QPoint point) {
  // execute() returns the exit code, or a negative value when xdotool cannot start or crashes, so
  // only 0 counts as success.
  return QProcess::execute("xdotool", {"mousemove", QString::number(point.x()),
                                       QString::number(point.y()), "click", "1"}) == 0;
}

bool key(const QString& chord) { return QProcess::execute("xdotool", {"key", chord}) == 0; }

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void installTargetDesktopEntry(const QString& iconPath) {
  // XDG_DATA_HOME is the run's private folder set in main, and Truncate replaces any entry an
  // earlier call wrote.
  const QString dir = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
  QDir().mkpath(dir);
  QFile file(dir + "/" + kTargetId + ".desktop");
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // StartupWMClass matches the class in the target's WM_CLASS; an empty iconPath writes no Icon=
  // line.
  file.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + kTargetName +
             "\nExec=e2e_target\nStartupWMClass=TarvoltE2eTarget\n" +
             (iconPath.isEmpty() ? QByteArray() : "Icon=" + iconPath.toUtf8() + "\n"));
}

TargetApp::TargetApp() {
  // Connected before start() so no early line is missed.
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this]() { readLines(); });
}

TargetApp::~TargetApp() {
  // The child is killed, then reaped within five seconds, so it does not outlive the test.
  process_.kill();
  process_.waitForFinished(5000);
}

void TargetApp::readLines() {
  while (process_.canReadLine()) {
    // canReadLine() holds only for a complete line, so chopped(1) always drops its newline; a
    // partial line waits for the next signal.
    const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
    if (line == "READY") ready_ = true;
    // mid(7) skips "WINDOW:", so "WINDOW:4194310" gives 4194310; a malformed id gives 0.
    if (line.startsWith("WINDOW:")) window_ = line.mid(7).toULong();
    if (line.startsWith("TEXT:")) text_ = line.mid(5);
  }
}

bool TargetApp::start(const QStringList& arguments) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(E2E_TARGET_PATH, arguments);
  if (!process_.waitForStarted(kWaitMs)) return false;
  // Ready, and the window manager has made its window the active one.
  return waitUntil([this]() { return ready_ && activeWindow() == window_; });
}

bool TargetApp::waitForText(const QString& expected) {
  return waitUntil([&]() { return text_ == expected; });
}

bool xclipSet(const QByteArray& bytes, const QString& target) {
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-i"});
  if (!xclip.waitForStarted(kWaitMs)) return false;
  xclip.write(bytes);
  xclip.closeWriteChannel();
  // xclip takes the selection, then leaves a child behind that serves it.
  return xclip.waitForFinished(kWaitMs) && xclip.exitCode() == 0;
}

std::optional<QByteArray> xclipGet(const QString& target) {
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", target});
  if (!xclip.waitForStarted(kWaitMs)) return std::nullopt;
  // The state is polled rather than blocking in waitForFinished, so this process can still answer
  // xclip when it owns the selection.
  if (!waitUntil([&]() { return xclip.state() == QProcess::NotRunning; })) return std::nullopt;
  if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) return std::nullopt;
  return xclip.readAllStandardOutput();
}

namespace {
Display* display() {
  // Opened once from DISPLAY and kept for the process's life.
  static Display* d = XOpenDisplay(nullptr);
  return d;
}
}  // namespace

unsigned long activeWindow() {
  Display* d = display();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  unsigned long window = 0;
  // Format-32 data arrives as an array of long; anything but exactly one item leaves 0.
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (count == 1) window = reinterpret_cast<unsigned long*>(data)[0];
    XFree(data);
  }
  return window;
}

QString wmClassOf(unsigned long window) {
  if (!window) return {};
  XClassHint hint{nullptr, nullptr};
  if (!XGetClassHint(display(), window, &hint)) return {};
  // Only the class part is returned, and both strings Xlib allocated are freed.
  QString cls = hint.res_class ? QString::fromUtf8(hint.res_class) : QString();
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return cls;
}

QStringList netWmState(unsigned long window) {
  Display* d = display();
  QStringList names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 64 atoms are read; an unset property gives an empty
  // list.
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(d, atoms[i]);
      names << QString::fromLatin1(name);
      XFree(name);
    }
    XFree(data);
  }
  return names;
}

long long desktopOf(unsigned long window) {
  Display* d = display();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long long desktop = -1;
  if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_DESKTOP", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    // The mask keeps the property's 32 bits, so "all desktops" reads as 4294967295 and stays apart
    // from the -1 used for unset.
    if (count == 1) desktop = (long long)(reinterpret_cast<unsigned long*>(data)[0] & 0xffffffffUL);
    XFree(data);
  }
  return desktop;
}

QRect serverGeometry(unsigned long window) {
  Display* d = display();
  Window child = 0, root = 0;
  int x = 0, y = 0, ignoredX = 0, ignoredY = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0;
  // Translating (0, 0) gives the window's origin in root coordinates even inside a window-manager
  // frame. XGetGeometry's own x and y are relative to the parent, so they are ignored.
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) ||
      !XGetGeometry(d, window, &root, &ignoredX, &ignoredY, &width, &height, &border, &depth))
    return {};
  return QRect(x, y, int(width), int(height));
}

bool viewable(unsigned long window) {
  XWindowAttributes attrs{};
  return XGetWindowAttributes(display(), window, &attrs) && attrs.map_state == IsViewable;
}

std::shared_ptr<corvane::WindowControllerImpl> windowControllerOf(engine::Engine& engine) {
  return std::make_shared<corvane::WindowControllerImpl>(
      std::make_shared<platform::ChannelWindowManager>(engine.libraryMessenger()),
      std::make_shared<test_fakes::FakeSourceAppProvider>(),
      std::make_shared<platform::QtScreenRetriever>());
}

QString screenshot(const QString& name) {
  // grabWindow(0) grabs the root window, that is, the whole screen.
  return test_support::writeScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                       name);
}

}  // namespace e2e
