#pragma once

#include <deque>
#include <optional>
#include <string>

#include "engine/channels/method_channel.h"
#include "engine/plugins/plugin.h"
#include "tarvolt/link_receipt.h"

namespace tarvolt {

// The host end of deep links on "tarvolt/deep_links". The library asks
// "getInitialLink" (the link the process was launched with, or null) and
// says "listen" once it can take links; from then on the host calls
// "onLink" with each later link, first those that came in before. UI thread
// only; links from the single-instance socket arrive queued on it.
class DeepLinkPlugin : public engine::Plugin {
 public:
  static constexpr const char* kChannel = "tarvolt/deep_links";
  // Links kept for a library that is not listening yet.
  static constexpr std::size_t kMaxPending = 16;

  explicit DeepLinkPlugin(std::optional<std::string> initialLink);

  void attach(engine::BinaryMessenger& messenger);
  // A link handed over after launch (by a second launch). The receipt is
  // taken when the link goes to the library, dropped when it is pushed out
  // of the waiting list.
  void handleLink(std::string link, LinkReceipt receipt = {});

  const std::optional<std::string>& initialLink() const { return initialLink_; }
  bool isListening() const { return listening_; }

 private:
  void deliver(std::string link, const LinkReceipt& receipt);

  std::optional<std::string> initialLink_;
  std::deque<std::pair<std::string, LinkReceipt>> pending_;
  bool listening_ = false;
  engine::BinaryMessenger* messenger_ = nullptr;
};

}  // namespace tarvolt
