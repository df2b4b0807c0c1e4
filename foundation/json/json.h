#pragma once

#include <nlohmann/json.hpp>

#include "foundation/export.h"

namespace foundation {
// JSON that keeps key order and keeps integers apart from reals.
using Json = nlohmann::ordered_json;

// Whether two values are equal with objects compared by content, whatever their key order
// (Json's own == compares an object's keys in order).
TARVOLT_ENGINE_EXPORT bool jsonEquals(const Json& a, const Json& b);
}  // namespace foundation
