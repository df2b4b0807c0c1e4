/*
 * Answers "get" by asking the OS services for the frontmost application, whose callback may arrive
 * later. Each call gets its own result object, which the callback fills with the bundle id, name
 * and icon.
 */
#include "tarvolt/frontmost_app_channel.h"

namespace tarvolt {

FrontmostAppChannel::FrontmostAppChannel(std::shared_ptr<OsServices> os,
                                         engine::BinaryMessenger& messenger)
    : os_(std::move(os)), channel_(kName, messenger) {
  channel_.setMethodCallHandler(
      [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        handle(call, std::move(result));
      });
}

void FrontmostAppChannel::handle(const engine::MethodCall& call,
                                 std::unique_ptr<engine::MethodResult> result) {
  if (call.method != "get") {
    result->notImplemented();
    return;
  }
  // Shared ownership lets the callback, which may run after handle() returns, hold the result and
  // answer it.
  std::shared_ptr<engine::MethodResult> reply(std::move(result));
  os_->frontmostApplication([reply](FrontmostApplication app) {
    engine::EncodableMap map{{"bundle_id", app.bundleId}, {"name", app.name}};
    // The icon key is always present, and its value is null when the OS reported no icon.
    map.set("icon", app.icon ? engine::EncodableValue(*app.icon) : engine::EncodableValue());
    reply->success(engine::EncodableValue(std::move(map)));
  });
}

FrontmostAppChannel::~FrontmostAppChannel() { channel_.setMethodCallHandler({}); }

}  // namespace tarvolt
