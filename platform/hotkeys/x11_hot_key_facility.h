#pragma once

#include <memory>

#include "platform/hotkeys/hot_key_facility.h"

namespace platform {

// Hot keys on X11: passive key grabs on the root window, on a connection of
// their own, for every CapsLock/NumLock state. A grab the server refuses
// (another client holds the combination) arrives later as an error; it is
// waited for and reported as HotKeyRefused. Auto-repeat is made detectable,
// so a held combination fires once. Meta is the Super key. UI thread only.
class X11HotKeyFacility : public HotKeyFacility {
 public:
  // Opens $DISPLAY; without a display every registration fails.
  X11HotKeyFacility();
  ~X11HotKeyFacility() override;
  X11HotKeyFacility(const X11HotKeyFacility&) = delete;
  X11HotKeyFacility& operator=(const X11HotKeyFacility&) = delete;

  QCoro::Task<void> registerHotKey(HotKey hotKey, Handler keyDown) override;
  QCoro::Task<void> unregister(HotKey hotKey) override;
  QCoro::Task<void> unregisterAll() override;

  bool isConnected() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
