/*
 * Compares JSON values recursively, looking object members up by key so that insertion order does
 * not matter.
 */
#include "foundation/json/json.h"

namespace foundation {

bool jsonEquals(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      auto it = b.find(key);
      if (it == b.end() || !jsonEquals(value, *it)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!jsonEquals(a[i], b[i])) return false;
    return true;
  }
  // Scalars and mismatched kinds fall back to ==, so an object never equals an array.
  return a == b;
}

}  // namespace foundation
