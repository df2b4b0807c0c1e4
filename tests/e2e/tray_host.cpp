/*
 * Runs trayer as a child process and reports success only once some client owns the screen's
 * system tray selection. The destructor terminates it and kills it if it is still running after
 * three seconds.
 */
#include "tests/e2e/tray_host.h"

#include "tests/e2e/e2e_support.h"

#include <X11/Xlib.h>

namespace e2e {

namespace {
// Opens its own display connection on every call and closes it again; this gives false while no
// display can be opened.
bool trayOwned() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  // The selection name ends in the default screen number, so screen 0 gives _NET_SYSTEM_TRAY_S0.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
  const bool owned = XGetSelectionOwner(d, XInternAtom(d, name.c_str(), False)) != 0;
  XCloseDisplay(d);
  return owned;
}
}  // namespace

bool TrayHost::start(int fixedWidth) {
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList args{"--edge", "top", "--align", "right", "--SetDockType", "true"};
  if (fixedWidth > 0)
    args << "--widthtype"
         << "pixel"
         << "--width" << QString::number(fixedWidth) << "--height"
         << "24"
         << "--transparent"
         << "false";
  else
    args << "--widthtype"
         << "request"
         << "--height"
         << "32"
         << "--expand"
         << "true";
  process_.start("trayer", args);
  if (!process_.waitForStarted(kWaitMs)) return false;
  return waitUntil(trayOwned);
}

TrayHost::~TrayHost() {
  process_.terminate();
  // Kills the process only if it has not ended within 3000 ms of terminate.
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

}  // namespace e2e
