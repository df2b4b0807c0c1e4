#pragma once

#include <string>

#include "foundation/time/date_time.h"

namespace corvane {

// Links a history item to a tag.
struct ClipboardItemTag {
  std::string clipboardItemId;
  foundation::DateTime createdAt;
  std::string tagId;
  foundation::DateTime updatedAt;

  bool operator==(const ClipboardItemTag&) const = default;
};

}  // namespace corvane
