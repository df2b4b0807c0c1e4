#pragma once

#include <string>

#include <qcoro/qcorotask.h>

#include "foundation/stream/stream.h"

namespace corvane {

// The links the desktop hands to the application (tarvolt://…). UI thread only.
class DeepLinkService {
 public:
  virtual ~DeepLinkService() = default;
  // Every link that arrives while listening; a broadcast stream.
  virtual foundation::Stream<std::string> linkStream() = 0;
  // Ends this service's own logging of links.
  virtual QCoro::Task<void> dispose() = 0;
};

}  // namespace corvane
