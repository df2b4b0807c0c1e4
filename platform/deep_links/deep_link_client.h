#pragma once

#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/stream/stream.h"

namespace platform {

// The links (tarvolt://…) the desktop hands to the application. UI thread only.
class DeepLinkClient {
 public:
  virtual ~DeepLinkClient() = default;
  // The link this process was launched with, or nothing.
  virtual QCoro::Task<std::optional<std::string>> getInitialLink() = 0;
  // Links that arrive later (second launches); a broadcast stream.
  virtual foundation::Stream<std::string> linkStream() = 0;
};

}  // namespace platform
