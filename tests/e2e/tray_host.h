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

  // Starts it and waits until it owns the display's tray selection.
  bool start();

 private:
  QProcess process_;
};

}  // namespace e2e
