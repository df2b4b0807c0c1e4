#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/export.h"

namespace foundation {

using Bytes = std::vector<std::uint8_t>;

// Standard Base64 (A-Z a-z 0-9 + /, "=" padding, no line breaks).
TARVOLT_ENGINE_EXPORT std::string base64Encode(const Bytes& bytes);
TARVOLT_ENGINE_EXPORT std::string base64Encode(std::string_view bytes);
// Strict: only the standard alphabet, length a multiple of 4, padding only at
// the end and with zero bits left over; nothing for anything else.
TARVOLT_ENGINE_EXPORT std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace foundation
