#pragma once

namespace corvane {

// Held by the service locator; it has no operations.
class ClipboardRepository {
 public:
  virtual ~ClipboardRepository() = default;
};

}  // namespace corvane
