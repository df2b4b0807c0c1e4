#pragma once

namespace corvane {

// Held by the service locator; it has no operations.
class ClipboardRemoteDataSource {
 public:
  virtual ~ClipboardRemoteDataSource() = default;
};

}  // namespace corvane
