/*
 * Returns the two folder paths given at construction as the application-support and temporary
 * folders.
 */
#pragma once

#include <string>

#include "platform/paths/paths.h"

namespace platform {

// Folders chosen by a test.
class FakePaths : public Paths {
 public:
  // Paths are kept exactly as given; nothing is created or checked on disk.
  FakePaths(std::string applicationSupport, std::string temporary)
      : applicationSupport_(std::move(applicationSupport)), temporary_(std::move(temporary)) {}
  std::string applicationSupportFolder() const override { return applicationSupport_; }
  std::string temporaryFolder() const override { return temporary_; }

 private:
  std::string applicationSupport_;
  std::string temporary_;
};

}  // namespace platform
