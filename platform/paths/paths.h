#pragma once

#include <string>

namespace platform {

// The standard folders of the user's session.
class Paths {
 public:
  virtual ~Paths() = default;
  // Where the application keeps its data (state store, databases, caches).
  virtual std::string applicationSupportFolder() const = 0;
  virtual std::string temporaryFolder() const = 0;
};

}  // namespace platform
