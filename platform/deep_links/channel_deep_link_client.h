#pragma once

#include <memory>

#include "engine/channels/method_channel.h"
#include "foundation/stream/stream_controller.h"
#include "platform/deep_links/deep_link_client.h"

namespace platform {

// The library end of the host's "tarvolt/deep_links" channel: asks "getInitialLink", and
// says "listen" once made, after which the host calls "onLink" with each later link.
class ChannelDeepLinkClient : public DeepLinkClient {
 public:
  static constexpr const char* kChannel = "tarvolt/deep_links";

  ChannelDeepLinkClient();  // on the engine's messenger
  explicit ChannelDeepLinkClient(engine::BinaryMessenger& messenger);
  ~ChannelDeepLinkClient() override;

  QCoro::Task<std::optional<std::string>> getInitialLink() override;
  foundation::Stream<std::string> linkStream() override { return links_.stream(); }

  // The process-wide client (made at first use).
  static std::shared_ptr<ChannelDeepLinkClient> instance();

 private:
  void start();

  engine::MethodChannel channel_;
  foundation::StreamController<std::string> links_;
};

}  // namespace platform
