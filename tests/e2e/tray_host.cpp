#include "tests/e2e/tray_host.h"

#include "tests/e2e/e2e_support.h"

#include <X11/Xlib.h>

namespace e2e {

namespace {
bool trayOwned() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
  const bool owned = XGetSelectionOwner(d, XInternAtom(d, name.c_str(), False)) != 0;
  XCloseDisplay(d);
  return owned;
}
}  // namespace

bool TrayHost::start() {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                            "--height", "32", "--SetDockType", "true", "--expand", "true"});
  if (!process_.waitForStarted(kWaitMs)) return false;
  return waitUntil(trayOwned);
}

TrayHost::~TrayHost() {
  process_.terminate();
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

}  // namespace e2e
