#pragma once

#include <qcoro/qcorotask.h>

#include "foundation/stream/stream.h"

namespace corvane {

// Publishes the answers of accessibility checks; requests are not published.
class AccessibilityRepository {
 public:
  virtual ~AccessibilityRepository() = default;
  virtual QCoro::Task<bool> checkPermission() = 0;
  virtual QCoro::Task<bool> requestPermission() = 0;
  // Each access is a new view that skips a value equal to the one before it.
  virtual foundation::Stream<bool> permissionStatusStream() = 0;
  virtual void dispose() = 0;
};

}  // namespace corvane
