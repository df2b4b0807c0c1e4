#pragma once

#include "platform/paths/paths.h"

namespace platform {

// QStandardPaths: application support is the application's data location
// (~/.local/share/Tarvolt, the host names the application "Tarvolt").
class StandardPaths : public Paths {
 public:
  std::string applicationSupportFolder() const override;
  std::string temporaryFolder() const override;
};

}  // namespace platform
