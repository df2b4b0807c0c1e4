#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/bytes/bytes.h"

namespace platform::sqlite {

// One SQL value: NULL, INTEGER, REAL, TEXT or BLOB.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, foundation::Bytes>;

// Values bound to the "?" placeholders of a statement, in order.
using Params = std::vector<Value>;

// Table names a write touches; watches on any of them re-run after it.
using Tables = std::vector<std::string>;

inline Value nullable(const std::optional<std::string>& v) {
  return v ? Value(*v) : Value(nullptr);
}
inline Value nullable(const std::optional<std::int64_t>& v) {
  return v ? Value(*v) : Value(nullptr);
}
inline Value boolean(bool v) { return Value(std::int64_t{v ? 1 : 0}); }

}  // namespace platform::sqlite
