#pragma once

#include <QProcess>

namespace e2e {

// A system tray (trayer) on the test's display, for the tray icon tests.
class TrayHost {
 public:
  TrayHost() = default;
  ~TrayHost();
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;

  // Starts it and waits until it owns the display's tray selection. With a
  // fixed width the icons sit in a socket inside the tray's window, so an
  // icon's position relative to its embedder is not its place on the screen.
  bool start(int fixedWidth = 0);

 private:
  QProcess process_;
};

}  // namespace e2e
