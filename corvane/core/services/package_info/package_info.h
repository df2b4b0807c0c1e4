#pragma once

#include <string>

namespace corvane {

// The running application's version and build number.
struct PackageInfo {
  std::string version;
  std::string buildNumber;
};

}  // namespace corvane
