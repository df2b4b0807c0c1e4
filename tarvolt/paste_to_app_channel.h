#pragma once

#include <memory>

#include "engine/channels/method_channel.h"
#include "foundation/async/clock.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// "tarvolt/paste_to_app": "pasteToFrontmostApp" {"bundleId"} activates the
// application and, 0.1 s later, posts the paste keys and answers true.
class PasteToAppChannel {
 public:
  static constexpr const char* kName = "tarvolt/paste_to_app";
  static constexpr foundation::Duration kKeysDelay = std::chrono::milliseconds(100);

  PasteToAppChannel(std::shared_ptr<OsServices> os, engine::BinaryMessenger& messenger,
                    std::shared_ptr<foundation::Clock> clock = foundation::systemClock());
  // Unhooks the handler, which refers to this object.
  ~PasteToAppChannel();

 private:
  void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

  std::shared_ptr<OsServices> os_;
  std::shared_ptr<foundation::Clock> clock_;
  engine::MethodChannel channel_;
};

}  // namespace tarvolt
