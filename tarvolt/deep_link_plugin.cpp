/*
 * Delivers deep links to the library in two phases. Links arriving before "listen" wait in a
 * bounded queue holding their receipts, and the "listen" call drains that queue in arrival order.
 * After that each link is sent at once through a fresh channel on the stored messenger. attach()
 * must run first, because without a messenger deliver() discards links.
 */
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
              // deliver() does not check this flag; setting it here makes links that arrive later
              // skip the queue.
              listening_ = true;
              while (!pending_.empty()) {
                auto [link, receipt] = std::move(pending_.front());
                pending_.pop_front();
                deliver(std::move(link), receipt);
              }
            } else {
              result->notImplemented();
            }
          });
}

void DeepLinkPlugin::handleLink(std::string link, LinkReceipt receipt) {
  if (listening_) {
    deliver(std::move(link), receipt);
    return;
  }
  // At the limit the oldest link gives way: the 17th waiting link drops the first one's receipt
  // and removes that link.
  if (pending_.size() == kMaxPending) {
    pending_.front().second.drop();
    pending_.pop_front();
  }
  pending_.emplace_back(std::move(link), std::move(receipt));
}

void DeepLinkPlugin::deliver(std::string link, const LinkReceipt& receipt) {
  // A receipt that answers false, because the launch stopped waiting, keeps the link from the
  // library.
  if (!messenger_ || !receipt.take()) return;
  engine::MethodChannel channel(kChannel, *messenger_);
  // The call's outcome is not awaited here; detach runs it in the background.
  foundation::detach(channel.invokeMethod("onLink", std::move(link)), "Delivering a deep link",
                     "DeepLinkPlugin");
}

}  // namespace tarvolt
