#pragma once

#include <memory>

#include "engine/channels/method_channel.h"
#include "foundation/async/clock.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// "tarvolt/paste_to_app": "pasteToFrontmostApp" {"bundleId"} activates the
// application and, 0.1 s after it is in front, posts the paste keys and
// answers true. A window manager that refuses the activation (focus-stealing
// prevention right after the user clicked elsewhere) is asked again every
// 0.1 s, a few times; when the application never comes to the front, no key
// is sent and the call answers the error kNotActivated.
class PasteToAppChannel {
 public:
  static constexpr const char* kName = "tarvolt/paste_to_app";
  static constexpr foundation::Duration kKeysDelay = std::chrono::milliseconds(100);
  static constexpr int kActivationAttempts = 15;
  static constexpr const char* kNotActivated = "APP_NOT_ACTIVATED";

  PasteToAppChannel(std::shared_ptr<OsServices> os, engine::BinaryMessenger& messenger,
                    std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  // Unhooks the handler, which refers to this object.
  ~PasteToAppChannel();

 private:
  void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
  static void pasteWhenActive(std::shared_ptr<OsServices> os,
                              std::shared_ptr<foundation::Clock> clock, RunningApplication app,
                              std::shared_ptr<engine::MethodResult> reply, int attempt);

  std::shared_ptr<OsServices> os_;
  std::shared_ptr<foundation::Clock> clock_;
  engine::MethodChannel channel_;
};

}  // namespace tarvolt
