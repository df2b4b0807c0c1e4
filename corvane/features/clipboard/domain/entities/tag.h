/*
 * A user's tag with its owner, color and timestamps; equal only when every field matches.
 */
#pragma once

#include <string>

#include "foundation/time/date_time.h"

namespace corvane {

struct Tag {
  std::string color;
  foundation::DateTime createdAt;
  std::string id;
  foundation::DateTime updatedAt;
  std::string userId;
  std::string name;

  bool operator==(const Tag&) const = default;
};

}  // namespace corvane
