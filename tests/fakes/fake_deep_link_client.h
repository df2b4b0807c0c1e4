/*
 * Deep-link test double. getInitialLink rethrows initialLinkError when it is set and otherwise
 * returns initialLink. linkStream exposes a controller's stream that addLink and addError feed as
 * the test calls them.
 */
#pragma once

#include <exception>

#include "foundation/stream/stream_controller.h"
#include "platform/deep_links/deep_link_client.h"

namespace platform {

// A launch link and links added by the test.
class FakeDeepLinkClient : public DeepLinkClient {
 public:
  std::optional<std::string> initialLink;
  std::exception_ptr initialLinkError;

  void addLink(const std::string& link) { links_.add(link); }
  void addError(std::exception_ptr e) { links_.addError(e); }

  QCoro::Task<std::optional<std::string>> getInitialLink() override {
    // A set error wins over any initialLink.
    if (initialLinkError) std::rethrow_exception(initialLinkError);
    co_return initialLink;
  }
  foundation::Stream<std::string> linkStream() override { return links_.stream(); }

 private:
  foundation::StreamController<std::string> links_;
};

}  // namespace platform
