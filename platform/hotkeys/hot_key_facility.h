#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

#include "foundation/errors/exception.h"
#include "platform/hotkeys/hot_key.h"

namespace platform {

// The desktop refused a combination (for example, another program holds it).
class HotKeyRefused : public foundation::Exception {
 public:
  using foundation::Exception::Exception;
};

// System-wide hot keys: presses reach the handler on the UI thread, once per
// press however long the keys are held. Two registrations of one combination
// both fire; the combination stays held until the last of them goes.
class HotKeyFacility {
 public:
  using Handler = std::function<void(const HotKey&)>;

  virtual ~HotKeyFacility() = default;
  // Throws HotKeyRefused when the desktop will not deliver the combination.
  virtual QCoro::Task<void> registerHotKey(HotKey hotKey, Handler keyDown) = 0;
  // By identifier; an unknown one does nothing.
  virtual QCoro::Task<void> unregister(HotKey hotKey) = 0;
  // Every hot key of this process.
  virtual QCoro::Task<void> unregisterAll() = 0;
};

}  // namespace platform
