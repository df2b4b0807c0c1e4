#include <QApplication>
#include <chrono>
#include <cstdio>
#include <optional>

#include "corvane/main_production.h"
#include "engine/engine.h"
#include "foundation/async/detach.h"
#include "foundation/log/log.h"
#include "foundation/log/qt_messages.h"
#include "foundation/text/escaped_controls.h"
#include "tarvolt/app_delegate.h"
#include "tarvolt/main_flutter_window.h"
#include "tarvolt/os/x11_os_services.h"
#include "tarvolt/quit_signals.h"
#include "tarvolt/single_instance.h"

#include <X11/Xlib.h>

namespace {

// The desktop starts us as "tarvolt %u": the link, when any, is an argument. Without a tarvolt
// link the first argument is kept, so that a launch handed something else can say so.
std::optional<QString> launchArgument(const QStringList& arguments) {
  for (int i = 1; i < arguments.size(); ++i)
    if (tarvolt::SingleInstance::isAcceptedLink(arguments[i])) return arguments[i];
  if (arguments.size() > 1) return arguments[1];
  return std::nullopt;
}

// The host is for X11 only; without a display say so plainly instead of
// Qt's advice to reinstall.
bool hasX11Display() {
  const QByteArray name = qgetenv("DISPLAY");
  if (name.isEmpty()) {
    std::fputs("Tarvolt needs an X11 display: DISPLAY is not set.\n", stderr);
    return false;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "Tarvolt needs an X11 display: cannot open DISPLAY=%s.\n",
                 foundation::escapedControls(name.toStdString()).c_str());
    return false;
  }
  XCloseDisplay(display);
  return true;
}

// The running instance would not take the link: say so, since whoever
// opened it (a browser's sign-in redirect) would otherwise think it arrived.
void reportUndelivered(const std::optional<QString>& link, const QString& why) {
  if (link)
    std::fprintf(stderr, "Tarvolt is running but did not take the link %s: %s.\n",
                 tarvolt::SingleInstance::redacted(*link).toLocal8Bit().constData(),
                 why.toLocal8Bit().constData());
  else
    std::fputs("Tarvolt is running but does not answer. Try again in a moment.\n", stderr);
}

// A launch that hangs while it holds the claim would otherwise keep every later one waiting in
// silence: say which file is held and what to do.
void reportLockHeld(const tarvolt::SingleInstance& instance) {
  const std::string lock = foundation::escapedControls(instance.lockPath().toStdString());
  std::fprintf(
      stderr,
      "Tarvolt could not start: another process has held %s for %lld seconds.\n"
      "It may be an earlier Tarvolt launch that hangs: end it (\"fuser -v %s\" shows "
      "which it is), then start Tarvolt again.\n",
      lock.c_str(),
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::seconds>(instance.limits().lockLimit).count()),
      lock.c_str());
}

// A sanitized build's exit runs the leak check, which takes seconds on a
// loaded machine: its quit limit leaves room for that.
tarvolt::QuitSignals::Limits quitLimits() {
  tarvolt::QuitSignals::Limits limits;
#if defined(__SANITIZE_ADDRESS__)
  limits.quitLimit = std::chrono::seconds(30);
#endif
  return limits;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any other Xlib call: X connections are used from more than one thread.
  XInitThreads();
  // Qt's own warnings go where ours go, the log file included.
  foundation::routeQtMessages();
  corvane::configureProcess();
  if (!hasX11Display()) return 1;
  // The window draws with the raster engine alone; loading GLX would bring in
  // the whole software OpenGL stack for nothing.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarvolt");
  QApplication::setDesktopFileName("tarvolt");
  tarvolt::AppDelegate delegate;
  const foundation::Log log("host", "Tarvolt");

  // From here on SIGTERM and SIGINT quit the normal way, also during the
  // claim's waits, before the event loop runs.
  tarvolt::QuitSignals quitSignals(
      [&log](int signal) {
        log.info("Quitting on signal " + std::to_string(signal));
        QCoreApplication::quit();
      },
      quitLimits());

  // Before the library opens its state store: a second launch must never
  // meet a locked store, it only hands over its link.
  const std::optional<QString> argument = launchArgument(QApplication::arguments());
  tarvolt::SingleInstance instance;
  instance.setQuitRequested([&quitSignals] { return quitSignals.arrived(); });
  switch (instance.claim(argument)) {
    case tarvolt::SingleInstance::Role::primary:
      break;
    case tarvolt::SingleInstance::Role::secondary:
    case tarvolt::SingleInstance::Role::interrupted:
      return 0;
    case tarvolt::SingleInstance::Role::undelivered:
      reportUndelivered(argument, instance.refusal());
      return 1;
    case tarvolt::SingleInstance::Role::lockHeld:
      reportLockHeld(instance);
      return 1;
  }
  instance.setQuitRequested({});
  std::optional<QString> link = argument;
  if (link && !tarvolt::SingleInstance::isAcceptedLink(*link)) {
    log.warning("Ignored the argument " + tarvolt::SingleInstance::redacted(*link).toStdString() +
                ": it is not a tarvolt: link");
    link.reset();
  }
  if (link)
    log.info("Launched with the link " + tarvolt::SingleInstance::redacted(*link).toStdString());

  int result = 0;
  {
    auto os = std::make_shared<tarvolt::X11OsServices>();
    engine::Engine& engine = engine::Engine::instance();
    tarvolt::MainFlutterWindow window(
        engine, os, link ? std::optional<std::string>(link->toStdString()) : std::nullopt);
    instance.setLinkHandler([&window, &log](const QString& received, tarvolt::LinkReceipt receipt) {
      log.info("Received the link " + tarvolt::SingleInstance::redacted(received).toStdString());
      window.deepLinks().handleLink(received.toStdString(), std::move(receipt));
    });
    engine.runEntrypoint(corvane_main);
    result = QApplication::exec();
    instance.setLinkHandler({});
  }
  // The window's going ends the library's views: their last writes and the
  // closing of the stores come back through the queue.
  if (!foundation::settleDetached(std::chrono::seconds(2)))
    log.warning("Quitting with " + std::to_string(foundation::detachedRunning()) +
                " background tasks unfinished");
  return result;
}
