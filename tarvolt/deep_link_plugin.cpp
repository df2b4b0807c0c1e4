#include "tarvolt/deep_link_plugin.h"

#include "foundation/async/detach.h"

namespace tarvolt {

DeepLinkPlugin::DeepLinkPlugin(std::optional<std::string> initialLink)
    : initialLink_(std::move(initialLink)) {}

void DeepLinkPlugin::attach(engine::BinaryMessenger& messenger) {
  messenger_ = &messenger;
  engine::MethodChannel(kChannel, messenger)
      .setMethodCallHandler(
          [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            if (call.method == "getInitialLink") {
              result->success(initialLink_ ? engine::EncodableValue(*initialLink_)
                                           : engine::EncodableValue());
            } else if (call.method == "listen") {
              result->success();
              listening_ = true;
              while (!pending_.empty()) {
                deliver(std::move(pending_.front()));
                pending_.pop_front();
              }
            } else {
              result->notImplemented();
            }
          });
}

void DeepLinkPlugin::handleLink(std::string link) {
  if (listening_) {
    deliver(std::move(link));
    return;
  }
  if (pending_.size() == kMaxPending) pending_.pop_front();
  pending_.push_back(std::move(link));
}

void DeepLinkPlugin::deliver(std::string link) {
  if (!messenger_) return;
  engine::MethodChannel channel(kChannel, *messenger_);
  foundation::detach(channel.invokeMethod("onLink", std::move(link)), "Delivering a deep link",
                     "DeepLinkPlugin");
}

}  // namespace tarvolt
