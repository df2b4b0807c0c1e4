#pragma once

#include <memory>

#include "engine/channels/method_channel.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// "tarvolt/accessibility": "checkAccessibility" and "requestAccessibility"
// answer at once with a boolean.
class AccessibilityChannel {
 public:
  static constexpr const char* kName = "tarvolt/accessibility";

  AccessibilityChannel(std::shared_ptr<OsServices> os, engine::BinaryMessenger& messenger);
  // Unhooks the handler, which refers to this object.
  ~AccessibilityChannel();

 private:
  std::shared_ptr<OsServices> os_;
  engine::MethodChannel channel_;
};

}  // namespace tarvolt
