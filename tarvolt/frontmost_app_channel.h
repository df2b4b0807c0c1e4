#pragma once

#include <memory>

#include "engine/channels/method_channel.h"
#include "tarvolt/os/os_services.h"

namespace tarvolt {

// "tarvolt/frontmost_app": "get" answers {"bundle_id", "name", "icon"}; the
// icon is converted to Base64 PNG off the UI thread, so answers to several
// calls may come back out of order.
class FrontmostAppChannel {
 public:
  static constexpr const char* kName = "tarvolt/frontmost_app";

  FrontmostAppChannel(std::shared_ptr<OsServices> os, engine::BinaryMessenger& messenger);
  // Unhooks the handler, which refers to this object.
  ~FrontmostAppChannel();

  // Standard Base64 of the image as PNG; nothing when it cannot be encoded.
  static std::optional<std::string> pngBase64(const QImage& image);

 private:
  void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

  std::shared_ptr<OsServices> os_;
  engine::MethodChannel channel_;
};

}  // namespace tarvolt
