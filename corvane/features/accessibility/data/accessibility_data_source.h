#pragma once

#include <qcoro/qcorotask.h>

namespace corvane {

// The host's accessibility answers; never fails (errors read as false).
class AccessibilityDataSource {
 public:
  virtual ~AccessibilityDataSource() = default;
  virtual QCoro::Task<bool> checkPermission() = 0;
  // Asks with the desktop's prompt where it has one.
  virtual QCoro::Task<bool> requestPermission() = 0;
};

}  // namespace corvane
