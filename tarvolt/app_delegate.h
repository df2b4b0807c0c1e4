#pragma once

#include <QObject>

namespace tarvolt {

// Process-level decisions of the host: closing the last window never ends the
// process; only the tray's quit (or the system) does.
class AppDelegate : public QObject {
  Q_OBJECT
 public:
  explicit AppDelegate(QObject* parent = nullptr);

  static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
  static bool applicationSupportsSecureRestorableState() { return true; }
};

}  // namespace tarvolt
