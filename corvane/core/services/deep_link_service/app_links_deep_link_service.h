#pragma once

#include <memory>

#include "corvane/core/services/deep_link_service/deep_link_service.h"
#include "foundation/stream/subscription.h"
#include "platform/deep_links/deep_link_client.h"

namespace corvane {

// DeepLinkService over the platform's deep-link client. start() logs the launch link (it is
// not passed on) and then every later link; links are logged without query or fragment.
class AppLinksDeepLinkService : public DeepLinkService {
 public:
  explicit AppLinksDeepLinkService(std::shared_ptr<platform::DeepLinkClient> client)
      : client_(std::move(client)) {}

  // Not awaited; an error while reading the launch link surfaces as an uncaught error.
  void start();

  foundation::Stream<std::string> linkStream() override { return client_->linkStream(); }
  QCoro::Task<void> dispose() override;

  bool isLogging() const { return logging_.isActive(); }

 private:
  QCoro::Task<void> setUp();

  std::shared_ptr<platform::DeepLinkClient> client_;
  foundation::Subscription logging_;
};

}  // namespace corvane
