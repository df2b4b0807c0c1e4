#pragma once

#include <nlohmann/json.hpp>

namespace foundation {
// JSON that keeps key order and keeps integers apart from reals.
using Json = nlohmann::ordered_json;
}  // namespace foundation
