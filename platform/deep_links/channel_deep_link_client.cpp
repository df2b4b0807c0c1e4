/*
 * Connects the deep-link interface to a method channel. Construction installs the "onLink" handler
 * before sending "listen", so the handler is already in place when the host begins calling. Each
 * incoming link goes onto the broadcast controller, while the initial link is asked for again on
 * every getInitialLink call.
 */
#include "platform/deep_links/channel_deep_link_client.h"

#include "foundation/async/detach.h"

namespace platform {

ChannelDeepLinkClient::ChannelDeepLinkClient() : channel_(kChannel) { start(); }

ChannelDeepLinkClient::ChannelDeepLinkClient(engine::BinaryMessenger& messenger)
    : channel_(kChannel, messenger) {
  start();
}

ChannelDeepLinkClient::~ChannelDeepLinkClient() { channel_.setMethodCallHandler(nullptr); }

void ChannelDeepLinkClient::start() {
  channel_.setMethodCallHandler(
      [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        // Any other method, or an "onLink" whose argument is not a string, is answered as not
        // implemented and adds nothing to the stream.
        if (call.method != "onLink" || !call.arguments.isString()) {
          result->notImplemented();
          return;
        }
        links_.add(call.arguments.asString());
        result->success();
      });
  foundation::detach(channel_.invokeMethod("listen"), "Asking the host for deep links",
                     "ChannelDeepLinkClient");
}

QCoro::Task<std::optional<std::string>> ChannelDeepLinkClient::getInitialLink() {
  auto call = channel_.invokeMethod("getInitialLink");
  const engine::EncodableValue reply = co_await std::move(call);
  // Any reply that is not a string gives no link.
  if (!reply.isString()) co_return std::nullopt;
  co_return reply.asString();
}

std::shared_ptr<ChannelDeepLinkClient> ChannelDeepLinkClient::instance() {
  static auto client = std::make_shared<ChannelDeepLinkClient>();
  return client;
}

}  // namespace platform
