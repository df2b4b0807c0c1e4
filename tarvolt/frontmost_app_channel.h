#pragma once

#include <memory>

#include "engine/channels/method_channel.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// "tarvolt/frontmost_app": "get" answers {"bundle_id", "name", "icon"} as the
// desktop layer answers, which may be later and, for several calls, out of
// order. UI thread only.
class FrontmostAppChannel {
 public:
  static constexpr const char* kName = "tarvolt/frontmost_app";

  FrontmostAppChannel(std::shared_ptr<OsServices> os, engine::BinaryMessenger& messenger);
  // Unhooks the handler, which refers to this object.
  ~FrontmostAppChannel();

 private:
  void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

  std::shared_ptr<OsServices> os_;
  engine::MethodChannel channel_;
};

}  // namespace tarvolt
