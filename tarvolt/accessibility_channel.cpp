/*
 * Answers the two accessibility queries on its method channel straight from the OS services, and
 * reports any other method as not implemented. Because the handler captures this object, the
 * destructor clears it.
 */
#include "tarvolt/accessibility_channel.h"

namespace tarvolt {

AccessibilityChannel::AccessibilityChannel(std::shared_ptr<OsServices> os,
                                           engine::BinaryMessenger& messenger)
    : os_(std::move(os)), channel_(kName, messenger) {
  channel_.setMethodCallHandler(
      [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        if (call.method == "checkAccessibility") {
          result->success(os_->isAccessibilityTrusted());
        } else if (call.method == "requestAccessibility") {
          result->success(os_->requestAccessibilityTrust());
        } else {
          result->notImplemented();
        }
      });
}

AccessibilityChannel::~AccessibilityChannel() { channel_.setMethodCallHandler({}); }

}  // namespace tarvolt
