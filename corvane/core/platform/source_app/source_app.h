#pragma once

#include <optional>
#include <string>

#include "foundation/bytes/bytes.h"

namespace corvane {

// The application a content was copied from. Not compared by value: callers
// compare bundle ids.
struct SourceApp {
  std::string bundleId;
  std::string name;
  std::optional<foundation::Bytes> icon;  // PNG

  // Whether the bundle id holds anything besides white space.
  bool isValid() const;
  // "SourceApp(bundleId: ..., name: ..., icon: Yes|No)"
  std::string toString() const;
};

}  // namespace corvane
